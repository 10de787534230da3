// Key length of a service's certificate chain, on certificates made by
// scripts/make-test-certificates. (A TLS server of Qt's will not present a 1024-bit key at
// OpenSSL's default security level, so the check is shown here rather than over a connection.)
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/CertificateStrength.h"

TEST(CertificateStrengthTest, ShortKeysAnywhereInTheChainAreNamedSoundOnesPass) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess maker;
    maker.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/make-test-certificates"),
                {folder.path(), QStringLiteral("velmo.test")});
    ASSERT_TRUE(maker.waitForFinished(60000) && maker.exitCode() == 0) << maker.readAllStandardError().constData();
    auto chain = [&](const char* name) {
        return QSslCertificate::fromPath(folder.filePath(QLatin1String(name) + QStringLiteral(".pem")));
    };

    EXPECT_EQ(CertificateStrength::weakKeyIn(chain("weak-key")), QStringLiteral("RSA 1024 bits"));
    QList<QSslCertificate> weakSigner = chain("good");
    weakSigner += chain("weak-key");
    EXPECT_EQ(CertificateStrength::weakKeyIn(weakSigner), QStringLiteral("RSA 1024 bits"));
    EXPECT_EQ(CertificateStrength::weakKeyIn(chain("good")), QString());
    EXPECT_EQ(CertificateStrength::weakKeyIn(chain("non-ca-signer")), QString()) << "two sound keys";
    EXPECT_EQ(CertificateStrength::weakKeyIn({}), QString());
}

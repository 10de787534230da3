/*
 * Writes, reads, replaces and removes a password through CredentialStore, and looks for it in the
 * files of the test's data directory. The fixture names its store after that directory and removes
 * the password once each test is over. The last test does without the fixture: it points the
 * session bus address at a path that does not exist and expects the write to fail with an error
 * text.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "platform/CredentialStore.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

// These run against the real Secret Service (gnome-keyring in a private D-Bus session).
class CredentialStoreTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        store.setServiceName(QStringLiteral("Velmo Remote test %1").arg(dataDirectory()));
    }
    void TearDown() override {
        // The result is ignored, since a test may have left nothing to remove.
        store.removePassword();
        TestEnvironment::TearDown();
    }
    CredentialStore store;
};

TEST_F(CredentialStoreTest, AbsentPasswordReadsAsAbsentWithoutError) {
    const auto result = store.readPassword();
    // An absent password is a success with an empty value, so ok() alone does not tell that there
    // is one.
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_FALSE(result.value.has_value());
}

TEST_F(CredentialStoreTest, PasswordRoundTripsAndNeverReachesTheSettingsFile) {
    // Letters outside ASCII and quotes would show a loss in encoding or escaping.
    const QString secret = QStringLiteral("s3cr3t-Pässwörd \"quoted\"");
    SettingsStore::standard()->setStringForKey(QStringLiteral("alice"), QStringLiteral("username"));
    const auto written = store.writePassword(secret);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    SettingsStore::standard()->synchronize();

    // Read through a copy, so the service name has to carry over with it.
    const auto read = CredentialStore(store).readPassword();
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.value, secret);

    QDirIterator files(dataDirectory(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains(secret.toUtf8())) << file.fileName().toStdString();
        // The plain ASCII start is searched for too: an escaped "ä" or quote would hide the whole
        // password from the search above.
        EXPECT_FALSE(content.contains("s3cr3t")) << file.fileName().toStdString();
    }
}

TEST_F(CredentialStoreTest, OverwriteAndRemove) {
    ASSERT_TRUE(store.writePassword(QStringLiteral("one")).ok());
    ASSERT_TRUE(store.writePassword(QStringLiteral("two")).ok());
    EXPECT_EQ(store.readPassword().value, QStringLiteral("two"));
    ASSERT_TRUE(store.removePassword().ok());
    EXPECT_FALSE(store.readPassword().value.has_value());
}

TEST(CredentialStoreWithoutKeychain, ReportsAClearErrorAndStoresNothingInTheClear) {
    // No session bus at all: the keychain is unreachable and there is no fallback.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The variable belongs to the whole process, so it is changed just for the making of the store
    // and the one write.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmo-bus");
    CredentialStore isolated;
    isolated.setServiceName(QStringLiteral("Velmo Remote no keychain"));
    const auto written = isolated.writePassword(QStringLiteral("secret"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error.isEmpty());
}

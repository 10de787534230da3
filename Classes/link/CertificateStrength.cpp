/*
 * Compares each key's length with a minimum for its algorithm, stopping at the first that falls
 * short.
 */
#include "link/CertificateStrength.h"

#include <QSslKey>

QString CertificateStrength::weakKeyIn(const QList<QSslCertificate>& chain) {
    for (const QSslCertificate& certificate : chain) {
        const QSslKey key = certificate.publicKey();
        const int minimum = key.algorithm() == QSsl::Ec ? 224 : 2048;
        if (key.isNull() || key.length() >= minimum)
            continue;
        // Indexed by QSsl::KeyAlgorithm's values, so the order must match: Ec is 3, giving "EC".
        static const char* const names[] = {"opaque", "RSA", "DSA", "EC", "DH"};
        const int index = int(key.algorithm());
        const char* name = index >= 0 && index < int(std::size(names)) ? names[index] : "unknown";
        return QStringLiteral("%1 %2 bits").arg(QLatin1String(name)).arg(key.length());
    }
    return {};
}

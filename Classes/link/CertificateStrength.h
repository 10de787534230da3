#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Whether a service's certificate chain still protects anything. The TLS library verifies the
// chain, the dates and the name; key length is checked here, at the level expected today (112-bit
// security: RSA, DSA and DH keys of 2048 bits, elliptic curves of 224).
namespace CertificateStrength {
// The first key of the chain that is too short, as "RSA 1024 bits"; empty when all are long enough.
QString weakKeyIn(const QList<QSslCertificate>& chain);
} // namespace CertificateStrength

#pragma once

#include <QFile>
#include <QSslCertificate>
#include <QString>

#include <qxmpp/QXmppConfiguration.h>

#include "link/XMPPManager.h"

// The loopback service a benchmark signs in to, as its script started it: VELMO_BENCH_SERVICE
// names the service's env file (port=, domain=, ca=), VELMO_BENCH_ACCOUNT is "user:password" and
// VELMO_BENCH_SITE the site's full address when there is one.
struct BenchService {
    QString domain, ca, user, password, site;
    quint16 port = 0;
    bool valid() const { return port != 0 && !user.isEmpty(); }

    // The link's settings for this service, on loopback.
    XMPPManager::Service linkSettings() const {
        XMPPManager::Service settings;
        settings.domain = domain;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.caFile = ca;
        return settings;
    }

    // A bare QXmpp client's settings for this service (the floors): TLS required, our CA, no
    // reconnection.
    QXmppConfiguration floorConfiguration() const {
        QXmppConfiguration configuration;
        configuration.setDomain(domain);
        configuration.setHost(QStringLiteral("127.0.0.1"));
        configuration.setPort(port);
        configuration.setUser(user);
        configuration.setPassword(password);
        configuration.setResource(QStringLiteral("floor"));
        configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
        configuration.setCaCertificates(QSslCertificate::fromPath(ca));
        configuration.setAutoReconnectionEnabled(false);
        return configuration;
    }
};

inline BenchService benchService() {
    BenchService result;
    QFile env(qEnvironmentVariable("VELMO_BENCH_SERVICE"));
    if (!env.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : env.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("port=")))
            result.port = quint16(text.mid(5).toUInt());
        else if (text.startsWith(QLatin1String("domain=")))
            result.domain = text.mid(7);
        else if (text.startsWith(QLatin1String("ca=")))
            result.ca = text.mid(3);
    }
    const QString account = qEnvironmentVariable("VELMO_BENCH_ACCOUNT");
    result.user = account.section(QLatin1Char(':'), 0, 0);
    result.password = account.section(QLatin1Char(':'), 1);
    result.site = qEnvironmentVariable("VELMO_BENCH_SITE");
    return result;
}

/*
 * Keeps the site signed in to its XMPP service, passes incoming scripts on and sends reports out.
 * start() checks the settings and begins connecting; how that ends arrives later through the
 * client's signals. Until the first sign-in succeeds an error is reported as signInFailed and not
 * retried; after it, lost sessions lead to reconnectLater(), which signs in again with the
 * configuration start() stored.
 */
#include "SiteConnection.h"

#include <memory>

#include <QSslCertificate>

#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include "SiteLog.h"
#include "SiteReportIq.h"
#include "SiteScriptIqHandler.h"

// The client takes ownership of the handler when it is inserted; m_handler stays a plain pointer
// for connecting signals and for the contact check in send().
SiteConnection::SiteConnection(QObject* parent)
    : QObject(parent)
    , m_handler(new SiteScriptIqHandler) {
    // First, so that no other extension answers an account the site does not know.
    m_client.insertExtension(0, m_handler);
    connect(m_handler, &SiteScriptIqHandler::scriptReceived, this, &SiteConnection::scriptReceived);
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, [this] {
        // A session may already be up or under way when the timer fires, and connecting again
        // would disturb it.
        if (m_client.state() == QXmppClient::DisconnectedState)
            m_client.connectToServer(m_configuration);
    });
    connect(&m_client, &QXmppClient::connected, this, [this] {
        // Stays set after a disconnect, since it marks that the settings worked once, not that a
        // session is up now.
        m_signedIn = true;
        m_reconnectDelayMs = 0;
        qCInfo(lcSite).noquote() << "signed in as" << m_client.configuration().jid();
    });
    connect(&m_client, &QXmppClient::disconnected, this, [this] {
        qCInfo(lcSite) << "disconnected";
        reconnectLater();
    });
    connect(&m_client, &QXmppClient::error, this, [this](QXmppClient::Error error) {
        const QString reason = error == QXmppClient::SocketError ? QStringLiteral("cannot reach the service")
                               : error == QXmppClient::KeepAliveError
                                   ? QStringLiteral("the service stopped answering")
                                   : QStringLiteral("the service refused the sign-in");
        qCWarning(lcSite).noquote() << "connection error:" << reason;
        if (!m_signedIn)
            emit signInFailed(reason);
        else
            reconnectLater();
    });
    // Only logged: as start() turns ignoring of TLS errors off, the connection does not go ahead.
    connect(&m_client, &QXmppClient::sslErrors, this, [](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            qCWarning(lcSite).noquote() << "TLS:" << error.errorString();
    });
    connect(&m_client, &QXmppClient::presenceReceived, this, [this](const QXmppPresence& presence) {
        if (presence.type() == QXmppPresence::Unavailable)
            emit resourceUnavailable(presence.from());
    });
}

// True means only that connecting has begun. On false, error (which may be null) is filled in,
// m_configuration is unchanged and no connection is tried.
bool SiteConnection::start(const Settings& settings, QString* error) {
    QXmppConfiguration configuration;
    configuration.setJid(settings.jid);
    configuration.setPassword(settings.password);
    // Without a host, QXmpp finds the server from the domain of the address.
    if (!settings.host.isEmpty())
        configuration.setHost(settings.host);
    configuration.setPort(settings.port);
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    configuration.setIgnoreSslErrors(false);
    if (!settings.caFile.isEmpty()) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(settings.caFile);
        if (certificates.isEmpty()) {
            if (error)
                *error = QStringLiteral("no certificate in %1").arg(settings.caFile);
            return false;
        }
        configuration.setCaCertificates(certificates);
    }
    if (QXmppUtils::jidToUser(settings.jid).isEmpty() || QXmppUtils::jidToResource(settings.jid).isEmpty()) {
        if (error)
            *error = QStringLiteral("the site's address needs a user and a resource: %1").arg(settings.jid);
        return false;
    }
    // The site comes back by itself (reconnectLater), on every lost session, QXmpp's own
    // reconnection only after some errors.
    configuration.setAutoReconnectionEnabled(false);
    m_configuration = configuration;
    m_client.connectToServer(m_configuration);
    return true;
}

// One loss can raise both error and disconnected; the isActive() check lets only the first start
// the timer, so the delay doesn't double twice.
void SiteConnection::reconnectLater() {
    // Another session under this address took the place of this one: it stays away.
    if (!m_signedIn || m_reconnect.isActive() || m_client.xmppStreamError() == QXmppStanza::Error::Conflict)
        return;
    // From 0 the waits run 1000, 2000, 4000, 8000, then 10000 ms, until a sign-in resets them.
    m_reconnectDelayMs = qBound(1000, m_reconnectDelayMs * 2, 10000);
    qCInfo(lcSite) << "signing in again in" << m_reconnectDelayMs << "ms";
    m_reconnect.start(m_reconnectDelayMs);
}

void SiteConnection::send(const QString& to, XmlDocument payload) {
    // Reports go to the site's own contacts only, whoever a script named.
    if (!m_handler->isContact(to)) {
        qCWarning(lcSite).noquote() << "report to" << to << "not sent: not a contact of the site";
        return;
    }
    auto shared = std::make_shared<const XmlDocument>(std::move(payload));
    // A report that fails here is dropped, not kept for the next session.
    if (!m_client.sendPacket(SiteReportIq(to, shared)))
        qCWarning(lcSite).noquote() << "report to" << to << "not sent: not connected";
}

#include "link/QXmppClientAdapter.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTimer>
#include <QUuid>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppConfiguration.h>
#include <qxmpp/QXmppDiscoveryManager.h>
#include <qxmpp/QXmppEntityTimeManager.h>
#include <qxmpp/QXmppOutgoingClient.h>
#include <qxmpp/QXmppRosterManager.h>
#include <qxmpp/QXmppVersionManager.h>

#include "link/CertificateStrength.h"
#include "link/IncomingIqExtension.h"
#include "link/LinkLog.h"
#include "link/SerializedStanza.h"
#include "link/StanzaReadGate.h"
#include "link/StrangerPresenceFilter.h"
#include "link/StreamResumption.h"
#include "link/XmppAddressPreparation.h"
#include "link/XmppClientDelegate.h"
#include "platform/LogThrottle.h"
#include "platform/XmlDocument.h"

namespace {
// The longest the app's exit waits for its session's close to leave.
constexpr int signOffWaitMs = 1000;

// Whether the stream is open and signed in. (QXmpp's own isConnected() stays false on a session
// it resumed: it marks a session started only when it binds one.)
bool isSignedIn(QXmppOutgoingClient* stream) {
    return stream && stream->socket() && stream->socket()->state() == QAbstractSocket::ConnectedState &&
           stream->isAuthenticated();
}

bool sameSettings(const XmppClient::ConnectionSettings& a, const XmppClient::ConnectionSettings& b) {
    return a.host == b.host && a.port == b.port && a.domain == b.domain && a.user == b.user &&
           a.resource == b.resource && a.password == b.password && a.caFile == b.caFile;
}

// With stream management on, the service holds every stanza its client has not acknowledged,
// and when the session ends sends each IQ of them back to its sender as an error: a site would
// get its whole report back (1.3 MB for a home of 16,000 devices). The count covers the
// stanzas the link took out as well: the read gate hands QXmpp a stand-in for each.
void acknowledgeEverythingRead(QXmppOutgoingClient* stream) {
    if (!isSignedIn(stream) || !stream->isStreamManagementEnabled())
        return;
    stream->sendData(QByteArrayLiteral("<a xmlns='urn:xmpp:sm:3' h='") +
                     QByteArray::number(StreamResumption::stanzasRead(stream)) + QByteArrayLiteral("'/>"));
}
} // namespace

QXmppClientAdapter::QXmppClientAdapter(QObject* parent)
    : QObject(parent)
    , m_idPrefix(QUuid::createUuid().toString(QUuid::Id128).left(12)) {}

QXmppClientAdapter::~QXmppClientAdapter() {
    dropClient();
}

void QXmppClientAdapter::dropClient() {
    ++m_generation; // anything still queued for the old connection is stale
    if (!m_client)
        return;
    QXmppClient* old = m_client;
    m_client = nullptr;
    m_resumption = nullptr;
    old->disconnect(this);
    auto* stream = old->findChild<QXmppOutgoingClient*>();
    if (stream && stream->socket())
        stream->socket()->disconnect(this);
    if (auto* rosterManager = old->findExtension<QXmppRosterManager>())
        rosterManager->disconnect(this);
    acknowledgeEverythingRead(stream);
    old->disconnectFromServer();
    old->deleteLater();
}

bool QXmppClientAdapter::isConnected() const {
    return m_client && m_client->state() != QXmppClient::DisconnectedState;
}

void QXmppClientAdapter::beginAttempt() {
    m_phase = Phase::Connecting;
    m_authenticationRequested = false;
    m_authenticationPending = false;
    m_rosterRequested = false;
    if (delegate())
        delegate()->xmppClientConnecting();
}

bool QXmppClientAdapter::sessionResumed() const {
    return m_resumption && m_resumption->resumed();
}

void QXmppClientAdapter::connectToService(const ConnectionSettings& settings) {
    // A lost session the service still holds for this client comes back with everything in it:
    // the same client connects again and asks for it (StreamResumption), also after attempts
    // that found no service (the network was still down).
    if (m_client && m_resumption && m_resumption->canResume() &&
        (m_phase == Phase::Closed || m_phase == Phase::Failed) && m_client->state() == QXmppClient::DisconnectedState &&
        sameSettings(settings, m_settings)) {
        beginAttempt();
        const QXmppConfiguration configuration = m_client->configuration();
        m_client->connectToServer(configuration);
        return;
    }
    dropClient();
    m_settings = settings;
    // Each session names what it passed over afresh.
    m_warnings = std::make_unique<LogThrottle>(lcLink);
    beginAttempt();

    const auto node = XmppAddressPreparation::node(settings.user);
    const auto domain = XmppAddressPreparation::domain(settings.domain);
    const auto resource = XmppAddressPreparation::resource(settings.resource);
    if (!domain) {
        failLater(QStringLiteral("the service domain is not a valid address"), false);
        return;
    }
    if (!node || !resource) {
        failLater(QStringLiteral("the user name or device name cannot be used in an address"), true);
        return;
    }

    QList<QSslCertificate> authorities;
    if (!settings.caFile.isEmpty()) {
        authorities = QSslCertificate::fromPath(settings.caFile, QSsl::Pem);
        if (authorities.isEmpty()) {
            // Never fall back to the system store when a CA was configured.
            failLater(QStringLiteral("no certificate authority could be read from %1").arg(settings.caFile), false);
            return;
        }
    }

    auto* client = new QXmppClient(this);
    m_client = client;
    client->setLogger(nullptr); // stream contents carry the SASL exchange: never logged

    QXmppConfiguration configuration;
    configuration.setDomain(*domain);
    configuration.setHost(settings.host.isEmpty() ? *domain : settings.host);
    configuration.setPort(settings.port);
    configuration.setUser(*node);
    configuration.setResource(*resource);
    configuration.setPassword(settings.password);
    configuration.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    configuration.setIgnoreSslErrors(false);
    configuration.setUseSASLAuthentication(true);
    configuration.setUseNonSASLAuthentication(false);
    configuration.setAutoReconnectionEnabled(false);
    configuration.setAutoAcceptSubscriptions(false);
    if (!authorities.isEmpty())
        configuration.setCaCertificates(authorities);

    const quint64 generation = m_generation;
    // What QXmpp reads in place of a stanza the read gate takes out (see below).
    const QString standInId = QStringLiteral("velmo-claimed-%1-%2").arg(m_idPrefix).arg(generation);
    IncomingIqExtension::Hooks hooks;
    hooks.ownJid = [this] { return m_boundJid; };
    hooks.standInId = standInId;
    hooks.deliver = [this, generation](const QByteArray& iq, const QString& from) {
        if (generation == m_generation)
            deliverIq(iq, from);
    };
    client->addExtension(new IncomingIqExtension(std::move(hooks)));
    // QXmpp answers anyone's software version, entity time and service discovery queries (the
    // operating system's name, the UTC offset, the client's features). Nobody needs them from a
    // phone of this service: they are not answered at all.
    client->removeExtension(client->findExtension<QXmppVersionManager>());
    client->removeExtension(client->findExtension<QXmppEntityTimeManager>());
    client->removeExtension(client->findExtension<QXmppDiscoveryManager>());
    // Only the roster's presences reach the roster manager.
    client->addExtension(new StrangerPresenceFilter([this, client](const QString& bareJid) {
        const QXmppConfiguration& configuration = client->configuration();
        if (bareJid == configuration.jidBare() || bareJid == configuration.domain())
            return true;
        auto* manager = client->findExtension<QXmppRosterManager>();
        return manager && manager->getRosterBareJids().contains(bareJid);
    }));
    // When the service cannot resume a lost session after all, a new one is signed in to.
    m_resumption = new StreamResumption([this, generation] {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation)
                return;
            const ConnectionSettings settings = m_settings;
            dropClient();
            connectToService(settings);
        });
    });
    client->addExtension(m_resumption);

    if (auto* stream = client->findChild<QXmppOutgoingClient*>()) {
        if (QSslSocket* socket = stream->socket()) {
            connect(socket, &QSslSocket::encrypted, this, &QXmppClientAdapter::onEncrypted);
            // Reads reach QXmpp only when they end between stanzas (and so on a whole character).
            QObject::disconnect(socket, &QIODevice::readyRead, stream, nullptr);
            QPointer<QXmppOutgoingClient> target(stream);
            auto* gate = new StanzaReadGate(
                socket,
                [target] {
                    if (target)
                        QMetaObject::invokeMethod(target, "_q_socketReadyRead", Qt::DirectConnection);
                },
                client);
            // A stanza too large or too deep to follow ends the session, as a service ends a
            // client's that sends one.
            // The service's answer to the stream's close is not read any more (the gate drops
            // everything), so the socket is closed at once after it.
            connect(gate, &StanzaReadGate::stanzaRefused, this,
                    [this, generation, closing = QPointer<QSslSocket>(socket)](const QString& what) {
                        if (generation != m_generation || !m_client)
                            return;
                        qCWarning(lcLink).noquote() << "the service sent" << what << "; the connection is closed";
                        // Never asked back: the service would send the same stanza again.
                        if (m_resumption)
                            m_resumption->forget();
                        m_client->disconnectFromServer();
                        if (closing)
                            closing->abort();
                    });
            // A stranger can send anyone a stanza the phone will not read; it is passed over and
            // counted as handled, and the session goes on. Logged once per sender.
            connect(gate, &StanzaReadGate::stanzaSkipped, this,
                    [this](const QString& what, const QByteArray& from) { logSkippedStanza(what, from); });
            // A site's report skips QXmpp's reader (which would build a second tree of it): the
            // gate hands its bytes over as they came. Only IQs whose payload has no namespace of
            // its own, as sites send them, so that every IQ QXmpp answers itself still reaches it.
            // With stream management on, QXmpp acknowledges the stanzas it counted, by number; one
            // it never saw would stay in the service's queue, to be sent back to the site as
            // undelivered when the session ends. So QXmpp reads an empty IQ in the place of each
            // one taken out, which it counts as a stanza and which IncomingIqExtension takes
            // before anything else in QXmpp sees it.
            gate->setStandIn("<iq type='result' id='" + standInId.toUtf8() + "'/>");
            gate->setClaim(
                [this, target](const StanzaBoundaryScanner::Stanza& stanza) {
                    if (!target || m_phase != Phase::Authenticated)
                        return false;
                    return isClaimedSiteIq(stanza, m_boundJid);
                },
                [this, generation](const QByteArray& bytes, const StanzaBoundaryScanner::Stanza& stanza) {
                    if (generation == m_generation)
                        deliverIq(bytes, QString::fromUtf8(stanza.from));
                });
        }
    } else {
        qCWarning(lcLink) << "QXmpp stream not found; reads are not aligned to stanzas";
    }

    connect(client, &QXmppClient::connected, this, &QXmppClientAdapter::onSessionStarted);
    connect(client, &QXmppClient::disconnected, this, &QXmppClientAdapter::onDisconnected);
    connect(client, &QXmppClient::error, this, [this](QXmppClient::Error error) { onError(int(error)); });
    if (auto* rosterManager = client->findExtension<QXmppRosterManager>()) {
        connect(rosterManager, &QXmppRosterManager::rosterReceived, this, &QXmppClientAdapter::onRosterChanged);
        connect(rosterManager, &QXmppRosterManager::presenceChanged, this, &QXmppClientAdapter::onRosterChanged);
        connect(rosterManager, &QXmppRosterManager::itemAdded, this, &QXmppClientAdapter::onRosterChanged);
        connect(rosterManager, &QXmppRosterManager::itemChanged, this, &QXmppClientAdapter::onRosterChanged);
        connect(rosterManager, &QXmppRosterManager::itemRemoved, this, &QXmppClientAdapter::onRosterChanged);
        // Subscription requests are accepted from addresses already in the roster only.
        connect(rosterManager, &QXmppRosterManager::subscriptionReceived, this, [this](const QString& bareJid) {
            auto* manager = m_client ? m_client->findExtension<QXmppRosterManager>() : nullptr;
            if (manager && manager->getRosterBareJids().contains(bareJid))
                manager->acceptSubscription(bareJid);
        });
    }

    client->connectToServer(configuration);
}

void QXmppClientAdapter::logSkippedStanza(const QString& what, const QByteArray& from) {
    const QString sender = from.isEmpty() ? QStringLiteral("an unknown sender") : QString::fromUtf8(from);
    if (m_warnings && m_warnings->admit(sender, QStringLiteral("stanza passed over")))
        qCWarning(lcLink).noquote() << "passed over" << what << "from" << LogThrottle::identifier(sender)
                                    << "; the session goes on";
}

void QXmppClientAdapter::failLater(const QString& reason, bool authentication) {
    m_phase = Phase::Failed;
    const quint64 generation = m_generation;
    // Reported from the event loop, as a real failure would be, after connectToService returned.
    QTimer::singleShot(0, this, [this, reason, authentication, generation] {
        if (generation != m_generation || !delegate())
            return;
        if (authentication)
            delegate()->xmppClientNotAuthenticated(reason);
        else
            delegate()->xmppClientCouldNotConnect(reason);
    });
}

void QXmppClientAdapter::failToConnect(const QString& reason) {
    m_phase = Phase::Failed;
    if (delegate())
        delegate()->xmppClientCouldNotConnect(reason);
}

void QXmppClientAdapter::disconnectFromService() {
    // The caller knows; the old connection's disconnect is not reported.
    dropClient();
    m_phase = Phase::Closed;
}

void QXmppClientAdapter::signOff() {
    auto* stream = m_client ? m_client->findChild<QXmppOutgoingClient*>() : nullptr;
    QPointer<QSslSocket> socket = stream ? stream->socket() : nullptr;
    disconnectFromService();
    // The process ends next: the closing bytes must be out of the socket's buffers before then.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(signOffWaitMs);
}

void QXmppClientAdapter::authenticate() {
    m_authenticationRequested = true;
    if (m_authenticationPending) {
        m_authenticationPending = false;
        onSessionStarted();
    }
}

void QXmppClientAdapter::fetchRoster() {
    m_rosterRequested = true;
    auto* manager = m_client ? m_client->findExtension<QXmppRosterManager>() : nullptr;
    if (manager && manager->isRosterReceived()) {
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                onRosterChanged();
        });
    }
}

void QXmppClientAdapter::onEncrypted() {
    if (m_phase != Phase::Connecting)
        return;
    // The TLS library verified the chain and the name but lets keys through that no longer
    // protect anything (1024-bit RSA, say): such a service is refused before anything is sent.
    if (auto* socket = qobject_cast<QSslSocket*>(sender())) {
        const QString weak = CertificateStrength::weakKeyIn(socket->peerCertificateChain());
        if (!weak.isEmpty()) {
            dropClient();
            failLater(QStringLiteral("the service's certificate chain has a weak key (%1)").arg(weak), false);
            return;
        }
    }
    m_phase = Phase::Secured;
    if (delegate())
        delegate()->xmppClientConnected();
}

void QXmppClientAdapter::onSessionStarted() {
    if (m_phase != Phase::Secured || !m_client)
        return;
    if (!m_authenticationRequested) {
        m_authenticationPending = true;
        return;
    }
    m_phase = Phase::Authenticated;
    m_boundJid = m_client->configuration().jid();
    if (delegate())
        delegate()->xmppClientAuthenticated();
}

void QXmppClientAdapter::onError(int error) {
    if (!m_client)
        return;
    const auto kind = QXmppClient::Error(error);
    switch (m_phase) {
    case Phase::Connecting:
        failToConnect(kind == QXmppClient::SocketError ? m_client->socketErrorString()
                                                       : QStringLiteral("the service closed the stream"));
        break;
    case Phase::Secured:
        // QXmpp reports a SASL refusal as a stream error: not-authorized as such, every other
        // condition (account-disabled, temporary-auth-failure, credentials-expired, ...) as
        // undefined-condition. Whatever the service says before the login succeeded is a refused
        // login; errors after it (resource binding) end in the disconnected report.
        if (kind == QXmppClient::XmppStreamError && !m_client->isAuthenticated()) {
            m_phase = Phase::Failed;
            const auto condition = m_client->xmppStreamError();
            const QString reason = condition == QXmppStanza::Error::NotAuthorized
                                       ? QStringLiteral("not authorized")
                                       : QStringLiteral("login refused (condition %1)").arg(int(condition));
            if (delegate())
                delegate()->xmppClientNotAuthenticated(reason);
        }
        break;
    case Phase::Authenticated:
        if (kind == QXmppClient::XmppStreamError && delegate())
            delegate()->xmppClientReceivedStreamError(
                QStringLiteral("stream error (condition %1)").arg(int(m_client->xmppStreamError())));
        break;
    default:
        break;
    }
}

void QXmppClientAdapter::onDisconnected() {
    switch (m_phase) {
    case Phase::Connecting:
        // TLS refused or not offered, certificate or host name not verified, stream refused.
        failToConnect(m_client ? m_client->socketErrorString() : QString());
        break;
    case Phase::Secured:
    case Phase::Authenticated:
        m_phase = Phase::Closed;
        if (delegate())
            delegate()->xmppClientDisconnected();
        break;
    default:
        break;
    }
}

void QXmppClientAdapter::onRosterChanged() {
    if (m_phase != Phase::Authenticated || !m_rosterRequested)
        return;
    auto* manager = m_client ? m_client->findExtension<QXmppRosterManager>() : nullptr;
    if (!manager || !manager->isRosterReceived())
        return;
    if (delegate())
        delegate()->xmppClientRosterUpdated();
}

void QXmppClientAdapter::deliverIq(const QByteArray& iq, const QString& from) {
    if (m_phase != Phase::Authenticated || !delegate())
        return;
    QString error;
    const XmlDocument document = XmlDocument::parse(iq, &error);
    if (document.isNull()) {
        if (m_warnings && m_warnings->admit(from, QStringLiteral("unreadable IQ")))
            qCWarning(lcLink).noquote() << "unreadable IQ from" << LogThrottle::identifier(from) << ":" << error;
        return;
    }
    delegate()->xmppClientReceivedIq(XmlDocument::lastChildElement(document.root()), from);
}

bool QXmppClientAdapter::isClaimedSiteIq(const StanzaBoundaryScanner::Stanza& stanza, const QString& ownJid) {
    static const QByteArray client = "jabber:client";
    if (stanza.name != "iq" || stanza.namespaceUri != client ||
        (!stanza.payloadNamespace.isEmpty() && stanza.payloadNamespace != client))
        return false;
    return IncomingIqExtension::isSiteIq(QString::fromUtf8(stanza.from), ownJid,
                                         QString::fromUtf8(stanza.payloadNamespace));
}

void QXmppClientAdapter::sendElement(xmlNodePtr stanza) {
    if (!stanza || !m_client || m_phase != Phase::Authenticated)
        return; // requests leaving the queue while the session is down are dropped
    auto* stream = m_client->findChild<QXmppOutgoingClient*>();
    if (!isSignedIn(stream))
        return;
    // The service wants an id on every IQ; nothing in the application reads it.
    const QString id = QStringLiteral("velmo-%1-%2").arg(m_idPrefix).arg(++m_nextId);
    const QByteArray idText = id.toUtf8();
    xmlSetProp(stanza, reinterpret_cast<const xmlChar*>("id"), reinterpret_cast<const xmlChar*>(idText.constData()));
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, stanza->doc, stanza, 0, 0);
    const QByteArray data(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    // Through QXmpp's stream, so that stream management counts it and keeps it until acknowledged.
    m_client->sendPacket(SerializedStanza(data));
}

QString QXmppClientAdapter::fullJid() const {
    return m_boundJid;
}

QList<XmppClient::RosterContact> QXmppClientAdapter::roster() const {
    QList<RosterContact> contacts;
    auto* manager = m_client ? m_client->findExtension<QXmppRosterManager>() : nullptr;
    if (!manager)
        return contacts;
    const QStringList bareJids = manager->getRosterBareJids();
    for (const QString& bareJid : bareJids) {
        RosterContact contact;
        contact.bareJid = bareJid;
        const QStringList resources = manager->getResources(bareJid);
        for (const QString& resource : resources)
            contact.resources.append(bareJid + QLatin1Char('/') + resource);
        contacts.append(contact);
    }
    return contacts;
}

#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "link/StanzaBoundaryScanner.h"
#include "link/XmppClient.h"

class LogThrottle;
class QXmppClient;
class StreamResumption;

// The XMPP client over QXmpp 1.4. Each sign-in gets a fresh QXmppClient configured to require
// TLS, verify the service certificate against the configured CA and the service domain,
// authenticate with SASL only, never reconnect by itself and never log stream contents. A lost
// session the service holds for resumption is asked back by the same client when the link
// connects again with the same settings (StreamResumption). QXmpp's states and errors become the
// link's events here and nowhere else.
class QXmppClientAdapter : public QObject, public XmppClient {
    Q_OBJECT
public:
    explicit QXmppClientAdapter(QObject* parent = nullptr);
    ~QXmppClientAdapter() override;

    bool isConnected() const override;
    void connectToService(const ConnectionSettings& settings) override;
    void disconnectFromService() override;
    void signOff() override;
    // QXmpp authenticates as soon as the stream is secure; this only lets the result through.
    void authenticate() override;
    // QXmpp fetches the roster after authentication; this only lets the updates through.
    void fetchRoster() override;
    void sendElement(xmlNodePtr stanza) override;
    bool sessionResumed() const override;
    QString fullJid() const override;
    QList<RosterContact> roster() const override;

    // Whether the read gate takes a whole stanza out for the link itself: a site's IQ (the rule
    // of IncomingIqExtension) whose payload has no namespace of its own, as sites send them.
    static bool isClaimedSiteIq(const StanzaBoundaryScanner::Stanza& stanza, const QString& ownJid);

private:
    enum class Phase { Idle, Connecting, Secured, Authenticated, Failed, Closed };

    void dropClient();
    void beginAttempt();
    void failToConnect(const QString& reason);
    void failLater(const QString& reason, bool authentication);
    void onEncrypted();
    void onSessionStarted();
    void onError(int error);
    void onDisconnected();
    void onRosterChanged();
    void deliverIq(const QByteArray& iq, const QString& from);
    void logSkippedStanza(const QString& what, const QByteArray& from);

    QPointer<QXmppClient> m_client;
    StreamResumption* m_resumption = nullptr; // owned by m_client
    ConnectionSettings m_settings;            // of m_client
    Phase m_phase = Phase::Idle;
    bool m_authenticationRequested = false;
    bool m_authenticationPending = false;
    bool m_rosterRequested = false;
    quint64 m_generation = 0;
    QString m_boundJid;
    QString m_idPrefix;
    std::unique_ptr<LogThrottle> m_warnings; // of the session: what others can cause, once a minute
    quint64 m_nextId = 0;
};

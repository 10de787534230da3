#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "link/ReconnectBackoff.h"
#include "link/RequestQueue.h"
#include "link/XmppClient.h"
#include "link/XmppClientDelegate.h"
#include "model/SiteCommandSender.h"
#include "platform/XmlDocument.h"

class CredentialStore;
class QTimer;
class RequestPacer;
class SettingsStore;
class Device;
class Snapshot;
class Trigger;

// The application's one link to the messaging service and, through it, to the sites: signs in,
// publishes the connection state, asks new roster resources for their environment, registers this
// phone with them, and queues the script requests that go to sites.
class XMPPManager : public QObject, public XmppClientDelegate, public SiteCommandSender {
    Q_OBJECT
public:
    // The shared manager is also the model's SiteCommandSender from its first use on.
    static XMPPManager* sharedManager();
    static void resetSharedForTesting();
    // Tests and tools choose what client the first go() creates (a fake, or none at all).
    using ClientFactory = std::function<std::unique_ptr<XmppClient>()>;
    static void setClientFactory(ClientFactory factory);
    // Puts a client behind the manager without signing in, as a first go() would have created it
    // (velmo-replay and the report fuzzer use an offline client, unit tests a fake with a roster).
    void installClient(std::unique_ptr<XmppClient> client);

    // Where the service is reached. Defaults come from the build settings; the command line may
    // override them before the first go().
    struct Service {
        QString domain;
        QString host; // empty: the domain
        quint16 port = 5222;
        QString caFile; // empty: the system's certificate store
    };
    void setService(const Service& service) { m_service = service; }
    const Service& service() const { return m_service; }

    // The account's password comes from `credentials`, the user name, device name and location
    // setting from `settings`; null stands for the application's shared store (looked up at each
    // use, as an isolated settings folder replaces the shared settings store).
    explicit XMPPManager(const CredentialStore* credentials = nullptr, SettingsStore* settings = nullptr);
    ~XMPPManager() override;
    void setStores(const CredentialStore* credentials, SettingsStore* settings);
    XMPPManager(const XMPPManager&) = delete;
    XMPPManager& operator=(const XMPPManager&) = delete;

    // Each step of signing in (reaching the service and securing the stream, logging in, the
    // roster) must end within this time, or the attempt ends as "Unable to connect to service.".
    static constexpr std::chrono::milliseconds signInStepLimit{30000};
    // Test support: a shorter limit.
    void setSignInStepLimit(std::chrono::milliseconds limit) { m_signInStepLimit = limit; }

    // Connection and session status.
    // Signs in afresh with the current settings (the user's connect, and the launch): a wait to
    // reconnect ends, and the next lost session starts the waits from the first again.
    void go();
    // The app is exiting (quit, or the desktop session ending): the session is closed for good,
    // so the service drops it at once rather than holding it for a resumption, and nothing
    // reconnects. Returns once the close has left.
    void signOff();

    // With "reconnect_automatically" on (the default), a session that was up and is lost (the
    // service dropped it, restarted, the network changed) is brought back after a wait that grows
    // with every failed attempt; a refused login is never retried. Off: a lost session stays lost.
    bool reconnectsAutomatically() const;
    // Whether the manager is waiting to reconnect; the status line counts the wait down.
    bool isWaitingToReconnect() const { return m_backoff.isWaiting(); }
    // Ends the wait and makes the attempt at once (selecting the status line).
    void reconnectNow();
    // The switch was turned off during a wait: the wait ends and the loss stays shown.
    void reconnectSettingChanged();
    // Test support: the backoff's clock and random numbers.
    void setBackoffForTesting(ReconnectBackoff backoff) { m_backoff = std::move(backoff); }
    const ReconnectBackoff& backoff() const { return m_backoff; }
    QString connectionStatus() const { return m_connectionStatus; }
    std::optional<QString> statusDetails() const { return m_statusDetails; }
    bool connected() const { return m_connected; }
    void setConnectionStatus(const QString& status);
    void setStatusDetails(const std::optional<QString>& details);
    void setConnected(bool connected);
    // The status line once the sites are there: "Connected to Velmo Online.", "Ready for use...".
    void showSitesReady();
    QString myJid() const;
    void sendStatus();
    void fetchCredentials();
    XmppClient* client() const { return m_client.get(); }

    // Roster queries used by routing and by report processing.
    bool isRosterContact(const QString& bareJid) const;
    // Full addresses of every available resource of every contact, in the client's order.
    QStringList rosterResources() const;

    // Script requests and the queue (RequestQueue): a request that may be merged with an identical
    // waiting one is one the phone makes by itself and waits behind the user's commands; every
    // broadcast waits behind both.
    void sendIqTo(XmlDocument iq, const QString& to, Merge merge = Merge::Never);
    void sendNextIq();
    // SiteCommandSender: a device's command goes to its site, or to every roster resource while
    // its site is unknown; a snapshot's or trigger's only to its site; a broadcast to every
    // resource but this one.
    void sendCommandForDevice(const QString& script, const std::shared_ptr<Device>& device,
                              Merge merge = Merge::Never) override;
    void sendCommandForSnapshot(const QString& script, const std::shared_ptr<Snapshot>& snapshot) override;
    void sendCommandForTrigger(const QString& script, const std::shared_ptr<Trigger>& trigger) override;
    void broadcastCommand(const QString& script) override;
    void fetchEventsForDevice(const std::shared_ptr<Device>& device) override;
    bool isWaitingToLeave(const QString& script, const std::shared_ptr<Device>& device) const override;
    // Test support: where the history requests take "now" from (the system clock when unset).
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    const std::deque<XmlDocument>& pendingIqs() const { return m_pendingIqs.documents(); }
    const RequestQueue& requestQueue() const { return m_pendingIqs; }
    // Test support: the queue's pacing (its timer runs only while requests wait).
    RequestPacer* requestPacer() const { return m_pacer; }
    // Test support: the repeating status broadcast timer (null until the first new resource).
    const QTimer* statusTimer() const { return m_statusTimer; }

    // Site reports.
    void processMessageFrom(xmlNodePtr payload, const QString& from);
    QHash<QString, QString>& siteJidMap() { return m_siteJidMap; }
    // Whether this is the first report of another account's site refused for the identifier in
    // this run (each such identifier is logged once, however often it is claimed).
    bool firstRefusalFor(const QString& identifier);

    // XmppClientDelegate
    void xmppClientConnecting() override;
    void xmppClientConnected() override;
    void xmppClientCouldNotConnect(const QString& reason) override;
    void xmppClientAuthenticated() override;
    void xmppClientNotAuthenticated(const QString& error) override;
    void xmppClientDisconnected() override;
    void xmppClientRosterUpdated() override;
    void xmppClientReceivedIq(xmlNodePtr payload, const QString& from) override;
    void xmppClientReceivedStreamError(const QString& description) override;

Q_SIGNALS:
    // The session is up (its first roster arrived) / a session that was up is lost.
    void sessionEstablished();
    void sessionLost();
    // A site's event reached a device; `previousDescription` is what the device said before it.
    void siteEventApplied(const std::shared_ptr<Device>& device, const QString& previousDescription);
    // A site reported that one of its triggers fired (an event naming the trigger).
    void triggerFiredBySite(const std::shared_ptr<Trigger>& trigger);

private:
    // Starts a connection with the current settings; what go() does after ending a wait.
    void startConnection();
    // Ends a wait to reconnect and forgets the session that was up: nothing comes back by itself.
    void forgetSession();
    // After a failure: waits to reconnect when the session had been up and the switch is on.
    void reconnectLater();
    void showReconnectCountdown();
    void reconnectTimerFired();
    void showStatus(const QString& status, const std::optional<QString>& details, bool activity);
    // The step timer: (re)started as each step of signing in begins, stopped when the first
    // roster arrives or the attempt ends.
    void beginSignInStep();
    void endSignIn();
    void signInStepTimedOut();
    void scheduleFetchCredentials();
    QStringList broadcastTargets() const;
    // Where a device's command goes: its site, or every roster resource while that is unknown.
    QStringList deviceTargets(const std::shared_ptr<Device>& device) const;
    void queueIq(XmlDocument iq, const QString& to, RequestQueue::Kind kind);
    bool holdsRequests() const;
    const CredentialStore& credentials() const;
    SettingsStore* settings() const;

    const CredentialStore* m_credentials = nullptr;
    SettingsStore* m_settings = nullptr;
    Service m_service;
    std::unique_ptr<XmppClient> m_client;
    QHash<QString, QString> m_siteJidMap;
    // Identifiers another account's site has tried to report or send for (no more than the map
    // above holds).
    QSet<QString> m_refusedIdentifiers;
    QSet<QString> m_sent;
    // The resources available at the last roster update of this session.
    QSet<QString> m_available;
    RequestQueue m_pendingIqs;
    RequestPacer* m_pacer = nullptr;
    QTimer* m_statusTimer = nullptr;
    QTimer* m_signInStepTimer = nullptr;
    QString m_connectionStatus;
    std::optional<QString> m_statusDetails;
    bool m_connected = false;
    std::function<QDateTime()> m_clock;
    std::chrono::milliseconds m_signInStepLimit = signInStepLimit;
    ReconnectBackoff m_backoff;
    QTimer* m_reconnectTimer = nullptr;
    QTimer* m_countdownTimer = nullptr;
    // Set when a session is up; cleared by go() and by a refused login. Only a session that was
    // up is brought back.
    bool m_mayReconnect = false;
    // Set when a reconnect starts: the resources are asked and told again once signed in, unless
    // the session was resumed.
    bool m_askAgain = false;
    // Whether the session now up (or being signed in) counts as up for sessionLost().
    bool m_sessionUp = false;
    // The text of the failure the wait follows ("Disconnected from service.").
    QString m_lossStatus;
};

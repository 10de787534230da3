/*
 * Runs the session with the messaging service and sends script requests through it.
 * startConnection() hands the settings to the client, whose callbacks then move the sign-in along:
 * connecting, connected, authenticated, roster. A failure or loss ends in reconnectLater(), which
 * may start a wait that leads back to startConnection(). Outgoing scripts pass through queueIq()
 * into one queue, and the pacer calls sendNextIq() to take them out one at a time. The roster
 * update joins the two halves: it marks the session up, releases held requests and introduces this
 * phone to new resources.
 */
#include "link/XMPPManager.h"

#include <algorithm>

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

#include "BuildConfig.h"
#include "link/FetchSiteInformationMessage.h"
#include "link/LinkLog.h"
#include "link/QXmppClientAdapter.h"
#include "link/ReportProcessor.h"
#include "link/RequestPacer.h"
#include "link/ScriptMessage.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/ScriptCommand.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"
#include "platform/AlertPresenter.h"
#include "platform/CredentialStore.h"
#include "platform/DateFormatter.h"
#include "platform/DeviceInfo.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"

namespace {
// A function-local static is built on first use, so a factory can be set at any point of start-up.
// An empty one makes startConnection() create the QXmpp adapter.
XMPPManager::ClientFactory& clientFactory() {
    static XMPPManager::ClientFactory factory;
    return factory;
}

void postXmppUpdated() {
    NotificationCenter::defaultCenter().postNotification(NotificationNames::xmppUpdated);
}

void setActivity(bool on) {
    NetworkActivityIndicator::shared()->setVisible(on);
}

// At this interval ten requests queued together on an idle queue need about 4.5 seconds: the first
// leaves at once, the other nine follow half a second apart.
constexpr int queueIntervalMs = 500;
constexpr int statusIntervalMs = 15000;
constexpr int credentialsDelayMs = 500;
constexpr int countdownCheckMs = 200;
} // namespace

XMPPManager* XMPPManager::sharedManager() {
    XMPPManager* manager = SharedInstance<XMPPManager>::get();
    if (!ApplicationModel::hasSiteCommands(manager))
        ApplicationModel::setSiteCommands(manager);
    return manager;
}

// The model's pointer is cleared before the shared instance is reset, so the model is not left
// pointing at the old manager.
void XMPPManager::resetSharedForTesting() {
    ApplicationModel::setSiteCommands(nullptr);
    SharedInstance<XMPPManager>::resetForTesting();
}

void XMPPManager::setClientFactory(ClientFactory factory) {
    clientFactory() = std::move(factory);
}

XMPPManager::XMPPManager(const CredentialStore* credentials, SettingsStore* settings)
    : m_credentials(credentials)
    , m_settings(settings)
    , m_connectionStatus(QStringLiteral("Initializing...")) {
    m_service.domain = QString::fromUtf8(BuildConfig::serviceDomain);
    m_service.host = QString::fromUtf8(BuildConfig::serviceHost);
    m_service.port = quint16(BuildConfig::servicePort);
    m_service.caFile = QString::fromUtf8(BuildConfig::caFile);

    // One request every half second; the first of an idle queue leaves at once.
    m_pacer = new RequestPacer(
        queueIntervalMs, [this] { sendNextIq(); }, [this] { return !m_pendingIqs.empty() && !holdsRequests(); }, this);
}

// The client is a member and is destroyed only after this body has run. Without the detaching, a
// callback made while it closes would reach a manager that is already being torn down.
XMPPManager::~XMPPManager() {
    if (m_client)
        m_client->setDelegate(nullptr);
}

void XMPPManager::setStores(const CredentialStore* credentials, SettingsStore* settings) {
    m_credentials = credentials;
    m_settings = settings;
}

const CredentialStore& XMPPManager::credentials() const {
    return m_credentials ? *m_credentials : CredentialStore::standard();
}

SettingsStore* XMPPManager::settings() const {
    return m_settings ? m_settings : SettingsStore::standard();
}

// Takes ownership of the client. The old one is detached before it is replaced, so its closing
// cannot be taken for an event of the new one. Null is accepted, and the manager then queues
// requests without a client to send them.
void XMPPManager::installClient(std::unique_ptr<XmppClient> client) {
    if (m_client)
        m_client->setDelegate(nullptr);
    m_client = std::move(client);
    if (m_client)
        m_client->setDelegate(this);
}

void XMPPManager::go() {
    // The user's (or the launch's) own sign-in: whatever waited ends, and only a session that
    // comes up from here on is brought back when lost.
    forgetSession();
    startConnection();
}

// The session is forgotten before the client closes it: if the close is reported as a disconnect,
// reconnectLater() then finds both flags cleared, starts no wait and emits no sessionLost().
void XMPPManager::signOff() {
    forgetSession();
    endSignIn();
    if (m_client && m_client->isConnected())
        m_client->signOff();
}

// Leaves the client, the queue and m_sent alone. Clearing m_mayReconnect also makes
// holdsRequests() false, so requests are no longer kept back for a session to return.
void XMPPManager::forgetSession() {
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (m_countdownTimer)
        m_countdownTimer->stop();
    m_backoff.reset();
    m_mayReconnect = false;
    m_sessionUp = false;
}

// Used by both go() and reconnectTimerFired(), so it must not touch the backoff or m_mayReconnect:
// a retry needs them as they are, while go() has already cleared them through forgetSession().
void XMPPManager::startConnection() {
    if (!m_client) {
        auto& factory = clientFactory();
        installClient(factory ? factory() : std::make_unique<QXmppClientAdapter>());
    }
    // The closed session reports no disconnect of its own (a restart passes straight to the new
    // attempt's texts), so a restart that stops short says it here.
    const bool closedSession = m_client && m_client->isConnected();
    if (closedSession)
        m_client->disconnectFromService();
    // The step timer may still be running for the attempt being replaced. Left alone, it would
    // fire during the new attempt and disconnect it early.
    endSignIn();

    const QString username = settings()->stringForKey(SettingsKeys::username).value_or(QString());
    const QString password = credentials().readPassword().value.value_or(QString());
    // A missing name or password ends the attempt before the client is asked to connect, and no
    // further wait is scheduled from here.
    if (username.isEmpty() || password.isEmpty()) {
        AlertPresenter::current().showAlert(QStringLiteral("Credentials Required"),
                                            QStringLiteral("Please enter your login information."),
                                            QStringLiteral("OK"));
        scheduleFetchCredentials();
        if (closedSession) {
            m_connected = false;
            showStatus(QStringLiteral("Disconnected from service."), std::nullopt, false);
        }
        return;
    }

    QString resource = settings()->stringForKey(SettingsKeys::deviceName).value_or(QString());
    if (resource.isEmpty())
        resource = DeviceInfo::current().name();
    // Turns the typographic apostrophe U+2019 into the ASCII one, so "Kitchen’s tablet" signs in
    // as "Kitchen's tablet".
    resource.replace(QChar(0x2019), QLatin1Char('\''));

    XmppClient::ConnectionSettings connection;
    connection.domain = m_service.domain;
    connection.host = m_service.host.isEmpty() ? m_service.domain : m_service.host;
    connection.port = m_service.port;
    connection.user = username;
    connection.resource = resource;
    connection.password = password;
    connection.caFile = m_service.caFile;
    if (m_client)
        m_client->connectToService(connection);

    m_connectionStatus = QStringLiteral("Initializing connection...");
    m_statusDetails.reset();
    m_connected = false;
    postXmppUpdated();
}

bool XMPPManager::reconnectsAutomatically() const {
    return settings()->boolForKey(SettingsKeys::reconnectAutomatically).value_or(true);
}

// Callers show the failure's text first and call this last. m_sessionUp is set again only by a
// roster update, so sessionLost() is emitted once for a lost session, however many attempts to
// bring it back fail afterwards.
void XMPPManager::reconnectLater() {
    if (m_sessionUp) {
        m_sessionUp = false;
        emit sessionLost();
    }
    // A failed attempt leaves m_mayReconnect set, so each failure after a session was up schedules
    // the next wait, while a first sign-in that fails schedules none.
    if (!m_mayReconnect || !reconnectsAutomatically())
        return;
    // Must be saved before showReconnectCountdown() runs, as the countdown overwrites
    // m_connectionStatus. The saved text is shown as the details during the wait and becomes the
    // status again if the wait is given up.
    m_lossStatus = m_connectionStatus;
    const std::chrono::milliseconds delay = m_backoff.schedule();
    qCInfo(lcLink).noquote() << "reconnecting in" << delay.count() << "ms after" << m_lossStatus;
    // Both timers are created together on the first wait, so code that finds a wait running can
    // use either without a null check.
    if (!m_reconnectTimer) {
        m_reconnectTimer = new QTimer(this);
        m_reconnectTimer->setSingleShot(true);
        connect(m_reconnectTimer, &QTimer::timeout, this, &XMPPManager::reconnectTimerFired);
        // The countdown is redrawn when its whole seconds change; a few checks a second find that.
        m_countdownTimer = new QTimer(this);
        m_countdownTimer->setInterval(countdownCheckMs);
        connect(m_countdownTimer, &QTimer::timeout, this, &XMPPManager::showReconnectCountdown);
    }
    m_reconnectTimer->start(delay);
    m_countdownTimer->start();
    m_connected = false;
    showReconnectCountdown();
}

// Runs five times a second but notifies only when the text changes: with 3 seconds left, the
// checks that still read 3 build the same text and return, and the first to read 2 updates the
// status line.
void XMPPManager::showReconnectCountdown() {
    if (!m_backoff.isWaiting())
        return;
    const int seconds = m_backoff.secondsRemaining();
    const QString text = seconds == 1 ? QStringLiteral("Reconnecting in 1 second...")
                                      : QStringLiteral("Reconnecting in %1 seconds...").arg(seconds);
    if (text == m_connectionStatus)
        return;
    showStatus(text, m_lossStatus, false);
}

// Ends the wait with cancel(). The backoff's reset() is kept for a session that came up and for
// forgetSession(), so a failed attempt does not go through it.
void XMPPManager::reconnectTimerFired() {
    m_countdownTimer->stop();
    m_backoff.cancel();
    // The setting is read again because it may have changed since the wait began; the loss then
    // stays shown without a countdown.
    if (!reconnectsAutomatically()) {
        showStatus(m_lossStatus, std::nullopt, false);
        return;
    }
    // Stays set through failed attempts until xmppClientAuthenticated() uses it, so it does not
    // matter which attempt finally succeeds.
    m_askAgain = true;
    startConnection();
}

// Stops the timer first, as the handler is run directly here and a later timeout would start a
// second attempt.
void XMPPManager::reconnectNow() {
    if (!m_backoff.isWaiting())
        return;
    m_reconnectTimer->stop();
    reconnectTimerFired();
}

// Turning the switch on changes nothing here: a session lost while it was off is not brought back
// by it. Only a running wait is ended.
void XMPPManager::reconnectSettingChanged() {
    if (reconnectsAutomatically() || !m_backoff.isWaiting())
        return;
    m_reconnectTimer->stop();
    m_countdownTimer->stop();
    m_backoff.cancel();
    showStatus(m_lossStatus, std::nullopt, false);
}

void XMPPManager::setConnectionStatus(const QString& status) {
    m_connectionStatus = status;
}

void XMPPManager::setStatusDetails(const std::optional<QString>& details) {
    m_statusDetails = details;
}

void XMPPManager::setConnected(bool connected) {
    m_connected = connected;
}

void XMPPManager::showSitesReady() {
    m_connectionStatus = QStringLiteral("Connected to Velmo Online.");
    m_statusDetails = QStringLiteral("Ready for use...");
    postXmppUpdated();
}

QString XMPPManager::myJid() const {
    return m_client ? m_client->fullJid() : QString();
}

void XMPPManager::sendStatus() {
    // The location reporter's reportsLocation is this setting.
    const bool reportsLocation = settings()->boolForKey(SettingsKeys::reportLocation).value_or(false);
    broadcastCommand(ScriptCommand::updateMobileDeviceStatus(DeviceInfo::current().uniqueIdentifier(),
                                                             reportsLocation ? QStringLiteral("Online")
                                                                             : QStringLiteral("Private")));
}

void XMPPManager::fetchCredentials() {
    NotificationCenter::defaultCenter().postNotification(NotificationNames::fetchCredentials);
}

// The timer is bound to this object, so nothing is posted if the manager is destroyed within the
// half second.
void XMPPManager::scheduleFetchCredentials() {
    QTimer::singleShot(credentialsDelayMs, this, &XMPPManager::fetchCredentials);
}

bool XMPPManager::isRosterContact(const QString& bareJid) const {
    if (!m_client)
        return false;
    const auto roster = m_client->roster();
    for (const auto& contact : roster) {
        if (contact.bareJid == bareJid)
            return true;
    }
    return false;
}

QStringList XMPPManager::rosterResources() const {
    QStringList resources;
    if (!m_client)
        return resources;
    const auto roster = m_client->roster();
    for (const auto& contact : roster)
        resources += contact.resources;
    return resources;
}

// This phone's own full address is taken out, so a broadcast does not come back to its sender when
// the roster lists it.
QStringList XMPPManager::broadcastTargets() const {
    QStringList targets = rosterResources();
    const QString own = myJid();
    targets.removeAll(own);
    return targets;
}

void XMPPManager::sendIqTo(XmlDocument iq, const QString& to, Merge merge) {
    queueIq(std::move(iq), to,
            merge == Merge::WithIdenticalWaiting ? RequestQueue::Kind::Request : RequestQueue::Kind::Command);
}

// Every outgoing request passes here. A null document is dropped; otherwise the target is written
// into the envelope, replacing a "to" it may already have, and the document moves into the queue.
void XMPPManager::queueIq(XmlDocument iq, const QString& to, RequestQueue::Kind kind) {
    if (iq.isNull())
        return;
    const QByteArray target = to.toUtf8();
    xmlSetProp(iq.root(), reinterpret_cast<const xmlChar*>("to"), reinterpret_cast<const xmlChar*>(target.constData()));
    // Read before push() takes the document away. The text is what identifies a repeated request
    // or broadcast; a command is queued with an empty one.
    const QString script = kind == RequestQueue::Kind::Command ? QString() : VelmoMessage::script(iq);
    if (!m_pendingIqs.push(std::move(iq), to, script, kind))
        return; // an identical request (or, of a broadcast, an older one) still waits
    qCDebug(lcLinkQueue) << "requests waiting:" << m_pendingIqs.size();
    m_pacer->requestQueued();
}

// Needs a session that had been up. Before the first one, or after a refused login, m_mayReconnect
// is false and requests are not held back.
bool XMPPManager::holdsRequests() const {
    // While a lost session is being brought back, requests wait for it instead of being dropped.
    return !m_connected && m_mayReconnect && reconnectsAutomatically();
}

// Checks the same conditions as the pacer's own test, since it is public and can be called outside
// the pacer's rhythm.
void XMPPManager::sendNextIq() {
    if (m_pendingIqs.empty() || holdsRequests())
        return;
    // The request has left the queue before it is handed over, so it is not tried again if there
    // is no client or the sending fails.
    XmlDocument iq = m_pendingIqs.takeFirst();
    m_pacer->requestSent();
    if (m_client)
        m_client->sendElement(iq.root());
}

// Builds a new envelope for each target, because queueIq() writes the address into the document
// and takes it over. With an unknown site and three roster resources, one command becomes three
// requests; with no resources, nothing is queued.
void XMPPManager::sendCommandForDevice(const QString& script, const std::shared_ptr<Device>& device, Merge merge) {
    setActivity(true);
    const QStringList targets = deviceTargets(device);
    for (const QString& target : targets)
        sendIqTo(ScriptMessage::iqForDeviceScript(device, script), target, merge);
    setActivity(false);
}

QStringList XMPPManager::deviceTargets(const std::shared_ptr<Device>& device) const {
    // Without a device the phone itself stands in; its identifier is never in the routing map.
    const QString identifier = device ? device->identifier() : DeviceInfo::current().uniqueIdentifier();
    const auto site = m_siteJidMap.constFind(identifier);
    return site != m_siteJidMap.constEnd() ? QStringList{site.value()} : rosterResources();
}

// True as soon as one of the targets still has the script waiting, and false when there are no
// targets.
bool XMPPManager::isWaitingToLeave(const QString& script, const std::shared_ptr<Device>& device) const {
    const QStringList targets = deviceTargets(device);
    return std::any_of(targets.cbegin(), targets.cend(),
                       [&](const QString& target) { return m_pendingIqs.isWaiting(target, script); });
}

// Unlike a device's command, this has no fallback to the whole roster: with a null snapshot or an
// unknown site the envelope is dropped and nothing is queued.
void XMPPManager::sendCommandForSnapshot(const QString& script, const std::shared_ptr<Snapshot>& snapshot) {
    setActivity(true);
    XmlDocument iq = ScriptMessage::iqForSnapshotScript(snapshot, script);
    if (snapshot) {
        const auto site = m_siteJidMap.constFind(snapshot->identifier());
        if (site != m_siteJidMap.constEnd())
            sendIqTo(std::move(iq), site.value());
    }
    setActivity(false);
}

void XMPPManager::sendCommandForTrigger(const QString& script, const std::shared_ptr<Trigger>& trigger) {
    setActivity(true);
    XmlDocument iq = ScriptMessage::iqForTriggerScript(trigger, script);
    if (trigger) {
        const auto site = m_siteJidMap.constFind(trigger->identifier());
        if (site != m_siteJidMap.constEnd())
            sendIqTo(std::move(iq), site.value());
    }
    setActivity(false);
}

// Queues directly rather than through sendIqTo(), which can only make a request or a command, not
// a broadcast.
void XMPPManager::broadcastCommand(const QString& script) {
    setActivity(true);
    const QStringList targets = broadcastTargets();
    for (const QString& target : targets)
        queueIq(ScriptMessage::iqForDeviceScript(nullptr, script), target, RequestQueue::Kind::Broadcast);
    setActivity(false);
}

// Asks for one day per request, from today back through `historyDays` days: on 2 March the first
// names 03-02 and the second 03-01. Each sendCommandForDevice() switches the activity indicator
// off again, which is why it is switched on only after the loop.
void XMPPManager::fetchEventsForDevice(const std::shared_ptr<Device>& device) {
    if (!device)
        return;
    const DateFormatter dayFormat = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd"));
    // Calendar days in the phone's zone, today first: 24-hour steps would skip a day or name one
    // twice next to a daylight-saving change.
    const QDate today = (m_clock ? m_clock() : QDateTime::currentDateTime()).toLocalTime().date();
    const QString own = myJid();
    for (int back = 0; back < historyDays; ++back) {
        // Noon stands for its day; no zone changes its offset then.
        const QDateTime day(today.addDays(-back), QTime(12, 0));
        // A device whose site never answers is asked again on every read of its empty history;
        // identical requests still waiting are not queued twice.
        sendCommandForDevice(
            ScriptCommand::sendEventsForDeviceToJidForDateString(device->identifier(), own, dayFormat.format(day)),
            device, Merge::WithIdenticalWaiting);
    }
    // Stays on until the next report arrives.
    setActivity(true);
}

void XMPPManager::processMessageFrom(xmlNodePtr payload, const QString& from) {
    ReportProcessor(*this).processMessageFrom(payload, from);
}

// Asking also records the identifier: the first call for it returns true, each later one false.
// Call it once per refusal, where the logging is decided.
bool XMPPManager::firstRefusalFor(const QString& identifier) {
    if (m_refusedIdentifiers.contains(identifier))
        return false;
    m_refusedIdentifiers.insert(identifier);
    return true;
}

// The fields are set before the notification, so observers read the new state. Callers that also
// change m_connected do it before calling, for the same reason.
void XMPPManager::showStatus(const QString& status, const std::optional<QString>& details, bool activity) {
    m_connectionStatus = status;
    m_statusDetails = details;
    setActivity(activity);
    postXmppUpdated();
}

// Starting a running timer restarts it, so each step gets the full limit. With the default 30
// seconds and three steps (connecting, logging in, roster), a slow sign-in can take up to about 90
// seconds before it is given up.
void XMPPManager::beginSignInStep() {
    if (!m_signInStepTimer) {
        m_signInStepTimer = new QTimer(this);
        m_signInStepTimer->setSingleShot(true);
        connect(m_signInStepTimer, &QTimer::timeout, this, &XMPPManager::signInStepTimedOut);
    }
    m_signInStepTimer->start(m_signInStepLimit);
}

void XMPPManager::endSignIn() {
    if (m_signInStepTimer)
        m_signInStepTimer->stop();
}

// The log line is written before showStatus() replaces m_connectionStatus, as that text tells
// which step got stuck. A disconnect made from this side is not reported back, so the status and
// the next wait are handled here.
void XMPPManager::signInStepTimedOut() {
    // A service that accepted the connection and then fell silent (mid-handshake, say) would
    // otherwise leave the status where it stopped for as long as the socket stays open.
    qCWarning(lcLink).noquote() << "could not connect: no answer from the service within" << m_signInStepLimit.count()
                                << "ms while" << m_connectionStatus;
    if (m_client)
        m_client->disconnectFromService();
    m_connected = false;
    showStatus(QStringLiteral("Unable to connect to service."), std::nullopt, false);
    reconnectLater();
}

void XMPPManager::xmppClientConnecting() {
    // A new session: its first rosters come before the presences, which is no one leaving.
    m_available.clear();
    beginSignInStep();
    showStatus(QStringLiteral("Establishing connection..."), std::nullopt, true);
}

void XMPPManager::xmppClientConnected() {
    beginSignInStep();
    showStatus(QStringLiteral("Authenticating..."), QStringLiteral("Connected to service."), true);
    if (m_client)
        m_client->authenticate();
}

void XMPPManager::xmppClientCouldNotConnect(const QString& reason) {
    endSignIn();
    qCWarning(lcLink).noquote() << "could not connect:" << reason;
    showStatus(QStringLiteral("Unable to connect to service."), std::nullopt, false);
    reconnectLater();
}

void XMPPManager::xmppClientAuthenticated() {
    // A lost session's resources may have lost this phone too (a restarted service forgets who
    // was told what): every resource of the new session is asked and told again, unless the
    // service kept the session meanwhile and brought it back whole.
    if (m_askAgain) {
        m_askAgain = false;
        // Emptying m_sent makes the next roster update treat every resource as new. Having no
        // client counts as not resumed.
        if (!m_client || !m_client->sessionResumed())
            m_sent.clear();
    }
    beginSignInStep();
    showStatus(QStringLiteral("Discovering online sites..."), QStringLiteral("Authenticated."), true);
    if (m_client)
        m_client->fetchRoster();
}

// Clearing m_mayReconnect before anything else is shown also means that a disconnect reported
// after the refusal starts no wait, and that requests are not held for this account's session.
void XMPPManager::xmppClientNotAuthenticated(const QString& error) {
    endSignIn();
    qCWarning(lcLink).noquote() << "not authenticated:" << error;
    // A refused password is never tried again by itself: the user fixes the account first.
    m_mayReconnect = false;
    m_sessionUp = false;
    showStatus(QStringLiteral("Unable to login to service."), QStringLiteral("Please verify your account details."),
               false);
    AlertPresenter::current().showAlert(QStringLiteral("Invalid Account"),
                                        QStringLiteral("Please check your login information."), QStringLiteral("OK"));
    scheduleFetchCredentials();
}

// Also serves a session closed on purpose: after signOff() the flags are already cleared, so only
// the text changes and no wait begins.
void XMPPManager::xmppClientDisconnected() {
    endSignIn();
    showStatus(QStringLiteral("Disconnected from service."), std::nullopt, false);
    reconnectLater();
}

// Runs at each roster update, not only the first of a session. The first one completes the
// sign-in; each one compares the available resources with the last set and introduces this phone
// to those not in m_sent.
void XMPPManager::xmppClientRosterUpdated() {
    endSignIn();
    // Has to come before the pacer is told about waiting requests, since holdsRequests() would
    // otherwise still keep them back.
    m_connected = true;
    if (!m_pendingIqs.empty())
        m_pacer->requestQueued(); // what waited for the session goes out now
    // A resumed session has the sites it had: none of them answers again to say so.
    if (m_client && m_client->sessionResumed() && m_connectionStatus == QStringLiteral("Discovering online sites...") &&
        !ApplicationModel::sharedModel()->connectedSites().empty())
        showSitesReady();
    // Entered once per session, as later updates find m_sessionUp set. From here on a loss may be
    // brought back, and its waits start from the first.
    if (!m_sessionUp) {
        m_sessionUp = true;
        m_mayReconnect = true;
        m_backoff.reset();
        emit sessionEstablished();
    }
    postXmppUpdated();

    const QList<XmppClient::RosterContact> roster = m_client ? m_client->roster() : QList<XmppClient::RosterContact>();
    // A resource that went unavailable during the session and comes back (a site whose service
    // restarted) no longer knows this phone: it is asked and told again like a new one.
    QSet<QString> available;
    for (const auto& contact : roster)
        available.unite(QSet<QString>(contact.resources.begin(), contact.resources.end()));
    // With a and b available before and a and c now, b leaves m_sent and is asked again if it
    // returns, a is skipped below, and c is asked because it was never in m_sent.
    for (const QString& gone : std::as_const(m_available)) {
        if (!available.contains(gone))
            m_sent.remove(gone);
    }
    m_available = available;

    const DeviceInfo& phone = DeviceInfo::current();
    for (const auto& contact : roster) {
        for (const QString& resource : contact.resources) {
            if (m_sent.contains(resource))
                continue;
            // Broadcasts still waiting for it were meant for what it was before (a site whose
            // service restarted): it hears registration, caller and status again in that order.
            m_pendingIqs.dropBroadcastsTo(resource);
            sendIqTo(FetchSiteInformationMessage::iqForJid(myJid()), resource, Merge::WithIdenticalWaiting);
            m_sent.insert(resource);
            // These broadcasts go to the other resources as well, not just to the new one, while
            // the site request above is addressed to the new one alone.
            broadcastCommand(ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
                phone.uniqueIdentifier(), phone.name(), QString(), QStringLiteral("iOS"), phone.model(),
                QStringLiteral("Velmo Remote %1").arg(phone.bundleVersion())));
            broadcastCommand(
                ScriptCommand::updateMobileDeviceCaller(phone.uniqueIdentifier(), QStringLiteral("Unavailable")));
            sendStatus();
            // Created with the first new resource and kept across sessions, so a reconnect does
            // not add a second timer. From then on the status is repeated every 15 seconds.
            if (!m_statusTimer) {
                m_statusTimer = new QTimer(this);
                m_statusTimer->setInterval(statusIntervalMs);
                connect(m_statusTimer, &QTimer::timeout, this, &XMPPManager::sendStatus);
                m_statusTimer->start();
            }
        }
    }
    setActivity(false);
}

void XMPPManager::xmppClientReceivedIq(xmlNodePtr payload, const QString& from) {
    processMessageFrom(payload, from);
}

// Only logs: the status line and the reconnecting follow from the callbacks for a failed
// connection or a disconnect.
void XMPPManager::xmppClientReceivedStreamError(const QString& description) {
    qCWarning(lcLink).noquote() << QStringLiteral("Error ::: %1").arg(description);
}

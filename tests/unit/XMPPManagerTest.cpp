// The connection manager's own logic behind the fake XMPP client, with the account's password in
// a credential store of the test's own (the keychain itself is tested under tests/keychain).
#include <algorithm>
#include <functional>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "link/RequestPacer.h"
#include "link/ScriptMessage.h"
#include "link/XMPPManager.h"
#include "model/Device.h"
#include "model/ScriptCommand.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"
#include "platform/CredentialStore.h"
#include "platform/DateFormatter.h"
#include "platform/DeviceInfo.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/FakeXmppClient.h"
#include "support/TestEnvironment.h"
#include "support/UserInterfaceRecorder.h"

namespace {
// The resource is the phone's name from SetUp with its curly apostrophe made straight.
const QString ownJid = QStringLiteral("alice@velmo.test/Alice's Phone");
const QString siteA = QStringLiteral("home@velmo.test/site");
const QString siteB = QStringLiteral("cabin@velmo.test/site");

// The two parts of an iq that the tests compare, whether it still waits in the queue or has
// already left.
struct Request {
    QString to;
    QString script;
};

Request requestOf(const XmlDocument& iq) {
    return {VelmoMessage::to(iq), VelmoMessage::script(iq)};
}

// The fake client keeps sent iqs as written bytes, so they are parsed before they are compared.
Request requestOf(const QByteArray& xml) {
    return requestOf(XmlDocument::parse(xml));
}

} // namespace

class XMPPManagerTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        XMPPManager::resetSharedForTesting();
        // The factory is in place before the shared manager is asked for, so the client the
        // manager makes is the fake. The manager owns it; the fixture keeps a bare pointer to
        // raise events and look at what was called.
        XMPPManager::setClientFactory([this] {
            auto client = std::make_unique<FakeXmppClient>();
            fake = client.get();
            return client;
        });
        // A fixed identity for the phone: these values return in the sign-in resource and in the
        // registration script sent to the sites.
        DeviceInfo& phone = DeviceInfo::current();
        phone.setUniqueIdentifier(QStringLiteral("PHONE-1"));
        phone.setName(QStringLiteral("Alice\u2019s Phone"));
        phone.setModel(QStringLiteral("iPhone"));
        phone.setBundleVersion(QStringLiteral("1.2"));
        auto& center = NotificationCenter::defaultCenter();
        center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) { ++xmppUpdates; });
        center.addObserver(this, NotificationNames::fetchCredentials, [this](const auto&) {
            // Just the first request is timed, counted from the last start of sinceGo. Later ones
            // only raise the counter, so a repeated request shows up there.
            if (!credentialsRequestedAfter.isValid())
                credentialsRequestedAfter = QTime(0, 0).addMSecs(int(sinceGo.elapsed()));
            ++credentialRequests;
        });
        manager = XMPPManager::sharedManager();
        // The manager gets a pointer to the fixture's own password store, so it must be gone
        // before the fixture is.
        manager->setStores(&credentials, SettingsStore::standard());
        XMPPManager::Service service;
        service.domain = QStringLiteral("velmo.test");
        manager->setService(service);
    }

    // The observers and the client factory capture this fixture, so both are removed before it
    // ends. The manager goes before the factory is cleared, and the base environment comes last.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        XMPPManager::resetSharedForTesting();
        XMPPManager::setClientFactory({});
        // The indicator is shared between tests, and some of them leave it on.
        NetworkActivityIndicator::shared()->setVisible(false);
        TestEnvironment::TearDown();
    }

    // The user name goes into the settings and the password into the credential store, the two
    // places from which go() gathers an account.
    void storeAccount(const QString& user = QStringLiteral("alice"), const QString& password = QStringLiteral("pw")) {
        SettingsStore::standard()->setStringForKey(user, SettingsKeys::username);
        ASSERT_TRUE(credentials.writePassword(password).ok());
    }

    void go() {
        // Started before the call, so the measured time covers the whole wait that go() begins.
        sinceGo.start();
        manager->go();
    }

    // Signs in with the two sites of the roster (one resource each).
    void signInWithTwoSites() {
        storeAccount();
        go();
        ASSERT_NE(fake, nullptr);
        // Reports a finished sign-in together with the roster, which makes the manager queue its
        // first requests for both sites.
        fake->signIn(ownJid,
                     {{QStringLiteral("home@velmo.test"), {siteA}}, {QStringLiteral("cabin@velmo.test"), {siteB}}});
    }

    // Reads the waiting requests in the order they will leave, without taking them out.
    std::vector<Request> queued() const {
        std::vector<Request> requests;
        for (const auto& iq : manager->pendingIqs())
            requests.push_back(requestOf(iq));
        return requests;
    }

    // Sends everything queued at once (as far as the manager lets requests leave).
    void drainQueue() {
        // Sends without waiting for the queue's timer. While a lost session is awaited, sendNextIq
        // leaves the queue as it is, so an unchanged size has to end the loop or it would spin
        // forever.
        while (!manager->pendingIqs().empty()) {
            const std::size_t before = manager->pendingIqs().size();
            manager->sendNextIq();
            if (manager->pendingIqs().size() == before)
                return; // held for a session being brought back
        }
    }

    // Records as a site would report them, with only an identifier.
    template <typename Record> static std::shared_ptr<Record> record(const char* element, const QString& identifier) {
        // The identifier is escaped because it is placed inside a quoted attribute.
        const XmlDocument xml = XmlDocument::parse(
            QStringLiteral("<%1 i=\"%2\"/>").arg(QLatin1String(element), identifier.toHtmlEscaped()).toUtf8());
        return std::make_shared<Record>(xml.root());
    }
    static std::shared_ptr<Device> device(const QString& identifier) { return record<Device>("d", identifier); }

    MemoryCredentialStore credentials;
    XMPPManager* manager = nullptr;
    // Not owned: it points to the client held by the manager and is of no use once the manager has
    // been reset.
    FakeXmppClient* fake = nullptr;
    UserInterfaceRecorder alerts;
    int xmppUpdates = 0;
    int credentialRequests = 0;
    QElapsedTimer sinceGo;
    QTime credentialsRequestedAfter;
};

TEST_F(XMPPManagerTest, CreationSetsInitializingAndStartsTheQueue) {
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Initializing..."));
    EXPECT_FALSE(manager->connected());
    // The timer that repeats the status has nothing to do before any site is online, and none
    // exists yet.
    EXPECT_EQ(manager->statusTimer(), nullptr);
    EXPECT_EQ(XMPPManager::sharedManager(), manager);
}

// An absent value was never stored, while an empty string was stored as empty. The manager has to
// treat both as missing.
struct MissingCredentials {
    const char* name;
    std::optional<QString> user;
    std::optional<QString> password;
};

class XMPPManagerCredentialsTest : public XMPPManagerTest, public ::testing::WithParamInterface<MissingCredentials> {};

TEST_P(XMPPManagerCredentialsTest, GoAsksForCredentialsHalfASecondLaterAndDoesNotConnect) {
    const auto& param = GetParam();
    if (param.user)
        SettingsStore::standard()->setStringForKey(*param.user, SettingsKeys::username);
    if (param.password)
        ASSERT_TRUE(credentials.writePassword(*param.password).ok());
    go();

    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Credentials Required"));
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Please enter your login information."));
    EXPECT_EQ(alerts.alerts[0].button, QStringLiteral("OK"));
    // The alert is up as soon as go() returns, but the request to enter credentials comes later
    // from a timer.
    EXPECT_EQ(credentialRequests, 0) << "posted before the half second";
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->connections.isEmpty());
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Initializing..."));

    EXPECT_TRUE(QTest::qWaitFor([this] { return credentialRequests > 0; }, 3000));
    EXPECT_EQ(credentialRequests, 1);
    // The bound lies 50 ms under the half second, which leaves room for a timer that fires a
    // little early.
    EXPECT_GE(credentialsRequestedAfter.msecsSinceStartOfDay(), 450);
    EXPECT_TRUE(fake->connections.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Missing, XMPPManagerCredentialsTest,
                         ::testing::Values(MissingCredentials{"Nothing", std::nullopt, std::nullopt},
                                           MissingCredentials{"NoPassword", QStringLiteral("alice"), std::nullopt},
                                           MissingCredentials{"EmptyPassword", QStringLiteral("alice"), QString()},
                                           MissingCredentials{"NoUser", std::nullopt, QStringLiteral("pw")},
                                           MissingCredentials{"EmptyUser", QString(), QStringLiteral("pw")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XMPPManagerTest, GoSignsInWithTheDeviceNameAsResourceAndApostrophesStraightened) {
    storeAccount();
    // An empty name in the settings counts as no name, so the device's own name is used.
    SettingsStore::standard()->setStringForKey(QString(), SettingsKeys::deviceName);
    go();

    ASSERT_EQ(fake->connections.size(), 1);
    const auto& settings = fake->connections[0];
    EXPECT_EQ(settings.user, QStringLiteral("alice"));
    EXPECT_EQ(settings.domain, QStringLiteral("velmo.test"));
    // The fixture's service names only a domain, and that domain then serves as the host as well.
    EXPECT_EQ(settings.host, QStringLiteral("velmo.test"));
    EXPECT_EQ(settings.port, 5222);
    EXPECT_EQ(settings.password, QStringLiteral("pw"));
    EXPECT_EQ(settings.resource, QStringLiteral("Alice's Phone"));

    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Initializing connection..."));
    EXPECT_FALSE(manager->statusDetails().has_value());
    EXPECT_FALSE(manager->connected());
    EXPECT_EQ(xmppUpdates, 2) << "once by the connecting report, once by go";
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(XMPPManagerTest, DeviceNameSettingWinsOverTheDeviceName) {
    storeAccount();
    // Both curly apostrophes have to change, the one that opens a word as well as the one inside a
    // word.
    SettingsStore::standard()->setStringForKey(QStringLiteral("Kitchen\u2019s \u2019Pad"), SettingsKeys::deviceName);
    go();
    ASSERT_EQ(fake->connections.size(), 1);
    EXPECT_EQ(fake->connections[0].resource, QStringLiteral("Kitchen's 'Pad"));
}

// A roster without resources right after a new sign-in does not count as the sites having gone
// away, so what was already sent to them is remembered. Within a running session the same loss of
// a resource is forgotten knowledge, as the next test shows.
TEST_F(XMPPManagerTest, GoAgainDisconnectsFirstAndKeepsWhatWasSent) {
    signInWithTwoSites();
    drainQueue();
    // Copied now, because the next sign-in gives the fake a roster without resources.
    const QList<XmppClient::RosterContact> sites = fake->rosterContacts;
    manager->go();
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_EQ(fake->connections.size(), 2);
    // A new session's roster arrives before the presences of its resources.
    fake->signIn(ownJid, {{QStringLiteral("home@velmo.test"), {}}, {QStringLiteral("cabin@velmo.test"), {}}});
    fake->rosterContacts = sites;
    manager->xmppClientRosterUpdated();
    EXPECT_TRUE(manager->pendingIqs().empty()) << "resources asked before are not asked again";
}

// A site whose service restarts goes unavailable and comes back under the same address, having
// forgotten this phone.
TEST_F(XMPPManagerTest, ResourceThatWentAwayAndCameBackIsAskedAndToldAgain) {
    signInWithTwoSites();
    drainQueue();
    // The account stays in the roster and loses its resource, as when the site's service stops.
    // That alone queues nothing.
    fake->rosterContacts[0].resources.clear();
    manager->xmppClientRosterUpdated();
    EXPECT_TRUE(manager->pendingIqs().empty());

    fake->rosterContacts[0].resources = QStringList{siteA};
    manager->xmppClientRosterUpdated();
    const auto requests = queued();
    // One environment request goes to the returned site, and then registration, caller and status
    // go to both sites: 1 + 3 x 2 = 7. The site that stayed is told again but not asked for its
    // environment.
    ASSERT_EQ(requests.size(), 1u + 3u * 2u);
    EXPECT_EQ(requests[0].to, siteA);
    EXPECT_EQ(requests[0].script, ScriptCommand::sendEnvironmentToJid(ownJid));
    EXPECT_TRUE(
        requests[1].script.startsWith(QStringLiteral("velmo:updateMobileDevice_name_address_platform_model_version(")));

    // The one that stayed is not asked again.
    drainQueue();
    manager->xmppClientRosterUpdated();
    EXPECT_TRUE(manager->pendingIqs().empty());
}

TEST_F(XMPPManagerTest, GoWithoutCredentialsAfterALiveSessionShowsItDisconnected) {
    signInWithTwoSites();
    // Sets the texts of a session in full use by hand, so the change made by go() can be seen.
    manager->setConnectionStatus(QStringLiteral("Connected to Velmo Online."));
    manager->setStatusDetails(QStringLiteral("Ready for use..."));
    ASSERT_TRUE(manager->connected());
    // An empty password makes the next go() find no usable account.
    ASSERT_TRUE(credentials.writePassword(QString()).ok());
    NetworkActivityIndicator::shared()->setVisible(true);
    xmppUpdates = 0;
    go();
    // The running session is closed before the missing password stops the new attempt, so the
    // status must not go on saying that the phone is connected.
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_EQ(fake->connections.size(), 1) << "no new attempt";
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
    EXPECT_FALSE(manager->statusDetails().has_value());
    EXPECT_FALSE(manager->connected());
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
    EXPECT_EQ(xmppUpdates, 1);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Credentials Required"));

    // Without a session to close, the status keeps its text.
    manager->setConnectionStatus(QStringLiteral("Unable to connect to service."));
    xmppUpdates = 0;
    go();
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Unable to connect to service."));
    EXPECT_EQ(xmppUpdates, 0);
}

// One row raises a single client event and lists what the user should then see. Absent details
// mean that the second status line is empty, and activity is the expected state of the network
// indicator.
struct StatusRow {
    const char* name;
    std::function<void(XmppClientDelegate&)> event;
    QString status;
    std::optional<QString> details;
    bool activity;
};

class XMPPManagerStatusTest : public XMPPManagerTest, public ::testing::WithParamInterface<StatusRow> {};

TEST_P(XMPPManagerStatusTest, EachClientEventSetsTheTextsTheIndicatorAndPostsOnce) {
    storeAccount();
    go();
    const auto& row = GetParam();
    // The indicator starts in the opposite state, so a row passes only if the event really sets
    // it.
    NetworkActivityIndicator::shared()->setVisible(!row.activity);
    // Signing in has already posted updates; from here on just the event's own is counted.
    xmppUpdates = 0;
    row.event(*manager);
    EXPECT_EQ(manager->connectionStatus(), row.status);
    EXPECT_EQ(manager->statusDetails(), row.details);
    EXPECT_EQ(NetworkActivityIndicator::shared()->isVisible(), row.activity);
    EXPECT_EQ(xmppUpdates, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Events, XMPPManagerStatusTest,
    ::testing::Values(StatusRow{"Connecting", [](auto& d) { d.xmppClientConnecting(); },
                                QStringLiteral("Establishing connection..."), std::nullopt, true},
                      StatusRow{"Connected", [](auto& d) { d.xmppClientConnected(); },
                                QStringLiteral("Authenticating..."), QStringLiteral("Connected to service."), true},
                      StatusRow{"CouldNotConnect",
                                [](auto& d) { d.xmppClientCouldNotConnect(QStringLiteral("refused")); },
                                QStringLiteral("Unable to connect to service."), std::nullopt, false},
                      StatusRow{"Authenticated", [](auto& d) { d.xmppClientAuthenticated(); },
                                QStringLiteral("Discovering online sites..."), QStringLiteral("Authenticated."), true},
                      StatusRow{"NotAuthenticated",
                                [](auto& d) { d.xmppClientNotAuthenticated(QStringLiteral("bad")); },
                                QStringLiteral("Unable to login to service."),
                                QStringLiteral("Please verify your account details."), false},
                      StatusRow{"Disconnected", [](auto& d) { d.xmppClientDisconnected(); },
                                QStringLiteral("Disconnected from service."), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each client event starts the next step of the sign-in: a connection leads to authentication, and
// authentication leads to fetching the roster. Asking for the roster on connecting would come
// before the account is accepted.
TEST_F(XMPPManagerTest, ConnectedAuthenticatesAndAuthenticatedFetchesTheRoster) {
    storeAccount();
    go();
    manager->xmppClientConnected();
    EXPECT_EQ(fake->authentications, 1);
    EXPECT_EQ(fake->rosterFetches, 0);
    manager->xmppClientAuthenticated();
    EXPECT_EQ(fake->rosterFetches, 1);
}

TEST_F(XMPPManagerTest, RefusedCredentialsShowInvalidAccountThenAskForCredentials) {
    storeAccount();
    go();
    // Restarts the clock, so the half second is measured from the refusal and not from go().
    sinceGo.start();
    manager->xmppClientNotAuthenticated(QStringLiteral("not-authorized"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Invalid Account"));
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Please check your login information."));
    EXPECT_EQ(alerts.alerts[0].button, QStringLiteral("OK"));
    EXPECT_EQ(credentialRequests, 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return credentialRequests > 0; }, 3000));
    EXPECT_GE(credentialsRequestedAfter.msecsSinceStartOfDay(), 450);
}

TEST_F(XMPPManagerTest, StreamErrorIsOnlyLogged) {
    storeAccount();
    go();
    const QString before = manager->connectionStatus();
    xmppUpdates = 0;
    // The error changes no text and posts no update.
    manager->xmppClientReceivedStreamError(QStringLiteral("conflict"));
    EXPECT_EQ(manager->connectionStatus(), before);
    EXPECT_EQ(xmppUpdates, 0);
}

TEST_F(XMPPManagerTest, NewResourcesGetOneEnvironmentRequestAndThreeBroadcastsToTheOthers) {
    signInWithTwoSites();
    EXPECT_TRUE(manager->connected());
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());

    // The registration keeps the curly apostrophe of the phone's name; only the resource in the
    // address has it straightened.
    const QString registration = ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
        QStringLiteral("PHONE-1"), QStringLiteral("Alice\u2019s Phone"), QString(), QStringLiteral("iOS"),
        QStringLiteral("iPhone"), QStringLiteral("Velmo Remote 1.2"));
    const QString caller =
        ScriptCommand::updateMobileDeviceCaller(QStringLiteral("PHONE-1"), QStringLiteral("Unavailable"));
    // Nothing has switched location reporting on, so the status is "Private".
    const QString status =
        ScriptCommand::updateMobileDeviceStatus(QStringLiteral("PHONE-1"), QStringLiteral("Private"));
    const QString environment = ScriptCommand::sendEnvironmentToJid(ownJid);

    // The environment requests go ahead of the broadcasts. The second resource is told afresh
    // (what waited for it goes), and its broadcasts to the first find the first one's waiting: one
    // of each waits for each resource, in order.
    std::vector<std::pair<QString, QString>> expected;
    for (const QString& site : {siteA, siteB})
        expected.emplace_back(site, environment);
    for (const QString& target : {siteA, siteB})
        for (const QString& script : {registration, caller, status})
            expected.emplace_back(target, script);
    const auto requests = queued();
    // Two environment requests and three broadcasts for each of two sites make 2 + 3 x 2 = 8.
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].to, expected[i].first) << i;
        EXPECT_EQ(requests[i].script, expected[i].second) << i;
    }
    const QTimer* timer = manager->statusTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 15000);
    EXPECT_TRUE(timer->isActive());

    // The same resources again: nothing is sent, but the update is announced.
    drainQueue();
    xmppUpdates = 0;
    // Cleared by hand to show that a roster update sets it again even when it brings no new
    // resource.
    manager->setConnected(false);
    manager->xmppClientRosterUpdated();
    EXPECT_TRUE(manager->pendingIqs().empty());
    EXPECT_TRUE(manager->connected());
    EXPECT_EQ(xmppUpdates, 1);
    // The same timer has to stay. A second one beside it would send the status twice in each
    // period.
    EXPECT_EQ(manager->statusTimer(), timer);

    // A third resource later: asked once, broadcasts go to all three.
    const QString siteC = QStringLiteral("cabin@velmo.test/second");
    fake->rosterContacts[1].resources.append(siteC);
    manager->xmppClientRosterUpdated();
    // One environment request for the new resource and three broadcasts to each of three resources
    // make 1 + 3 x 3 = 10.
    EXPECT_EQ(manager->pendingIqs().size(), 1u + 3u * 3u);
    EXPECT_EQ(queued().front().to, siteC);
    EXPECT_EQ(manager->statusTimer(), timer);
}

TEST_F(XMPPManagerTest, StatusBroadcastSaysOnlineOnlyWhenReportingLocation) {
    signInWithTwoSites();
    drainQueue();
    manager->sendStatus();
    auto requests = queued();
    // One status for each of the two sites.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].script, QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-1\", \"Private\")"));
    drainQueue();
    // The setting is changed between two broadcasts, and the second one must already follow it.
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::reportLocation);
    manager->sendStatus();
    requests = queued();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].script, QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-1\", \"Online\")"));
}

TEST_F(XMPPManagerTest, RoutingFollowsTheSiteMapAndFansOutOtherwise) {
    signInWithTwoSites();
    drainQueue();
    // Entries of this map tie an identifier to the one site that owns it. "fan" and "gone" are
    // left out on purpose.
    manager->siteJidMap().insert(QStringLiteral("lamp"), siteB);
    manager->siteJidMap().insert(QStringLiteral("scene"), siteA);
    manager->siteJidMap().insert(QStringLiteral("alarm"), siteB);

    const QString known = ScriptCommand::activateDevice(QStringLiteral("lamp"));
    manager->sendCommandForDevice(known, device(QStringLiteral("lamp")));
    // An unmapped device goes to both sites, as does a command without a device, because any of
    // them might know what to do with it.
    const QString unknown = ScriptCommand::activateDevice(QStringLiteral("fan"));
    manager->sendCommandForDevice(unknown, device(QStringLiteral("fan")));
    const QString noDevice = ScriptCommand::beaconMobileDevice(QStringLiteral("PHONE-2"));
    manager->sendCommandForDevice(noDevice, nullptr);

    auto snapshot = record<Snapshot>("s", QStringLiteral("scene"));
    auto lostSnapshot = record<Snapshot>("s", QStringLiteral("gone"));
    auto trigger = record<Trigger>("t", QStringLiteral("alarm"));
    // Snapshots and triggers differ from devices here: without an entry in the map their commands
    // go nowhere, so neither "gone" appears in the expected list.
    auto lostTrigger = record<Trigger>("t", QStringLiteral("gone"));
    manager->sendCommandForSnapshot(ScriptCommand::activateSnapshot(QStringLiteral("scene")), snapshot);
    manager->sendCommandForSnapshot(ScriptCommand::activateSnapshot(QStringLiteral("gone")), lostSnapshot);
    manager->sendCommandForTrigger(ScriptCommand::fireTrigger(QStringLiteral("alarm")), trigger);
    manager->sendCommandForTrigger(ScriptCommand::fireTrigger(QStringLiteral("gone")), lostTrigger);

    const auto requests = queued();
    const std::vector<std::pair<QString, QString>> expected = {
        {siteB, known},
        {siteA, unknown},
        {siteB, unknown},
        {siteA, noDevice},
        {siteB, noDevice},
        {siteA, ScriptCommand::activateSnapshot(QStringLiteral("scene"))},
        {siteB, ScriptCommand::fireTrigger(QStringLiteral("alarm"))},
    };
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].to, expected[i].first) << i;
        EXPECT_EQ(requests[i].script, expected[i].second) << i;
    }
    // Commands leave the activity indicator off, unlike requests for history.
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
}

TEST_F(XMPPManagerTest, BroadcastSkipsTheOwnAddressAndAnEmptyRosterQueuesNothing) {
    storeAccount();
    go();
    // The session is up but no resource is known, so neither a broadcast nor an unmapped device's
    // command has a target.
    fake->signIn(ownJid, {});
    manager->broadcastCommand(QStringLiteral("velmo:x()"));
    manager->sendCommandForDevice(ScriptCommand::activateDevice(QStringLiteral("lamp")),
                                  device(QStringLiteral("lamp")));
    EXPECT_TRUE(manager->pendingIqs().empty());

    // The account is also signed in on an iPad. Addresses are compared with their resource, so
    // just this phone is skipped and the iPad still gets the broadcast.
    fake->rosterContacts = {{QStringLiteral("alice@velmo.test"), {ownJid, QStringLiteral("alice@velmo.test/iPad")}},
                            {QStringLiteral("home@velmo.test"), {siteA}}};
    manager->broadcastCommand(QStringLiteral("velmo:x()"));
    const auto requests = queued();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].to, QStringLiteral("alice@velmo.test/iPad"));
    EXPECT_EQ(requests[1].to, siteA);
}

// Gaps are taken where requests leave the client. The queue's timer is precise (never early) and
// counts each interval from the request before, so these lower bounds hold however loaded the
// machine is; only the waits for the requests grow.
TEST_F(XMPPManagerTest, QueuedRequestsLeaveInOrderHalfASecondApart) {
    signInWithTwoSites();
    drainQueue();
    // drainQueue sent the sign-in requests back to back. They are forgotten so that the gaps
    // measured below belong to the timer alone.
    fake->forgetSent();
    EXPECT_EQ(manager->requestPacer()->timer()->timerType(), Qt::PreciseTimer);
    manager->siteJidMap().insert(QStringLiteral("lamp"), siteA);
    const QStringList scripts = {ScriptCommand::activateDevice(QStringLiteral("lamp")),
                                 ScriptCommand::setLevelForDevice(0.5, QStringLiteral("lamp")),
                                 ScriptCommand::deactivateDevice(QStringLiteral("lamp"))};
    // All three commands concern the lamp and have one target, so each makes one request and their
    // order can be compared by index.
    for (const QString& script : scripts)
        manager->sendCommandForDevice(script, device(QStringLiteral("lamp")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->sent.size() >= 3; }, 20000));
    // The level set between switching on and off must not overtake either of them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requestOf(fake->sent[i]).script, scripts[i]);
    EXPECT_GE(fake->sentAt[1] - fake->sentAt[0], std::chrono::milliseconds(500));
    EXPECT_GE(fake->sentAt[2] - fake->sentAt[1], std::chrono::milliseconds(500));
}

TEST_F(XMPPManagerTest, ALateTickDoesNotShortenTheGapAfterIt) {
    signInWithTwoSites();
    drainQueue();
    fake->forgetSent();
    for (int i = 0; i < 3; ++i)
        manager->broadcastCommand(QStringLiteral("velmo:x%1()").arg(i));
    // Waits for the first request, so the sleep that follows begins inside the gap after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->sent.isEmpty(); }, 20000));
    // The main thread is busy past the next tick, which then comes late.
    QThread::msleep(750);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->sent.size() >= 3; }, 20000));
    // The second request comes at least 750 ms after the first because the thread slept. The third
    // must still wait a full 500 ms from there; ticks on a fixed grid would send it at 1000 ms, a
    // gap of just 250 ms.
    EXPECT_GE(fake->sentAt[1] - fake->sentAt[0], std::chrono::milliseconds(750));
    EXPECT_GE(fake->sentAt[2] - fake->sentAt[1], std::chrono::milliseconds(500));
}

// With "Reconnect Automatically" off no session is coming back to wait for.
// (With it on, they wait: XMPPManagerReconnectTest.CommandsWaitForALostSession...)
TEST_F(XMPPManagerTest, RequestsLeavingWhileDisconnectedAreDropped) {
    // Set before the session is lost, since the setting decides whether requests are held for a
    // new session or let go.
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    signInWithTwoSites();
    drainQueue();
    const int sentBefore = int(fake->sent.size());
    manager->xmppClientDisconnected();
    // The fake now refuses to send, as a client without a session does, and counts what it is
    // given as dropped.
    fake->established = false;
    manager->broadcastCommand(QStringLiteral("velmo:x()"));
    drainQueue();
    EXPECT_EQ(fake->sent.size(), sentBefore);
    // One request for each of the two sites left the queue and went nowhere.
    EXPECT_EQ(fake->dropped, 2);
    EXPECT_TRUE(manager->pendingIqs().empty());
}

TEST_F(XMPPManagerTest, SendIqToReplacesAnEarlierTarget) {
    XmlDocument iq = ScriptMessage::iqForDeviceScript(nullptr, QStringLiteral("velmo:x()"));
    // Gives the iq a target of its own, which sendIqTo has to overwrite with the address it is
    // passed.
    xmlSetProp(iq.root(), reinterpret_cast<const xmlChar*>("to"), reinterpret_cast<const xmlChar*>("old@x/y"));
    manager->sendIqTo(std::move(iq), siteA);
    ASSERT_EQ(manager->pendingIqs().size(), 1u);
    EXPECT_EQ(VelmoMessage::to(manager->pendingIqs().front()), siteA);
}

// A moment for the manager's clock and the calendar day that the phone's zone gives it.
struct HistoryRequestDay {
    const char* name;
    QDateTime now; // in the tests' zone, America/Los_Angeles
    QDate today;
};

// GoogleTest prints parameters in its output; without this overload it would show the raw bytes of
// the struct instead of the row's name.
void PrintTo(const HistoryRequestDay& days, std::ostream* out) {
    *out << days.name;
}

class XMPPManagerHistoryTest : public XMPPManagerTest, public ::testing::WithParamInterface<HistoryRequestDay> {};

// Ten calendar days of the phone's zone, today first, also next to a daylight-saving change.
TEST_P(XMPPManagerHistoryTest, HistoryAsksForTenCalendarDaysNewestFirst) {
    const HistoryRequestDay& param = GetParam();
    signInWithTwoSites();
    drainQueue();
    manager->siteJidMap().insert(QStringLiteral("lamp"), siteA);
    // Replaces the manager's clock, so the days asked for depend on the row and not on the date of
    // the run.
    manager->setClockForTesting([&] { return param.now; });
    manager->fetchEventsForDevice(device(QStringLiteral("lamp")));
    EXPECT_TRUE(NetworkActivityIndicator::shared()->isVisible());

    const auto requests = queued();
    ASSERT_EQ(requests.size(), 10u);
    // The days must be counted on the calendar. Going back 24 hours from 00:30 on March 9 lands at
    // 23:30 on March 7 and skips March 8, which had 23 hours. From 23:30 on November 1 the same
    // step lands at 00:30 on that very day, which would then be asked for twice.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(requests[i].to, siteA);
        EXPECT_EQ(requests[i].script,
                  ScriptCommand::sendEventsForDeviceToJidForDateString(QStringLiteral("lamp"), ownJid,
                                                                       param.today.addDays(-i).toString(Qt::ISODate)))
            << i;
    }
}

// The rows place the clock close to midnight on either side of a change, where an hour gained or
// lost moves the date. In the last row 7:30 UTC is 0:30 in Los Angeles, seven hours behind, so
// both give March 9.
INSTANTIATE_TEST_SUITE_P(
    Days, XMPPManagerHistoryTest,
    ::testing::Values(
        HistoryRequestDay{"Winter", QDateTime(QDate(2026, 12, 15), QTime(10, 0)), QDate(2026, 12, 15)},
        // Clocks went forward at 2:00 on March 8: that day had 23 hours.
        HistoryRequestDay{"AfterSpringForward", QDateTime(QDate(2026, 3, 9), QTime(0, 30)), QDate(2026, 3, 9)},
        HistoryRequestDay{"SpringForwardDay", QDateTime(QDate(2026, 3, 8), QTime(23, 59)), QDate(2026, 3, 8)},
        // Clocks went back at 2:00 on November 1: that day had 25 hours.
        HistoryRequestDay{"FallBackEvening", QDateTime(QDate(2026, 11, 1), QTime(23, 30)), QDate(2026, 11, 1)},
        HistoryRequestDay{"WeekAfterFallBack", QDateTime(QDate(2026, 11, 8), QTime(0, 15)), QDate(2026, 11, 8)},
        // The same moment given in UTC is still the phone's calendar day.
        HistoryRequestDay{"GivenInUtc", QDateTime(QDate(2026, 3, 9), QTime(7, 30), Qt::UTC), QDate(2026, 3, 9)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XMPPManagerTest, WaitingHistoryRequestsAreNotQueuedTwiceButUserCommandsAre) {
    signInWithTwoSites();
    drainQueue();
    manager->siteJidMap().insert(QStringLiteral("lamp"), siteA);
    auto lamp = device(QStringLiteral("lamp"));
    // An unanswered device whose chart redraws keeps asking.
    for (int redraw = 0; redraw < 50; ++redraw)
        manager->fetchEventsForDevice(lamp);
    // Fifty redraws ask for ten days each, 500 requests in all, and the ten that differ are kept.
    EXPECT_EQ(manager->pendingIqs().size(), 10u);

    // Another device's history, and the same history for another site, are different requests.
    manager->fetchEventsForDevice(device(QStringLiteral("fan")));
    // The fan is not in the site map, so its ten days go to both sites and add 20 requests.
    EXPECT_EQ(manager->pendingIqs().size(), 10u + 20u);

    // Once a request has left, asking again queues it again.
    manager->sendNextIq();
    // Sending took out the lamp's request for today and left 29. Asking again adds that one back
    // and merges the other nine, which makes 30.
    manager->fetchEventsForDevice(lamp);
    EXPECT_EQ(manager->pendingIqs().size(), 30u);
    // The request comes back at the end of the queue, behind the fan's, and does not regain its
    // old place.
    EXPECT_EQ(queued().back().script,
              ScriptCommand::sendEventsForDeviceToJidForDateString(
                  QStringLiteral("lamp"), ownJid,
                  DateFormatter(QStringLiteral("yyyy-MM-dd")).format(QDateTime::currentDateTime())));

    // The user's own commands are never merged.
    const QString on = ScriptCommand::activateDevice(QStringLiteral("lamp"));
    manager->sendCommandForDevice(on, lamp);
    manager->sendCommandForDevice(on, lamp);
    // Both identical commands are added to the 30 requests: switching something on twice can be
    // what the user means.
    EXPECT_EQ(manager->pendingIqs().size(), 32u);
}

// Reconnecting by itself: the waits run on a clock of the test's own and without jitter; the
// attempts themselves leave on the manager's real timers.
class XMPPManagerReconnectTest : public XMPPManagerTest {
protected:
    void SetUp() override {
        XMPPManagerTest::SetUp();
        // The first function supplies the time, which stands still until a test moves now. The
        // second returns zero jitter, so the waits come out as exactly 1, 2, 4 and 8 seconds and
        // the status texts can be compared whole.
        manager->setBackoffForTesting(ReconnectBackoff([this] { return now; }, [] { return 0.0; }));
        QObject::connect(manager, &XMPPManager::sessionLost, [this] { ++losses; });
        QObject::connect(manager, &XMPPManager::sessionEstablished, [this] { ++establishments; });
    }

    // Loses the session as a broken connection would. The client already reads as down when the
    // manager hears of it, so anything the manager asks it during the call gets the right answer.
    void dropSession() {
        fake->connectedFlag = false;
        fake->established = false;
        manager->xmppClientDisconnected();
    }

    // The starting value has no meaning of its own; only the differences a test adds to it count.
    std::chrono::steady_clock::time_point now{};
    int losses = 0;
    int establishments = 0;
};

TEST_F(XMPPManagerReconnectTest, ADroppedSessionComesBackAfterGrowingWaitsAndAsksEveryResourceAgain) {
    signInWithTwoSites();
    drainQueue();
    EXPECT_EQ(establishments, 1);

    dropSession();
    EXPECT_EQ(losses, 1);
    EXPECT_TRUE(manager->isWaitingToReconnect());
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Reconnecting in 1 second..."));
    EXPECT_EQ(manager->statusDetails(), QStringLiteral("Disconnected from service."));
    EXPECT_FALSE(manager->connected());
    // The attempt leaves by itself once the wait is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->connections.size() == 2; }, 3000));
    EXPECT_FALSE(manager->isWaitingToReconnect());
    EXPECT_EQ(fake->connections[1].user, QStringLiteral("alice"));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Initializing connection..."));

    // The service is still down: each failure waits twice as long as the one before.
    manager->xmppClientCouldNotConnect(QStringLiteral("refused"));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Reconnecting in 2 seconds..."));
    EXPECT_EQ(manager->statusDetails(), QStringLiteral("Unable to connect to service."));
    EXPECT_EQ(losses, 1) << "the session was lost once";
    // Ends the two-second wait early. The count of failed attempts is kept, which is why the next
    // failure leads to four seconds and not back to one.
    manager->reconnectNow();
    EXPECT_EQ(fake->connections.size(), 3) << "selecting the status line tries at once";
    manager->xmppClientCouldNotConnect(QStringLiteral("refused"));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Reconnecting in 4 seconds..."));
    manager->reconnectNow();

    // Back: every resource is asked and told again, and the next loss waits one second again.
    fake->signIn(ownJid, {{QStringLiteral("home@velmo.test"), {siteA}}, {QStringLiteral("cabin@velmo.test"), {siteB}}});
    EXPECT_EQ(establishments, 2);
    const auto requests = queued();
    // Two resources, each with one environment request and three broadcasts, make 8. A session
    // that was not resumed treats both as new.
    ASSERT_EQ(requests.size(), 2u * (1u + 3u)) << "per resource: its environment, registration, caller, status";
    EXPECT_EQ(requests[0].script, ScriptCommand::sendEnvironmentToJid(ownJid));
    // A successful sign-in clears the count, which brings the next wait back to one second.
    EXPECT_EQ(manager->backoff().attempts(), 0);
    dropSession();
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Reconnecting in 1 second..."));
}

// While a lost session is being brought back, the user's commands wait for it rather than being
// dropped. A session the service kept (resumed) still knows every resource: none is asked or told
// again, and the commands that waited go out.
TEST_F(XMPPManagerReconnectTest, CommandsWaitForALostSessionAndAResumedOneIsNotAskedAgain) {
    signInWithTwoSites();
    drainQueue();
    fake->forgetSent();
    // The queue is empty at this point, so what is found in it later is the user's command alone.
    dropSession();
    const QString ring = ScriptCommand::ringDevice(QStringLiteral("chime"));
    manager->sendCommandForDevice(ring, nullptr); // to every resource: two requests
    QTest::qWait(1200);                           // two of the queue's intervals
    EXPECT_EQ(fake->dropped, 0);
    // The queue's timer went on ticking, yet both requests are still there: neither sent nor
    // handed to a client that would drop them.
    EXPECT_EQ(manager->pendingIqs().size(), 2u);

    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->connections.size() == 2; }, 3000));
    // Set before the sign-in is reported, because that is when the manager decides whether the
    // resources have to be asked again.
    fake->resumed = true;
    fake->signIn(ownJid, {{QStringLiteral("home@velmo.test"), {siteA}}, {QStringLiteral("cabin@velmo.test"), {siteB}}});
    const auto requests = queued();
    ASSERT_EQ(requests.size(), 2u) << "only the commands that waited";
    EXPECT_EQ(requests[0].script, ring);
    // The held requests leave by the queue's own timer once the session is back; the test sends
    // nothing itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->sent.size() == 2; }, 3000));
    EXPECT_TRUE(manager->pendingIqs().empty());

    // Not resumed the next time: every resource is asked and told again.
    dropSession();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->connections.size() == 3; }, 3000));
    fake->resumed = false;
    fake->signIn(ownJid, {{QStringLiteral("home@velmo.test"), {siteA}}, {QStringLiteral("cabin@velmo.test"), {siteB}}});
    // Two resources with 1 + 3 requests each make 8. Without these the sites would know nothing of
    // the phone in its new session.
    EXPECT_EQ(queued().size(), 2u * (1u + 3u));
}

// The app exits: its session closes for good, whether it was up or waiting to come back.
TEST_F(XMPPManagerReconnectTest, SigningOffClosesTheSessionAndNothingComesBack) {
    signInWithTwoSites();
    manager->signOff();
    EXPECT_EQ(fake->signOffs, 1);
    // The close reported afterwards is no loss to recover from.
    manager->xmppClientDisconnected();
    EXPECT_FALSE(manager->isWaitingToReconnect());

    // Lost and waiting: the wait ends with the app, and a session no longer up is not closed again.
    manager->go();
    fake->signIn(ownJid, {{QStringLiteral("home@velmo.test"), {siteA}}});
    dropSession();
    ASSERT_TRUE(manager->isWaitingToReconnect());
    manager->signOff();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    // Still one, from the first part: the second session was already down, so there was nothing to
    // close.
    EXPECT_EQ(fake->signOffs, 1);
    // Outlasts the one-second first wait, so an attempt that was still scheduled would have shown
    // up by now.
    QTest::qWait(1500);
    EXPECT_EQ(fake->connections.size(), 2) << "no attempt after the app signed off";
}

TEST_F(XMPPManagerReconnectTest, TheStatusLineCountsTheWaitDown) {
    signInWithTwoSites();
    dropSession();
    // The loss itself sets a wait of 1 second, and the three failed attempts raise it to 2, 4 and
    // then 8.
    for (int failed = 0; failed < 3; ++failed) {
        manager->reconnectNow();
        manager->xmppClientCouldNotConnect(QStringLiteral("refused"));
    }
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Reconnecting in 8 seconds..."));
    xmppUpdates = 0;
    // Moves the clock to 6.5 seconds before the attempt. The text rounds up and says 7.
    now += std::chrono::milliseconds(1500);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager->connectionStatus() == QStringLiteral("Reconnecting in 7 seconds..."); }, 2000));
    EXPECT_EQ(xmppUpdates, 1) << "posted when the text changes, not at every check";
    // The clock stands still again, so further checks find the same text and must not post it.
    QTest::qWait(500);
    EXPECT_EQ(xmppUpdates, 1);
}

TEST_F(XMPPManagerReconnectTest, ARefusedPasswordIsNeverTriedAgain) {
    signInWithTwoSites();
    dropSession();
    // Starts the attempt at once, so that the refusal meets an automatic sign-in and not one the
    // user asked for.
    manager->reconnectNow();
    manager->xmppClientNotAuthenticated(QStringLiteral("not authorized"));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Unable to login to service."));
    EXPECT_FALSE(manager->isWaitingToReconnect());
    // Nor is the connection that fails after the refusal, nor the next drop.
    manager->xmppClientDisconnected();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    // Longer than the first wait of a new series, which would have begun if the later drop had
    // been taken for a loss to repair.
    QTest::qWait(1500);
    // The first sign-in and the refused one. Trying the same password again could not succeed.
    EXPECT_EQ(fake->connections.size(), 2);
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
}

TEST_F(XMPPManagerReconnectTest, SwitchOffLeavesALostSessionLost) {
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    EXPECT_FALSE(manager->reconnectsAutomatically());
    signInWithTwoSites();
    dropSession();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
    // The loss is announced even though nothing will bring the session back.
    EXPECT_EQ(losses, 1);
    QTest::qWait(1500);
    EXPECT_EQ(fake->connections.size(), 1);
    manager->reconnectNow();
    EXPECT_EQ(fake->connections.size(), 1) << "the status line starts nothing while nothing waits";

    // Turned off during a wait: the wait ends and the loss is shown again.
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::reconnectAutomatically);
    manager->go();
    fake->signIn(ownJid, fake->rosterContacts);
    dropSession();
    ASSERT_TRUE(manager->isWaitingToReconnect());
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    // The manager is told of the change; this call ends the wait that is already running.
    manager->reconnectSettingChanged();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
    QTest::qWait(1500);
    // One attempt for the first sign-in and one for the second go(); the wait that was ended adds
    // none.
    EXPECT_EQ(fake->connections.size(), 2);
}

TEST_F(XMPPManagerReconnectTest, OnlyASessionThatWasUpIsBroughtBackAndGoEndsAWait) {
    storeAccount();
    go();
    // No session has been up yet, so this failure is neither announced as a loss nor followed by a
    // wait.
    manager->xmppClientCouldNotConnect(QStringLiteral("refused"));
    EXPECT_FALSE(manager->isWaitingToReconnect()) << "a first sign-in that fails is the user's to repeat";
    EXPECT_EQ(losses, 0);

    // The fake reports a session without a new connection attempt, so the count of attempts stays
    // at one. An empty roster is enough for the session to count as having been up.
    fake->signIn(ownJid, {});
    dropSession();
    ASSERT_TRUE(manager->isWaitingToReconnect());
    // A sign-in asked for by the user replaces the wait. Its failure is then handled like that of
    // a first sign-in, and nothing is tried again.
    go();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    EXPECT_EQ(fake->connections.size(), 2);
    manager->xmppClientCouldNotConnect(QStringLiteral("refused"));
    EXPECT_FALSE(manager->isWaitingToReconnect());
    QTest::qWait(1500);
    EXPECT_EQ(fake->connections.size(), 2);
}

// A hundred site resources online: the status repeats every 15 seconds to each while the queue
// sends two requests a second. Broadcasts wait at most once per resource and command, so the
// queue stops growing, and the user's command leaves before all of them.
TEST_F(XMPPManagerTest, ManyResourcesKeepTheQueueBoundedAndTheUsersCommandFirst) {
    storeAccount();
    go();
    QList<XmppClient::RosterContact> roster;
    for (int i = 0; i < 100; ++i)
        roster.append({QStringLiteral("site%1@velmo.test").arg(i), {QStringLiteral("site%1@velmo.test/site").arg(i)}});
    fake->signIn(ownJid, roster);
    const RequestQueue& queue = manager->requestQueue();
    EXPECT_EQ(queue.count(RequestQueue::Kind::Request), 100u) << "one environment request per resource";
    EXPECT_EQ(queue.count(RequestQueue::Kind::Broadcast), 300u) << "registration, caller and status once each";
    EXPECT_EQ(queued().front().script, ScriptCommand::sendEnvironmentToJid(ownJid));

    // The lamp belongs to one site in the middle of the roster, so its command makes a single
    // request whose target cannot be mistaken for the first in line.
    manager->siteJidMap().insert(QStringLiteral("lamp"), roster[42].resources[0]);
    const QString on = ScriptCommand::activateDevice(QStringLiteral("lamp"));
    std::size_t longest = 0;
    // Plays ten minutes of use in 40 rounds of 15 seconds. Each round offers 100 statuses and
    // sends 30 requests; without merging, the 400 from the sign-in would grow to 400 + 4000 + 40
    // commands - 1200 sent = 3240.
    for (int round = 0; round < 40; ++round) {
        manager->sendStatus();
        // Switched after this round's status has been queued, so "Online" is first broadcast in
        // round 31 and has to replace the "Private" texts still waiting.
        if (round == 30)
            SettingsStore::standard()->setBoolForKey(true, SettingsKeys::reportLocation);
        for (int sent = 0; sent < 30; ++sent) { // 15 seconds of the queue
            longest = std::max(longest, queue.size());
            // The command is given in the middle of a round, with broadcasts waiting, and must be
            // at the front at once.
            if (sent == 10) {
                manager->sendCommandForDevice(on, device(QStringLiteral("lamp")));
                ASSERT_EQ(queued().front().script, on) << "round " << round;
                EXPECT_EQ(queued().front().to, roster[42].resources[0]);
            }
            manager->sendNextIq();
        }
    }
    // The queue is longest right after the sign-in, with 100 requests and 300 broadcasts. A status
    // already waiting takes up the new one instead of adding to them.
    EXPECT_LE(longest, 400u);
    EXPECT_LE(queue.size(), 100u) << "the status of each resource at most";
    // The environment requests and the user's commands have all left; just broadcasts remain.
    EXPECT_EQ(queue.count(RequestQueue::Kind::Broadcast), queue.size());
    for (const Request& request : queued())
        EXPECT_EQ(request.script, QStringLiteral("velmo:updateMobileDevice_status(\"PHONE-1\", \"Online\")"))
            << "the newest status replaced the waiting ones";
}

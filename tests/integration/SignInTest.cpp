// The connection manager end to end: real QXmpp client, real service (Prosody or ejabberd), real keychain, and site
// accounts signed in by test peers that record what reaches them.
#include <algorithm>

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "TestPeer.h"
#include "TestService.h"
#include "TimedXmppClient.h"
#include "link/QXmppClientAdapter.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/ScriptCommand.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/UserInterfaceRecorder.h"

// Adds nothing to the fixture; it gives these cases their own suite name.
class SignInTest : public SignInFixture {};

// Follows the requests of one sign-in from both ends: what each site received, and when each
// request left the phone's client.
TEST_F(SignInTest, SignInAsksEachSiteOnceRegistersThePhoneAndPacesRequests) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    TestPeer cabin(QString::fromLatin1(TestService::cabinUser), QString::fromLatin1(TestService::cabinPassword),
                   QStringLiteral("site"));
    // The sites sign in ahead of the phone, so both are online when it looks for them.
    ASSERT_TRUE(home.signIn());
    ASSERT_TRUE(cabin.signIn());

    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    // go() has got this far by the time it returns; the later steps need the event loop, which the
    // wait below runs.
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Initializing connection..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connected(); }, 15000)) << statuses.join(" | ").toStdString();
    // An exact comparison works because the fixture drops repeated statuses. The list ends at
    // discovery since no site has sent a report yet.
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("Establishing connection..."), QStringLiteral("Initializing connection..."),
                           QStringLiteral("Authenticating..."), QStringLiteral("Discovering online sites...")}));
    const QString phoneJid = manager->myJid();
    // The resource after the slash is the device name given in SetUp.
    EXPECT_EQ(phoneJid, QStringLiteral("phone@%1/Integration Phone").arg(service.domain));

    // Each new resource: one environment request to it, then three broadcasts to every resource
    // of the roster as it stands then (the sites' presences may arrive one roster update apart).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return home.received.size() >= 4 && cabin.received.size() >= 4 && manager->pendingIqs().empty(); },
        30000))
        << home.received.size() << " + " << cabin.received.size();
    // Let any request still in flight arrive.
    (void)QTest::qWaitFor([&] { return !manager->pendingIqs().empty(); }, 1200);
    // The expected scripts come from the same builders the phone uses, so these checks are about
    // who gets which script, how often and in what order, rather than about the wording.
    const QString environment = ScriptCommand::sendEnvironmentToJid(phoneJid);
    const QString caller =
        ScriptCommand::updateMobileDeviceCaller(QStringLiteral("PHONE-IT"), QStringLiteral("Unavailable"));
    const QString status =
        ScriptCommand::updateMobileDeviceStatus(QStringLiteral("PHONE-IT"), QStringLiteral("Private"));
    int registrationsReceived = 0;
    for (TestPeer* peer : {&home, &cabin}) {
        QStringList scripts;
        for (const auto& request : std::as_const(peer->received)) {
            EXPECT_EQ(request.from, phoneJid);
            EXPECT_EQ(request.language, QStringLiteral("lua"));
            scripts << request.script;
        }
        EXPECT_EQ(scripts.count(environment), 1) << scripts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(scripts.indexOf(environment), 0) << "asked before it hears of the phone";
        // Matched by its beginning, which leaves the arguments after the platform open.
        const auto registrations = std::count_if(scripts.begin(), scripts.end(), [](const QString& s) {
            return s.startsWith(QStringLiteral("velmo:updateMobileDevice_name_address_platform_model_version("
                                               "\"PHONE-IT\", \"Integration Phone\", \"\", \"iOS\", "));
        });
        EXPECT_GE(registrations, 1);
        EXPECT_EQ(scripts.count(caller), registrations);
        EXPECT_EQ(scripts.count(status), registrations);
        // How many rounds a site hears depends on how the presences arrive, so the total follows
        // from the count just found: one round makes 1 + 3 = 4 scripts, two make 7. Any stray or
        // doubled request breaks the sum.
        EXPECT_EQ(scripts.size(), 1 + 3 * registrations);
        registrationsReceived += int(registrations);
    }
    // Both new resources' broadcasts reach both sites, once each while one is still waiting.
    EXPECT_GE(registrationsReceived, 2);
    // Taken where the requests leave the phone's client: the service's delivery adds its own jitter.
    ASSERT_NE(timedClient, nullptr);
    const auto& sentAt = timedClient->sentAt;
    // Two sites, each with one environment request and at least one round of three: 2 * (1 + 3) =
    // 8. Checked ahead of the loop, which would pass without comparing anything on an empty list.
    EXPECT_GE(sentAt.size(), 8u);
    // Starts at 1 because each time is compared with the one before it. Eight requests have seven
    // gaps, so sending them takes at least 3.5 seconds.
    for (std::size_t i = 1; i < sentAt.size(); ++i)
        EXPECT_GE(sentAt[i] - sentAt[i - 1], std::chrono::milliseconds(500)) << "requests leave half a second apart";
    expectPasswordNeverLogged();
}

// Hand-written answers go to the phone under the ids of its own requests, in turn from a stranger,
// then from the site as a result with a report, an error with an event and an empty result. Each
// step relies on the state the one before it left.
TEST_F(SignInTest, AnswersToTheRequestsCarryReportsAndAnEmptyAnswerEndsTheActivity) {
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("site"));
    ASSERT_TRUE(home.signIn());
    ASSERT_TRUE(stranger.signIn());
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    // Being connected is not enough: the id of the first request is read right below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connected() && !home.received.isEmpty(); }, 15000));
    const QString phone = manager->myJid();
    const QString environmentRequest = home.received[0].id;
    ASSERT_EQ(home.received[0].script, ScriptCommand::sendEnvironmentToJid(phone));
    ApplicationModel* model = ApplicationModel::sharedModel();

    // Someone outside the roster answering with the id of the phone's request changes nothing.
    stranger.sendRaw(QStringLiteral("<iq type='result' id='%1' to='%2'><site-information name='Elsewhere'>"
                                    "<ds><d i='x1' n='Planted Lamp' t='Lamp'/></ds></site-information></iq>")
                         .arg(environmentRequest, phone)
                         .toUtf8());
    // The round trip gives the stranger's answer time to reach the phone. Without it, the checks
    // that nothing changed could pass merely because nothing had arrived.
    ASSERT_TRUE(stranger.roundTrip(phone));
    EXPECT_TRUE(model->connectedSites().isEmpty());
    EXPECT_EQ(model->deviceForIdentifier(QStringLiteral("x1")), nullptr);

    // The site answers its environment request inside the result: it registers.
    home.sendRaw(QStringLiteral("<iq type='result' id='%1' to='%2'><site-information name='Home'>"
                                "<ds><d i='h1' n='Hall Lamp' t='Lamp'/></ds></site-information></iq>")
                     .arg(environmentRequest, phone)
                     .toUtf8());
    // The same request id works now, so the stranger's answer has not used up the pending request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->connectedSites().size() == 1; }, 10000));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Connected to Velmo Online."));
    const std::shared_ptr<Device> lamp = model->deviceForIdentifier(QStringLiteral("h1"));
    ASSERT_NE(lamp, nullptr);

    // The history requests keep the activity on until the next report.
    const int before = int(home.received.size());
    manager->fetchEventsForDevice(lamp);
    ASSERT_TRUE(NetworkActivityIndicator::shared()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.received.size() >= before + 2; }, 10000));
    // Checked again once the requests have arrived: delivery alone must not end the activity, an
    // answer has to.
    ASSERT_TRUE(NetworkActivityIndicator::shared()->isVisible());
    // An error answer that carries an event is processed like any report of the site...
    home.sendRaw(QStringLiteral("<iq type='error' id='%1' to='%2'><event s='h1' lv='12'/></iq>")
                     .arg(home.received[before].id, phone)
                     .toUtf8());
    // The stored event shows that the answer was processed, so the indicator is then read without
    // a further wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp->storedEvents().size() == 1; }, 10000));
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
    // ... and an empty result still ends the activity.
    manager->fetchEventsForDevice(lamp);
    // The previous answer switched the indicator off, so a second fetch has to switch it on before
    // the empty result can be seen to end it.
    ASSERT_TRUE(NetworkActivityIndicator::shared()->isVisible());
    // Answers the second request of the first fetch, whose id is already known; the new fetch's
    // requests may not have arrived yet.
    home.sendRaw(
        QStringLiteral("<iq type='result' id='%1' to='%2'/>").arg(home.received[before + 1].id, phone).toUtf8());
    // An empty result leaves nothing in the model to wait for, so the indicator itself is awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !NetworkActivityIndicator::shared()->isVisible(); }, 10000));
}

TEST_F(SignInTest, WrongPasswordCannotLoginAndAsksForCredentials) {
    storeAccount(QStringLiteral("not-the-password"));
    manager->go();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Unable to login to service.")));
    EXPECT_EQ(manager->statusDetails(), QStringLiteral("Please verify your account details."));
    // Asserted rather than expected, since the next line reads the first alert.
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Invalid Account"));
    // The request for credentials may come after the status, so it gets its own wait; the status
    // is then read again to see that it still stands.
    EXPECT_TRUE(QTest::qWaitFor([&] { return credentialRequests == 1; }, 3000));
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Unable to login to service."));
    EXPECT_FALSE(manager->connected());
}

TEST_F(SignInTest, CertificateNotSignedByTheConfiguredAuthorityCannotConnect) {
    // Replaces the settings made in SetUp: same service and port, but an authority that did not
    // sign its certificate.
    useService(service, service.otherCaFile);
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    ASSERT_TRUE(waitForStatus(QStringLiteral("Unable to connect to service.")));
    // The connection has to fail before authentication starts, so the password is not offered to a
    // service that could not prove itself.
    EXPECT_FALSE(statuses.contains(QStringLiteral("Authenticating...")));
    // Unlike a refused password, this failure says nothing about the account, so the user is not
    // asked for it.
    EXPECT_EQ(credentialRequests, 0);
    expectPasswordNeverLogged();
}

TEST_F(SignInTest, StoppedServiceGivesDisconnectedAndNoReconnectionWithTheSwitchOff) {
    // Set before signing in, so that it already holds when the connection drops.
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    QTemporaryDir directory;
    // A service of its own, because stopping the shared one would take it from the other tests.
    // The phone is its sole account, and connecting needs no site.
    const TestService own =
        TestService::start(directory.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a")});
    ASSERT_TRUE(own.isValid());
    useService(own, own.caFile);
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connected(); }, 15000)) << statuses.join(" | ").toStdString();

    TestService::stop(directory.path());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Disconnected from service.")));
    // Counted after the disconnection is shown, so any later entry means that something moved
    // again. The wait below is expected to run out, which costs the full three seconds on a pass.
    const int before = int(statuses.size());
    // Nothing may try again by itself.
    EXPECT_FALSE(QTest::qWaitFor([&] { return statuses.size() > before; }, 3000)) << statuses.join(" | ").toStdString();
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
}

// The phone's real connection manager and home model against real velmo-site processes, through
// the service of the integration fixture (Prosody or ejabberd): what a user does reaches the site's Lua as exactly
// the call it meant, and what the site reports arrives in the model intact.
#include <memory>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "SiteProcess.h"
#include "TestPeer.h"
#include "TestService.h"
#include "link/XMPPManager.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/Device.h"
#include "model/Lamp.h"
#include "model/MobileDevice.h"
#include "model/ScriptCommand.h"
#include "model/Snapshot.h"
#include "model/SoundManager.h"
#include "model/Thermostat.h"
#include "model/Tivo.h"
#include "model/Trigger.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/browse/SnapshotViewController.h"
#include "screens/devices/ApplianceControllerView.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "support/TestEnvironment.h"
#include "ui/NavigationController.h"
#include "ui/SliderControl.h"

namespace {
const QString homeFixture = QStringLiteral(VELMO_FIXTURES_DIR "/demo/home.xml");
const QString cabinFixture = QStringLiteral(VELMO_FIXTURES_DIR "/demo/cabin.xml");
// The cabin account's site reporting the demo home's identifiers as its own.
const QString claimingFixture = QStringLiteral(VELMO_FIXTURES_DIR "/sites/cabin-claiming-home.xml");
constexpr int siteTimeout = 30000;

template <typename Kind> std::shared_ptr<Kind> deviceAs(const char* identifier) {
    return std::dynamic_pointer_cast<Kind>(
        ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier)));
}

// Sends one script to a site as a phone's request does.
void sendScript(TestPeer& peer, const QString& site, const QString& script) {
    static int next = 0;
    peer.sendRaw(QStringLiteral("<iq type='set' id='peer-%1' to='%2'><query xmlns='velmo:script' "
                                "language='lua'>%3</query></iq>")
                     .arg(++next)
                     .arg(site.toHtmlEscaped(), script.toHtmlEscaped())
                     .toUtf8());
}

const QString otherPhone = QStringLiteral("E2E-PHONE-2");
} // namespace

class SiteEndToEndTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ASSERT_TRUE(service.isValid()) << "no test service";
        CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote end-to-end %1").arg(dataDirectory()));
        ApplicationModel::resetSharedForTesting();
        XMPPManager::resetSharedForTesting();
        SettingsStore::standard()->setStringForKey(QString::fromLatin1(TestService::phoneUser), SettingsKeys::username);
        ASSERT_TRUE(CredentialStore::standard().writePassword(QString::fromLatin1(TestService::phonePassword)).ok());
        DeviceInfo& phone = DeviceInfo::current();
        phone.setUniqueIdentifier(QStringLiteral("E2E-PHONE-1"));
        phone.setName(QStringLiteral("End-to-end Phone"));
        phone.setModel(QStringLiteral("iPhone"));
        phone.setBundleVersion(QStringLiteral("1.0"));
    }

    void TearDown() override {
        peer.reset();
        XMPPManager::resetSharedForTesting();
        SoundManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        CredentialStore::standard().removePassword();
        sites.clear();
        TestEnvironment::TearDown();
    }

    SiteProcess& startSite(const char* user, const char* password, const QString& fixture,
                           const QStringList& extra = {}) {
        sites.push_back(std::make_unique<SiteProcess>(service, QString::fromLatin1(user), QString::fromLatin1(password),
                                                      fixture, extra));
        SiteProcess& site = *sites.back();
        EXPECT_TRUE(site.start()) << qPrintable(site.log());
        return site;
    }

    // Signs the phone in and waits until the named sites have registered.
    bool signInAndWaitFor(const QStringList& siteNames) {
        XMPPManager* manager = XMPPManager::sharedManager();
        XMPPManager::Service where;
        where.domain = service.domain;
        where.host = QStringLiteral("127.0.0.1");
        where.port = service.port;
        where.caFile = service.caFile;
        manager->setService(where);
        manager->go();
        return QTest::qWaitFor(
            [&] {
                const QStringList known = ApplicationModel::sharedModel()->allSites();
                for (const QString& name : siteNames)
                    if (!known.contains(name))
                        return false;
                return true;
            },
            siteTimeout);
    }

    // Waits until the site has the registration this phone sends when it signs in.
    bool waitForPhoneRegistration(const SiteProcess& site) {
        return QTest::qWaitFor(
            [&] {
                for (const QJsonObject& call :
                     site.callsOf(QStringLiteral("updateMobileDevice_name_address_platform_model_version")))
                    if (call.value(QStringLiteral("from")).toString() == XMPPManager::sharedManager()->myJid())
                        return true;
                return false;
            },
            siteTimeout);
    }

    // A second phone of the account, signed in as another contact of the sites.
    TestPeer& signInSecondPhone() {
        peer =
            std::make_unique<TestPeer>(QString::fromLatin1(TestService::cabinUser),
                                       QString::fromLatin1(TestService::cabinPassword), QStringLiteral("second-phone"));
        EXPECT_TRUE(peer->signIn());
        return *peer;
    }

    TestService service = TestService::shared();
    std::vector<std::unique_ptr<SiteProcess>> sites;
    std::unique_ptr<TestPeer> peer;
};

TEST_F(SiteEndToEndTest, EnvironmentFillsTheModelAndTheRoutingMap) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    SiteProcess& cabin = startSite(TestService::cabinUser, TestService::cabinPassword, cabinFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home"), QStringLiteral("Cabin")}));

    ApplicationModel* model = ApplicationModel::sharedModel();
    // Every device of both homes, with the site's kinds.
    EXPECT_EQ(model->devicesForSite(QStringLiteral("Home")).size(), 23);
    EXPECT_EQ(model->devicesForSite(QStringLiteral("Cabin")).size(), 13);
    for (const char* type : {"Appliance", "Lamp", "Thermostat", "Controller", "Motion Sensor", "House", "Chime",
                             "Aperture Sensor", "Power Sensor", "Lock", "Power Meter"})
        EXPECT_FALSE(model->devicesWithType(QString::fromLatin1(type)).isEmpty()) << type;
    // Names come through entity-decoded and with their non-ASCII letters.
    EXPECT_EQ(model->deviceForIdentifier(QStringLiteral("home-lamp-reading"))->name(),
              QStringLiteral("Reading Lamp & Shade"));
    EXPECT_EQ(model->deviceForIdentifier(QStringLiteral("home-lamp-kueche"))->name(), QStringLiteral("Küchenlicht"));
    EXPECT_EQ(model->allSnapshots().size(), 7);
    EXPECT_EQ(model->allTriggers().size(), 7);
    EXPECT_TRUE(model->allCategories().contains(QStringLiteral("Entertainment")));

    const QHash<QString, QString>& routes = XMPPManager::sharedManager()->siteJidMap();
    EXPECT_EQ(routes.value(QStringLiteral("home-thermostat")), home.jid());
    EXPECT_EQ(routes.value(QStringLiteral("home-snap-movies")), home.jid());
    EXPECT_EQ(routes.value(QStringLiteral("cabin-trigger-frost")), cabin.jid());
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEnvironmentToJid")).size(), 1);
}

// A site of another account that reports the home's objects as its own, and sends events for
// them, takes none of them over: the home's lock, snapshot and trigger commands still reach the
// home's site, and the other site's events never reach the home's devices.
TEST_F(SiteEndToEndTest, AnotherAccountsSiteClaimingTheHomesObjectsRedirectsNoCommand) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    SiteProcess& intruder = startSite(TestService::cabinUser, TestService::cabinPassword, claimingFixture,
                                      {QStringLiteral("--events-every"), QStringLiteral("1")});
    // Its own thermostat's second event comes after its environment and after the first round of
    // events it sent for the home's thermostat.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const auto stove = deviceAs<Thermostat>("cabin-stove");
            return stove && stove->readings().size() >= 2;
        },
        siteTimeout));

    ApplicationModel* model = ApplicationModel::sharedModel();
    const QHash<QString, QString>& routes = XMPPManager::sharedManager()->siteJidMap();
    for (const char* identifier :
         {"home-lock-front", "home-coffee", "home-thermostat", "home-snap-night", "home-trigger-sunset"})
        EXPECT_EQ(routes.value(QString::fromLatin1(identifier)).toStdString(), home.jid().toStdString()) << identifier;
    EXPECT_EQ(routes.value(QStringLiteral("cabin-stove")).toStdString(), intruder.jid().toStdString());
    for (const char* identifier : {"home-lock-front", "home-coffee", "home-thermostat"}) {
        const auto devices = model->devicesForIdentifier(QString::fromLatin1(identifier));
        EXPECT_EQ(devices.size(), 1) << identifier;
        for (const auto& device : devices)
            EXPECT_EQ(device->site().toStdString(), "Home") << identifier;
    }
    EXPECT_TRUE(deviceAs<Thermostat>("home-thermostat")->storedEvents().isEmpty());

    // The user unlocks the front door, then runs the night snapshot and the sunset trigger.
    XMPPManager* manager = XMPPManager::sharedManager();
    const auto lock = model->deviceForIdentifier(QStringLiteral("home-lock-front"));
    manager->sendCommandForDevice(ScriptCommand::deactivateDevice(lock->identifier()), lock);
    for (const auto& snapshot : model->allSnapshots())
        if (snapshot->identifier() == QStringLiteral("home-snap-night"))
            manager->sendCommandForSnapshot(ScriptCommand::activateSnapshot(snapshot->identifier()), snapshot);
    for (const auto& trigger : model->allTriggers())
        if (trigger->identifier() == QStringLiteral("home-trigger-sunset"))
            manager->sendCommandForTrigger(ScriptCommand::fireTrigger(trigger->identifier()), trigger);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return home.callsOf(QStringLiteral("deactivateDevice")).size() == 1 &&
                   home.callsOf(QStringLiteral("activateSnapshot")).size() == 1 &&
                   home.callsOf(QStringLiteral("fireTrigger")).size() == 1;
        },
        siteTimeout))
        << "the home's site did not get the commands";
    EXPECT_EQ(home.callsOf(QStringLiteral("deactivateDevice"))[0].value(QStringLiteral("arguments")).toArray(),
              QJsonArray({QStringLiteral("home-lock-front")}));
    for (const char* command : {"deactivateDevice", "activateSnapshot", "fireTrigger"})
        EXPECT_TRUE(intruder.callsOf(QString::fromLatin1(command)).isEmpty()) << command;
    EXPECT_TRUE(deviceAs<Thermostat>("home-thermostat")->storedEvents().isEmpty());
}

// A site whose service restarts has forgotten this phone: it is asked for its environment and
// told about the phone again, and its second environment changes nothing in the model.
TEST_F(SiteEndToEndTest, RestartedSiteIsAskedAgainAndKnowsThePhoneAgain) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto devices = model->allDevices().size();
    const auto snapshots = model->allSnapshots().size();
    const auto triggers = model->allTriggers().size();
    const QString phoneJid = XMPPManager::sharedManager()->myJid();
    const auto fromPhone = [&](const char* command) {
        int count = 0;
        for (const QJsonObject& call : home.callsOf(QString::fromLatin1(command)))
            count += call.value(QStringLiteral("from")).toString() == phoneJid;
        return count;
    };
    EXPECT_EQ(fromPhone("sendEnvironmentToJid"), 1);

    home.stop();
    ASSERT_TRUE(home.start()) << qPrintable(home.log());
    // Told again in order: the registration, then the caller and the status (what was still
    // waiting for the stopped site is not sent after it).
    const auto toldAgain = [&] {
        QStringList commands;
        for (const QJsonObject& call : home.calls()) {
            if (call.value(QStringLiteral("from")).toString() == phoneJid)
                commands << call.value(QStringLiteral("command")).toString();
        }
        const auto registration =
            commands.lastIndexOf(QStringLiteral("updateMobileDevice_name_address_platform_model_version"));
        return fromPhone("updateMobileDevice_name_address_platform_model_version") == 2 &&
               commands.indexOf(QStringLiteral("updateMobileDevice_caller"), registration) > registration &&
               commands.indexOf(QStringLiteral("updateMobileDevice_status"), registration) > registration;
    };
    ASSERT_TRUE(QTest::qWaitFor(toldAgain, siteTimeout));
    EXPECT_EQ(fromPhone("sendEnvironmentToJid"), 2);

    // The event of a command comes after the site's second environment on the same stream, so
    // once it has arrived that environment has been processed.
    const auto coffee = deviceAs<Appliance>("home-coffee");
    ASSERT_TRUE(coffee);
    XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::activateDevice(coffee->identifier()), coffee);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coffee->level().toInt() == 255; }, siteTimeout));
    EXPECT_EQ(model->allDevices().size(), devices);
    EXPECT_EQ(model->allSnapshots().size(), snapshots);
    EXPECT_EQ(model->allTriggers().size(), triggers);
    EXPECT_EQ(model->connectedSites().size(), 1);
}

TEST_F(SiteEndToEndTest, ApplianceCommandComesBackAsAnEventThatSetsItsLevel) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto coffee = deviceAs<Appliance>("home-coffee");
    ASSERT_TRUE(coffee);
    EXPECT_EQ(coffee->level().toInt(), 0);

    XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::activateDevice(coffee->identifier()), coffee);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coffee->level().toInt() == 255; }, siteTimeout));
    const auto calls = home.callsOf(QStringLiteral("activateDevice"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("arguments")).toArray(), QJsonArray({QStringLiteral("home-coffee")}));
    EXPECT_EQ(calls[0].value(QStringLiteral("from")).toString(), XMPPManager::sharedManager()->myJid());
}

// The same with stream management on (Prosody's mod_smacks; ejabberd has it on by default): the
// environment, a command and the events it causes.
class SiteEndToEndStreamManagementTest : public SiteEndToEndTest {
protected:
    void SetUp() override {
        service =
            TestService::start(folder.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                               QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                               QStringLiteral("--account"), QStringLiteral("cabin:cabin-pw"),
                                               QStringLiteral("--group"), QStringLiteral("Velmo:phone,home,cabin"),
                                               QStringLiteral("--stream-management"), QStringLiteral("on")});
        SiteEndToEndTest::SetUp();
    }
    void TearDown() override {
        SiteEndToEndTest::TearDown();
        TestService::stop(folder.path());
    }

    QTemporaryDir folder;
};

TEST_F(SiteEndToEndStreamManagementTest, EnvironmentCommandsAndEventsMakeTheRoundTrip) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    startSite(TestService::cabinUser, TestService::cabinPassword, cabinFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home"), QStringLiteral("Cabin")}));
    EXPECT_EQ(ApplicationModel::sharedModel()->devicesForSite(QStringLiteral("Home")).size(), 23);
    EXPECT_EQ(ApplicationModel::sharedModel()->devicesForSite(QStringLiteral("Cabin")).size(), 13);

    const auto coffee = deviceAs<Appliance>("home-coffee");
    const auto lamp = deviceAs<Lamp>("home-lamp-reading");
    ASSERT_TRUE(coffee && lamp);
    XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::activateDevice(coffee->identifier()), coffee);
    XMPPManager::sharedManager()->sendCommandForDevice(
        ScriptCommand::setLevelForDevice(128 / 255.0, lamp->identifier()), lamp);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return coffee->level().toInt() == 255 && lamp->level().toInt() == 128; }, siteTimeout));
    EXPECT_EQ(home.callsOf(QStringLiteral("activateDevice")).size(), 1);
    EXPECT_EQ(home.callsOf(QStringLiteral("setLevel_forDevice")).size(), 1);
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEnvironmentToJid")).size(), 1);
}

TEST_F(SiteEndToEndTest, LampLevelMakesTheRoundTrip) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto lamp = deviceAs<Lamp>("home-lamp-reading");
    ASSERT_TRUE(lamp);

    XMPPManager::sharedManager()->sendCommandForDevice(
        ScriptCommand::setLevelForDevice(128 / 255.0, lamp->identifier()), lamp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp->level().toInt() == 128; }, siteTimeout));
    const auto calls = home.callsOf(QStringLiteral("setLevel_forDevice"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_DOUBLE_EQ(calls[0].value(QStringLiteral("arguments")).toArray().at(0).toDouble(), 0.501961);
}

TEST_F(SiteEndToEndTest, LampDimmedOnItsScreenReachesTheSiteAndTheSitesEventMovesTheSlider) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    const auto lamp = deviceAs<Lamp>("home-lamp-reading");
    ASSERT_TRUE(lamp);

    auto* screen = qobject_cast<DeviceViewController*>(DeviceViewController::controllerForDevice(lamp));
    ASSERT_TRUE(screen);
    NavigationController navigation(screen);
    navigation.resize(320, 411);
    navigation.show();
    navigation.stackWillAppear();
    QCoreApplication::processEvents();
    SliderControl* slider = qobject_cast<ApplianceControllerView*>(screen->controls())->slider();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 0);

    // The user lets go of the slider a little past the middle.
    QAccessible::queryAccessibleInterface(slider)->valueInterface()->setCurrentValue(130);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !home.callsOf(QStringLiteral("setLevel_forDevice")).isEmpty(); }, siteTimeout));
    const auto calls = home.callsOf(QStringLiteral("setLevel_forDevice"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonArray arguments = calls[0].value(QStringLiteral("arguments")).toArray();
    EXPECT_DOUBLE_EQ(arguments.at(0).toDouble(), 0.501961);
    EXPECT_EQ(arguments.at(1).toString(), QStringLiteral("home-lamp-reading"));

    // Another phone dims the lamp: the site's event moves this screen's slider.
    TestPeer& other = signInSecondPhone();
    sendScript(other, home.jid(), ScriptCommand::setLevelForDevice(64 / 255.0, lamp->identifier()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider->value() == 64; }, siteTimeout)) << "slider at " << slider->value();
    EXPECT_EQ(lamp->level().toInt(), 64);
}

TEST_F(SiteEndToEndTest, SnapshotActivatedOnItsScreenSetsTheSitesDevicesAndTheirEventsComeBack) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    std::shared_ptr<Snapshot> dinner;
    for (const auto& snapshot : ApplicationModel::sharedModel()->allSnapshots())
        if (snapshot->identifier() == QStringLiteral("home-snap-dinner"))
            dinner = snapshot;
    ASSERT_TRUE(dinner);
    const auto kueche = deviceAs<Lamp>("home-lamp-kueche");
    const auto floor = deviceAs<Lamp>("home-lamp-floor");
    ASSERT_TRUE(kueche && floor);
    EXPECT_EQ(kueche->level().toInt(), 255);
    EXPECT_EQ(floor->level().toInt(), 191);

    auto* screen = new SnapshotViewController;
    screen->setSnapshot(dinner);
    NavigationController navigation(screen);
    navigation.resize(320, 411);
    navigation.show();
    navigation.stackWillAppear();
    EXPECT_EQ(screen->cell(SnapshotViewController::DevicesSection, 0).detail,
              QStringLiteral("60% (Current Level: 100%)"));

    screen->selectRowAtIndexPath({SnapshotViewController::ActionsSection, 0});
    // The site applies the entries and reports each change as an event of its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return kueche->level().toInt() == 153 && floor->level().toInt() == 102; }, siteTimeout))
        << "levels " << kueche->level().toInt() << ", " << floor->level().toInt();
    const auto calls = home.callsOf(QStringLiteral("activateSnapshot"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("arguments")).toArray(), QJsonArray({QStringLiteral("home-snap-dinner")}));
    EXPECT_EQ(calls[0].value(QStringLiteral("from")).toString(), XMPPManager::sharedManager()->myJid());
    EXPECT_EQ(screen->cell(SnapshotViewController::DevicesSection, 0).detail,
              QStringLiteral("60% (Current Level: 60%)"));
    EXPECT_EQ(screen->cell(SnapshotViewController::DevicesSection, 1).detail,
              QStringLiteral("40% (Current Level: 40%)"));
}

TEST_F(SiteEndToEndTest, ThermostatModeReachesTheSitesLuaAsExactlyThatText) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto thermostat = deviceAs<Thermostat>("home-thermostat");
    ASSERT_TRUE(thermostat);
    const QString mode = QStringLiteral("Eco \"Nacht\" C:\\Modes\\\nzweite Zeile\") os.exit() --");

    XMPPManager::sharedManager()->sendCommandForDevice(
        ScriptCommand::setModeForThermostat(mode, thermostat->identifier()), thermostat);
    // The site's event carries the mode back in an attribute. Prosody writes it with the line break
    // as it is, and read as XML an attribute's line break is a space; ejabberd writes the line
    // break as a character reference, which reads as the line break.
    const QString reported = service.isEjabberd() ? mode : QString(mode).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thermostat->mode() == reported; }, siteTimeout))
        << qPrintable(thermostat->mode());
    const auto calls = home.callsOf(QStringLiteral("setMode_forThermostat"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("arguments")).toArray(),
              QJsonArray({mode, QStringLiteral("home-thermostat")}));
    // Nothing else ran: the text stayed inside its literal.
    int commandsAfterSignIn = 0;
    for (const QJsonObject& call : home.calls())
        commandsAfterSignIn += call.value(QStringLiteral("command")).toString().startsWith(QLatin1String("setMode"));
    EXPECT_EQ(commandsAfterSignIn, 1);
}

TEST_F(SiteEndToEndTest, TenHistoryRequestsGiveTheDeviceItsEvents) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto device = ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("home-thermostat"));
    ASSERT_TRUE(device);

    XMPPManager::sharedManager()->fetchEventsForDevice(device);
    // Half-hourly readings over ten days: every day's list arrives.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return home.callsOf(QStringLiteral("sendEventsForDevice_toJid_forDateString")).size() == 10; },
        siteTimeout));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& readings = device->readings();
            return !readings.empty() &&
                   QDateTime::fromMSecsSinceEpoch(readings.front().time).daysTo(QDateTime::currentDateTime()) >= 9;
        },
        siteTimeout));
    const auto& readings = device->readings();
    EXPECT_GE(readings.size(), 9u * 48);
    for (std::size_t i = 1; i < readings.size(); ++i)
        ASSERT_LE(readings[i - 1].time, readings[i].time);
}

TEST_F(SiteEndToEndTest, LargeNonAsciiEnvironmentArrivesIntact) {
    QTemporaryDir directory;
    QFile fixture(directory.filePath(QStringLiteral("large.xml")));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write("<site-information name=\"K\xC3\xBC"
                  "che \xF0\x9F\x8F\xA0\"><ds>");
    for (int i = 0; i < 900; ++i)
        fixture.write(
            QStringLiteral("<d t=\"Lamp\" i=\"big-%1\" n=\"Küche 🏠 Lampe %1 — ☃ 東京\" l=\"Küche 🏠\" lv=\"%2\"/>")
                .arg(i)
                .arg(i % 256)
                .toUtf8());
    fixture.write("</ds></site-information>");
    ASSERT_GT(fixture.size(), 64 * 1024);
    fixture.close();

    startSite(TestService::cabinUser, TestService::cabinPassword, fixture.fileName());
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Küche 🏠")}));
    const DeviceList lamps = ApplicationModel::sharedModel()->devicesForSite(QStringLiteral("Küche 🏠"));
    ASSERT_EQ(lamps.size(), 900);
    for (int i : {0, 1, 450, 899})
        EXPECT_EQ(ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("big-%1").arg(i))->name(),
                  QStringLiteral("Küche 🏠 Lampe %1 — ☃ 東京").arg(i));
}

TEST_F(SiteEndToEndTest, CameraListAndPacedPhotosLandInTheDiskCache) {
    SiteProcess& cabin = startSite(TestService::cabinUser, TestService::cabinPassword, cabinFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Cabin")}));
    const auto camera = deviceAs<Camera>("cabin-camera-dock");
    ASSERT_TRUE(camera);

    // Reading the photos asks for the list; the two photos follow one every 2.5 seconds.
    EXPECT_TRUE(camera->photos().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const char* photo : {"dock-001", "dock-002"})
                if (!QFile::exists(camera->imageFilePath(QString::fromLatin1(photo))) ||
                    !QFile::exists(camera->recordFilePath(QString::fromLatin1(photo))))
                    return false;
            return true;
        },
        siteTimeout));
    for (const char* photo : {"dock-001", "dock-002"}) {
        const QImage image(camera->imageFilePath(QString::fromLatin1(photo)), "JPEG");
        EXPECT_FALSE(image.isNull()) << photo;
        EXPECT_TRUE(camera->isCached(QString::fromLatin1(photo))) << photo;
    }
    EXPECT_EQ(QFileInfo(camera->imageFilePath(QStringLiteral("dock-001"))).path(), camera->photoPath());

    // Newest first, in the model and in the order they were asked for.
    const PhotoList& photos = camera->storedPhotos();
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0].value(QStringLiteral("id")).toString(), QStringLiteral("dock-002"));
    EXPECT_EQ(photos[1].value(QStringLiteral("id")).toString(), QStringLiteral("dock-001"));
    EXPECT_EQ(cabin.callsOf(QStringLiteral("fetchPhotoListForCamera")).size(), 1);
    const auto fetches = cabin.callsOf(QStringLiteral("fetchPhoto_forCamera_width_height"));
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches[0].value(QStringLiteral("arguments")).toArray().at(0).toString(), QStringLiteral("dock-002"));
    EXPECT_EQ(fetches[1].value(QStringLiteral("arguments")).toArray().at(0).toString(), QStringLiteral("dock-001"));
    EXPECT_TRUE(camera->pendingPhotos().has_value() && camera->pendingPhotos()->isEmpty());
}

// The user opens the camera's list and touches "Capture Image": the site takes a photo, tells the
// phone its new photo list, the camera fetches the new photo, and it shows in the open list.
TEST_F(SiteEndToEndTest, CaptureImageAddsAPhotoThatAppearsInTheOpenList) {
    SiteProcess& cabin = startSite(TestService::cabinUser, TestService::cabinPassword, cabinFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Cabin")}));
    const auto camera = deviceAs<Camera>("cabin-camera-dock");
    ASSERT_TRUE(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->storedPhotos().size() == 2; }, siteTimeout));

    auto* list = qobject_cast<CameraListViewController*>(DeviceViewController::controllerForDevice(camera));
    ASSERT_TRUE(list);
    NavigationController navigation(list);
    navigation.resize(320, 411);
    navigation.show();
    navigation.stackWillAppear();
    auto photoRows = [list] {
        list->layoutIfNeeded();
        int rows = 0;
        for (int section = 1; section < list->numberOfSections(); ++section)
            rows += list->numberOfRowsInSection(section);
        return rows;
    };
    ASSERT_EQ(photoRows(), 2);

    list->selectRowAtIndexPath({0, 0});
    EXPECT_FALSE(list->indexPathForSelectedRow().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return photoRows() == 3; }, siteTimeout));
    EXPECT_EQ(cabin.callsOf(QStringLiteral("captureImageWithCamera")).size(), 1);
    // The newest photo, first of the newest day, is the capture; its thumbnail was made.
    const QString newest =
        list->photosForDateString(list->dateStrings().first()).first().value(QStringLiteral("id")).toString();
    EXPECT_TRUE(newest.startsWith(QStringLiteral("capture-"))) << newest.toStdString();
    EXPECT_EQ(list->cell(1, 0).image.height(), Camera::thumbnailHeight);
    EXPECT_EQ(list->cell(1, 0).detail, QStringLiteral("Cabin"));
}

TEST_F(SiteEndToEndTest, RecorderListingArrivesWithItsFolders) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto tivo = deviceAs<Tivo>("home-tivo");
    ASSERT_TRUE(tivo);

    tivo->fetchShows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tivo->shows().isEmpty(); }, siteTimeout));
    EXPECT_EQ(home.callsOf(QStringLiteral("fetchRecordingsForTivo")).size(), 1);
    EXPECT_EQ(tivo->showCount(), 7);

    // Recordings before folders, at every level.
    const ShowList& shows = tivo->shows();
    ASSERT_EQ(shows.size(), 4);
    EXPECT_FALSE(Tivo::isFolder(shows[0]));
    EXPECT_FALSE(Tivo::isFolder(shows[1]));
    EXPECT_EQ(shows[1].value(QStringLiteral("title")).toString(), QStringLiteral("Kochen mit Käthe"));
    EXPECT_EQ(shows[1].value(QStringLiteral("episode")).toString(), QStringLiteral("Spätzle & Co."));
    EXPECT_EQ(shows[0].value(QStringLiteral("recorded")).toDateTime(),
              QDateTime::fromString(QStringLiteral("2026-12-08T18:00:00-08:00"), Qt::ISODate));
    ASSERT_TRUE(Tivo::isFolder(shows[2]));
    ASSERT_TRUE(Tivo::isFolder(shows[3]));
    EXPECT_EQ(shows[2].value(QStringLiteral("title")).toString(), QStringLiteral("Nature"));
    EXPECT_EQ(shows[3].value(QStringLiteral("title")).toString(), QStringLiteral("Kids"));
    const QVariantList nature = shows[2].value(QStringLiteral("children")).toList();
    ASSERT_EQ(nature.size(), 3);
    EXPECT_FALSE(Tivo::isFolder(nature[0].toMap()));
    EXPECT_FALSE(Tivo::isFolder(nature[1].toMap()));
    const ShowRecord oceans = nature[2].toMap();
    ASSERT_TRUE(Tivo::isFolder(oceans));
    EXPECT_EQ(oceans.value(QStringLiteral("title")).toString(), QStringLiteral("Oceans"));
    EXPECT_EQ(Tivo::countShows(oceans.value(QStringLiteral("children")).toList()), 1);
    EXPECT_EQ(Tivo::countShows(shows[3].value(QStringLiteral("children")).toList()), 2);
}

TEST_F(SiteEndToEndTest, BeaconForThisPhonePlaysTheSoundAndOneForAnotherDoesNot) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    QSignalSpy started(SoundManager::sharedManager(), &SoundManager::started);
    TestPeer& second = signInSecondPhone();

    // Through the site: the other phone's beacon goes to the phone that registered it, and comes
    // before this phone's on the same stream, so it would have played first.
    sendScript(second, home.jid(),
               ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
                   otherPhone, QStringLiteral("Second Phone"), QString(), QStringLiteral("iOS"),
                   QStringLiteral("iPhone"), QStringLiteral("Velmo Remote 1.0")));
    sendScript(second, home.jid(), ScriptCommand::beaconMobileDevice(otherPhone));
    sendScript(second, home.jid(), ScriptCommand::beaconMobileDevice(DeviceInfo::current().uniqueIdentifier()));
    // Counted once every player has been let go: a wrong one would have started by then.
    SoundManager* sound = SoundManager::sharedManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() >= 1 && sound->activePlayerCount() == 0; }, siteTimeout));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].at(0).toString(), QStringLiteral("beacon"));
    EXPECT_EQ(home.callsOf(QStringLiteral("beaconMobileDevice")).size(), 2);

    // Straight to this phone from a contact: only the beacon naming this phone sounds.
    const QByteArray to = XMPPManager::sharedManager()->myJid().toUtf8();
    second.sendRaw("<iq type='set' id='b1' to='" + to + "'><beacon id='" + otherPhone.toUtf8() + "'/></iq>");
    second.sendRaw("<iq type='set' id='b2' to='" + to + "'><beacon id='" +
                   DeviceInfo::current().uniqueIdentifier().toUtf8() + "'/></iq>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() >= 2 && sound->activePlayerCount() == 0; }, siteTimeout));
    EXPECT_EQ(started.size(), 2);
}

TEST_F(SiteEndToEndTest, SecondPhoneAppearsAsAMobileDeviceOfALaterEnvironment) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    TestPeer& second = signInSecondPhone();
    sendScript(second, home.jid(),
               ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
                   otherPhone, QStringLiteral("Annas Küchen-iPhone"), QString(), QStringLiteral("iOS"),
                   QStringLiteral("iPhone"), QStringLiteral("Velmo Remote 2.0")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QJsonObject& call :
                 home.callsOf(QStringLiteral("updateMobileDevice_name_address_platform_model_version")))
                if (call.value(QStringLiteral("arguments")).toArray().at(0).toString() == otherPhone)
                    return true;
            return false;
        },
        siteTimeout));

    // Left out while "show_mobile_clients" is off, though it still routes to its site.
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    EXPECT_FALSE(ApplicationModel::sharedModel()->deviceForIdentifier(otherPhone));
    EXPECT_EQ(XMPPManager::sharedManager()->siteJidMap().value(otherPhone), home.jid());

    // A site registers once per run: the next run, with the setting on, shows the phone.
    XMPPManager::resetSharedForTesting();
    ApplicationModel::resetSharedForTesting();
    SettingsStore::standard()->setBoolForKey(true, SettingsKeys::showMobileClients);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto phone = std::dynamic_pointer_cast<MobileDevice>(model->deviceForIdentifier(otherPhone));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->name(), QStringLiteral("Annas Küchen-iPhone"));
    EXPECT_EQ(phone->version(), QStringLiteral("Velmo Remote 2.0"));
    EXPECT_EQ(phone->site(), QStringLiteral("Home"));
    EXPECT_TRUE(model->devicesWithType(QStringLiteral("Mobile Device")).contains(phone));
    EXPECT_EQ(XMPPManager::sharedManager()->siteJidMap().value(otherPhone), home.jid());
}

// The site knows its roster and nobody else: an account outside it is not answered at all, not
// even with an error or by the parts of the client that answer anyone, and its script runs nothing.
TEST_F(SiteEndToEndTest, AnAccountOutsideTheRosterGetsNoAnswerAndRunsNothing) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("eve"));
    ASSERT_TRUE(stranger.signIn());
    TestPeer& contact = signInSecondPhone();

    const QByteArray to = home.jid().toUtf8();
    stranger.sendRaw("<iq type='get' id='s-version' to='" + to + "'><query xmlns='jabber:iq:version'/></iq>");
    stranger.sendRaw("<iq type='get' id='s-disco' to='" + to +
                     "'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>");
    stranger.sendRaw("<iq type='get' id='s-ping' to='" + to + "'><ping xmlns='urn:xmpp:ping'/></iq>");
    stranger.sendRaw(QStringLiteral("<iq type='set' id='s-script' to='%1'><query xmlns='velmo:script' "
                                    "language='lua'>%2 %3</query></iq>")
                         .arg(home.jid(), ScriptCommand::sendEnvironmentToJid(stranger.jid()).toHtmlEscaped(),
                              ScriptCommand::activateDevice(QStringLiteral("home-coffee")).toHtmlEscaped())
                         .toUtf8());
    // The site handles a sender's stanzas in order; once it has dropped the script, whatever it
    // sent the stranger before comes ahead of what it sends a contact next, and of the service's
    // answer to the stranger's next question.
    ASSERT_TRUE(home.waitForLog(QStringLiteral("script from %1 dropped").arg(stranger.jid())))
        << qPrintable(home.log());
    sendScript(contact, home.jid(), ScriptCommand::sendEnvironmentToJid(contact.jid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contact.reportsNamed(QStringLiteral("site-information")).isEmpty(); },
                                siteTimeout));
    ASSERT_TRUE(stranger.roundTrip(service.domain));

    for (const char* id : {"s-version", "s-disco", "s-ping", "s-script"})
        EXPECT_FALSE(stranger.answered.contains(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(stranger.reports.isEmpty());
    for (const QJsonObject& call : home.calls())
        EXPECT_NE(call.value(QStringLiteral("from")).toString(), stranger.jid());
    // The contact's request was answered as ever.
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEnvironmentToJid")).size(), 1);
    // The site's log names the stranger's three requests once (the count follows after a minute).
    EXPECT_EQ(home.log().count(QStringLiteral("request from %1 dropped").arg(stranger.jid())), 1)
        << qPrintable(home.log());
}

// A contact cannot have the site send its environment, its events or a device's history to
// another address, an account outside the roster least of all.
TEST_F(SiteEndToEndTest, AnswersGoOnlyToTheContactThatAsked) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("eve"));
    ASSERT_TRUE(stranger.signIn());
    TestPeer& contact = signInSecondPhone();

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    sendScript(contact, home.jid(), ScriptCommand::sendEnvironmentToJid(stranger.jid()));
    sendScript(
        contact, home.jid(),
        ScriptCommand::sendEventsForDeviceToJidForDateString(QStringLiteral("home-thermostat"), stranger.jid(), today));
    // An event for every address that asked for the environment.
    sendScript(contact, home.jid(), ScriptCommand::activateDevice(QStringLiteral("home-coffee")));
    sendScript(contact, home.jid(), ScriptCommand::sendEnvironmentToJid(contact.jid()));
    sendScript(
        contact, home.jid(),
        ScriptCommand::sendEventsForDeviceToJidForDateString(QStringLiteral("home-thermostat"), contact.jid(), today));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contact.reportsNamed(QStringLiteral("es")).isEmpty(); }, siteTimeout));
    ASSERT_TRUE(stranger.roundTrip(service.domain));

    EXPECT_TRUE(stranger.reports.isEmpty()) << qPrintable(stranger.reports.value(0).payload.tagName());
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEnvironmentToJid")).size(), 2);
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEventsForDevice_toJid_forDateString")).size(), 2);
    // The contact got its own answers, once each, and no event from before it asked.
    EXPECT_EQ(contact.reportsNamed(QStringLiteral("site-information")).size(), 1);
    EXPECT_EQ(contact.reportsNamed(QStringLiteral("es")).size(), 1);
    EXPECT_TRUE(contact.reportsNamed(QStringLiteral("event")).isEmpty());
    EXPECT_TRUE(home.waitForLog(QStringLiteral("sendEnvironmentToJid for %1 refused").arg(stranger.jid())))
        << qPrintable(home.log());
}

// This phone registered its identifier with the site first: another account naming the same
// identifier neither renames it, moves it nor takes its beacon.
TEST_F(SiteEndToEndTest, APhoneIdentifierStaysWithTheAccountThatRegisteredIt) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    ASSERT_TRUE(waitForPhoneRegistration(home));
    QSignalSpy started(SoundManager::sharedManager(), &SoundManager::started);
    TestPeer& other = signInSecondPhone();
    const QString mine = DeviceInfo::current().uniqueIdentifier();

    sendScript(other, home.jid(),
               ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(
                   mine, QStringLiteral("Taken Over"), QString(), QStringLiteral("iOS"), QStringLiteral("iPhone"),
                   QStringLiteral("Velmo Remote 9.9")));
    sendScript(other, home.jid(), ScriptCommand::updateLatitudeLongitudeForDevice(48.5, 9.25, mine));
    sendScript(other, home.jid(), ScriptCommand::beaconMobileDevice(mine));
    sendScript(other, home.jid(), ScriptCommand::sendEnvironmentToJid(other.jid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.reportsNamed(QStringLiteral("site-information")).isEmpty(); },
                                siteTimeout));

    // The beacon still sounds on this phone, and not on the other.
    SoundManager* sound = SoundManager::sharedManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() >= 1 && sound->activePlayerCount() == 0; }, siteTimeout));
    EXPECT_EQ(started[0].at(0).toString(), QStringLiteral("beacon"));
    EXPECT_TRUE(other.reportsNamed(QStringLiteral("beacon")).isEmpty());

    // The site still describes this phone as it registered itself.
    QDomElement phone;
    const QDomElement environment = other.reportsNamed(QStringLiteral("site-information")).first().payload;
    for (QDomElement d = environment.firstChildElement(QStringLiteral("ds")).firstChildElement(QStringLiteral("d"));
         !d.isNull(); d = d.nextSiblingElement(QStringLiteral("d")))
        if (d.attribute(QStringLiteral("i")) == mine)
            phone = d;
    ASSERT_FALSE(phone.isNull());
    EXPECT_EQ(phone.attribute(QStringLiteral("n")), QStringLiteral("End-to-end Phone"));
    EXPECT_EQ(phone.attribute(QStringLiteral("sv")), QStringLiteral("Velmo Remote 1.0"));
    EXPECT_FALSE(phone.hasAttribute(QStringLiteral("lat")));
    EXPECT_TRUE(home.waitForLog(QStringLiteral("belongs to phone@"))) << qPrintable(home.log());
}

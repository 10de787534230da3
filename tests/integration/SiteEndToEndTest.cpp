// The phone's real connection manager and home model against real velmo-site processes, through
// the Prosody of the integration fixture: what a user does reaches the site's Lua as exactly
// the call it meant, and what the site reports arrives in the model intact.
#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "SiteProcess.h"
#include "TestService.h"
#include "app/SettingsKeys.h"
#include "link/ScriptCommand.h"
#include "link/XMPPManager.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/Lamp.h"
#include "model/Snapshot.h"
#include "model/Thermostat.h"
#include "model/Trigger.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"

namespace {
const QString homeFixture = QStringLiteral(VELMO_FIXTURES_DIR "/demo/home.xml");
const QString cabinFixture = QStringLiteral(VELMO_FIXTURES_DIR "/demo/cabin.xml");
constexpr int siteTimeout = 30000;

template <typename Kind> std::shared_ptr<Kind> deviceAs(const char* identifier) {
    return std::dynamic_pointer_cast<Kind>(
        ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier)));
}
} // namespace

class SiteEndToEndTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ASSERT_TRUE(service.isValid()) << "no test service";
        CredentialStore::standard().setServiceName(
            QStringLiteral("Velmo Remote end-to-end %1").arg(dataDirectory()));
        ApplicationModel::resetSharedForTesting();
        XMPPManager::resetSharedForTesting();
        SettingsStore::standard()->setStringForKey(QString::fromLatin1(TestService::phoneUser),
                                                   SettingsKeys::username);
        ASSERT_TRUE(
            CredentialStore::standard().writePassword(QString::fromLatin1(TestService::phonePassword)).ok());
        DeviceInfo& phone = DeviceInfo::current();
        phone.setUniqueIdentifier(QStringLiteral("E2E-PHONE-1"));
        phone.setName(QStringLiteral("End-to-end Phone"));
        phone.setModel(QStringLiteral("iPhone"));
        phone.setBundleVersion(QStringLiteral("1.0"));
    }

    void TearDown() override {
        XMPPManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        CredentialStore::standard().removePassword();
        sites.clear();
        TestEnvironment::TearDown();
    }

    SiteProcess& startSite(const char* user, const char* password, const QString& fixture,
                           const QStringList& extra = {}) {
        sites.push_back(std::make_unique<SiteProcess>(service, QString::fromLatin1(user),
                                                      QString::fromLatin1(password), fixture, extra));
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

    const TestService& service = TestService::shared();
    std::vector<std::unique_ptr<SiteProcess>> sites;
};

TEST_F(SiteEndToEndTest, EnvironmentFillsTheModelAndTheRoutingMap) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    SiteProcess& cabin = startSite(TestService::cabinUser, TestService::cabinPassword, cabinFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home"), QStringLiteral("Cabin")}));

    ApplicationModel* model = ApplicationModel::sharedModel();
    // Every device of both homes, with the site's kinds.
    EXPECT_EQ(model->devicesForSite(QStringLiteral("Home")).size(), 23);
    EXPECT_EQ(model->devicesForSite(QStringLiteral("Cabin")).size(), 13);
    for (const char* type : {"Appliance", "Lamp", "Thermostat", "Controller", "Motion Sensor", "House",
                             "Chime", "Aperture Sensor", "Power Sensor", "Lock", "Power Meter"})
        EXPECT_FALSE(model->devicesWithType(QString::fromLatin1(type)).isEmpty()) << type;
    // Names come through entity-decoded and with their non-ASCII letters.
    EXPECT_EQ(model->deviceForIdentifier(QStringLiteral("home-lamp-reading"))->name(),
              QStringLiteral("Reading Lamp & Shade"));
    EXPECT_EQ(model->deviceForIdentifier(QStringLiteral("home-lamp-kueche"))->name(),
              QStringLiteral("Küchenlicht"));
    EXPECT_EQ(model->allSnapshots().size(), 7);
    EXPECT_EQ(model->allTriggers().size(), 7);
    EXPECT_TRUE(model->allCategories().contains(QStringLiteral("Entertainment")));

    const QHash<QString, QString>& routes = XMPPManager::sharedManager()->siteJidMap();
    EXPECT_EQ(routes.value(QStringLiteral("home-thermostat")), home.jid());
    EXPECT_EQ(routes.value(QStringLiteral("home-snap-movies")), home.jid());
    EXPECT_EQ(routes.value(QStringLiteral("cabin-trigger-frost")), cabin.jid());
    EXPECT_EQ(home.callsOf(QStringLiteral("sendEnvironmentToJid")).size(), 1);
}

TEST_F(SiteEndToEndTest, ApplianceCommandComesBackAsAnEventThatSetsItsLevel) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto coffee = deviceAs<Appliance>("home-coffee");
    ASSERT_TRUE(coffee);
    EXPECT_EQ(coffee->level().toInt(), 0);

    XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::activateDevice(coffee->identifier()),
                                                       coffee);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coffee->level().toInt() == 255; }, siteTimeout));
    const auto calls = home.callsOf(QStringLiteral("activateDevice"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("arguments")).toArray(),
              QJsonArray({QStringLiteral("home-coffee")}));
    EXPECT_EQ(calls[0].value(QStringLiteral("from")).toString(), XMPPManager::sharedManager()->myJid());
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

TEST_F(SiteEndToEndTest, ThermostatModeReachesTheSitesLuaAsExactlyThatText) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto thermostat = deviceAs<Thermostat>("home-thermostat");
    ASSERT_TRUE(thermostat);
    const QString mode = QStringLiteral("Eco \"Nacht\" C:\\Modes\\\nzweite Zeile\") os.exit() --");

    XMPPManager::sharedManager()->sendCommandForDevice(
        ScriptCommand::setModeForThermostat(mode, thermostat->identifier()), thermostat);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thermostat->mode() == mode; }, siteTimeout))
        << qPrintable(thermostat->mode());
    const auto calls = home.callsOf(QStringLiteral("setMode_forThermostat"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(QStringLiteral("arguments")).toArray(),
              QJsonArray({mode, QStringLiteral("home-thermostat")}));
    // Nothing else ran: the text stayed inside its literal.
    int commandsAfterSignIn = 0;
    for (const QJsonObject& call : home.calls())
        commandsAfterSignIn +=
            call.value(QStringLiteral("command")).toString().startsWith(QLatin1String("setMode"));
    EXPECT_EQ(commandsAfterSignIn, 1);
}

TEST_F(SiteEndToEndTest, TenHistoryRequestsGiveTheDeviceItsEvents) {
    SiteProcess& home = startSite(TestService::homeUser, TestService::homePassword, homeFixture);
    ASSERT_TRUE(signInAndWaitFor({QStringLiteral("Home")}));
    const auto device =
        ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("home-thermostat"));
    ASSERT_TRUE(device);

    XMPPManager::sharedManager()->fetchEventsForDevice(device);
    // Half-hourly readings over ten days: every day's list arrives.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return home.callsOf(QStringLiteral("sendEventsForDevice_toJid_forDateString")).size() == 10; },
        siteTimeout));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& events = device->storedEvents();
            return !events.isEmpty() &&
                   Device::eventDate(events.constFirst()).daysTo(QDateTime::currentDateTime()) >= 9;
        },
        siteTimeout));
    const auto& events = device->storedEvents();
    EXPECT_GE(events.size(), 9 * 48);
    for (qsizetype i = 1; i < events.size(); ++i)
        ASSERT_LE(Device::eventDate(events[i - 1]), Device::eventDate(events[i]));
}

TEST_F(SiteEndToEndTest, LargeNonAsciiEnvironmentArrivesIntact) {
    QTemporaryDir directory;
    QFile fixture(directory.filePath(QStringLiteral("large.xml")));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write("<site-information name=\"K\xC3\xBC"
                  "che \xF0\x9F\x8F\xA0\"><ds>");
    for (int i = 0; i < 900; ++i)
        fixture.write(
            QStringLiteral(
                "<d t=\"Lamp\" i=\"big-%1\" n=\"Küche 🏠 Lampe %1 — ☃ 東京\" l=\"Küche 🏠\" lv=\"%2\"/>")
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
        EXPECT_EQ(
            ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("big-%1").arg(i))->name(),
            QStringLiteral("Küche 🏠 Lampe %1 — ☃ 東京").arg(i));
}

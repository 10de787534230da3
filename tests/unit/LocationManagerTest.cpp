/*
 * The tests switch the location setting on and off and watch the shared LocationManager create,
 * start and drop position clients in response. Hand-driven clients let a test deliver a fix or a
 * failure on demand, and RecordingSiteCommands keeps the scripts that result. Reporter, setting
 * and recorder are shared state, so their order of creation and removal matters in the fixture and
 * in each test.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "model/LocationManager.h"
#include "platform/DeviceInfo.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/LocationReportingTest.h"
#include "support/RecordingSiteCommands.h"

namespace {
// Only the start of the script, up to the bracket, so that it matches whatever the error text is.
const QString errorCommand = QStringLiteral("velmo:updateLocationError_forDevice(");

class LocationManagerTest : public LocationReportingTest {
protected:
    void SetUp() override {
        LocationReportingTest::SetUp();
        sent = std::make_unique<RecordingSiteCommands>();
    }
    void TearDown() override {
        // The reporter stops before what records its requests goes.
        LocationManager::resetSharedForTesting();
        // The recorder goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        sent.reset();
        LocationReportingTest::TearDown();
    }

    std::unique_ptr<RecordingSiteCommands> sent;
};
} // namespace

TEST_F(LocationManagerTest, SharedManagerIsOneInstance) {
    EXPECT_EQ(LocationManager::sharedManager(), LocationManager::sharedManager());
}

TEST_F(LocationManagerTest, ReportingIsOffWithoutTheSetting) {
    useHandDrivenClients();
    EXPECT_FALSE(LocationManager::sharedManager()->reportsLocation());
    // With the setting off there is no client at all, not merely a stopped one.
    EXPECT_EQ(LocationManager::sharedManager()->locationManager(), nullptr);
    EXPECT_TRUE(clients.isEmpty());
}

TEST_F(LocationManagerTest, SettingAlreadyOnStartsTheClientAtCreation) {
    setReporting(true);
    useHandDrivenClients(); // creates the reporter
    ASSERT_EQ(clients.size(), 1);
    EXPECT_TRUE(client()->running);
}

TEST_F(LocationManagerTest, FollowsTheSettingAtOnceBothWays) {
    useHandDrivenClients();
    auto* reporter = LocationManager::sharedManager();

    setReporting(true);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(reporter->locationManager(), client());
    EXPECT_TRUE(client()->running);

    // Writing the same value again changes nothing.
    setReporting(true);
    EXPECT_EQ(clients.size(), 1);

    // Kept because client() is used below for the newer one. The running flag is read after the
    // reporter has let go of this client, so the object must outlive that moment.
    HandDrivenPositionSource* firstClient = client();
    setReporting(false);
    EXPECT_EQ(reporter->locationManager(), nullptr);
    EXPECT_FALSE(firstClient->running);

    setReporting(true);
    // Switching on again makes a second client instead of restarting the first; the list keeps
    // both.
    ASSERT_EQ(clients.size(), 2);
    EXPECT_EQ(reporter->locationManager(), client());
    EXPECT_TRUE(client()->running);

    // A missing key counts as off, just like a stored false.
    SettingsStore::standard()->removeObjectForKey(SettingsKeys::reportLocation);
    EXPECT_EQ(reporter->locationManager(), nullptr);
}

// Positions and failures are for every site: each is one broadcast.
TEST_F(LocationManagerTest, PositionsAndFailuresAreBroadcast) {
    useHandDrivenClients();
    setReporting(true);
    client()->deliver(37.0, -122.0);
    client()->fail(QGeoPositionInfoSource::AccessError);
    using Request = RecordingSiteCommands::Request;
    // The whole list is compared, so an extra request or another order fails too. Coordinates are
    // written with six decimals: 37.0 becomes 37.000000.
    EXPECT_EQ(sent->requests(),
              (QList<Request>{
                  {RecordingSiteCommands::Kind::Broadcast, QString(),
                   QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.000000, -122.000000, \"PHONE-1\")")},
                  {RecordingSiteCommands::Kind::Broadcast, QString(),
                   QStringLiteral("velmo:updateLocationError_forDevice(\"Permission Denied\", \"PHONE-1\")")}}));
}

TEST_F(LocationManagerTest, UnreadableTrackIsAFailureOfTheLocationService) {
    // The factory is replaced before the reporter is created and before reporting is turned on, so
    // the client it makes is the replay source.
    LocationManager::setPositionSourceFactory(
        [](QObject* parent) { return new NmeaReplaySource(QStringLiteral("/nonexistent.nmea"), 0.0, parent); });
    LocationManager::sharedManager();
    setReporting(true);
    // The failure may arrive through the event loop, hence the wait of up to five seconds. It is
    // an ASSERT because first() below needs a list that is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent->scripts(errorCommand).isEmpty(); }, 5000));
    EXPECT_EQ(sent->scripts(errorCommand).first(),
              QStringLiteral("velmo:updateLocationError_forDevice(\"Unknown Location\", \"PHONE-1\")"));
}

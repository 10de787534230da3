#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "model/LocationManager.h"
#include "platform/DeviceInfo.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/FakeSiteLink.h"
#include "support/TestEnvironment.h"

namespace {
const QString positionCommand = QStringLiteral("velmo:updateLatitude_longitude_forDevice(");
const QString errorCommand = QStringLiteral("velmo:updateLocationError_forDevice(");

// A location client the test drives by hand: positions and failures arrive when the test says.
class HandDrivenSource : public QGeoPositionInfoSource {
public:
    explicit HandDrivenSource(QObject* parent)
        : QGeoPositionInfoSource(parent) {}

    bool running = false;

    void deliver(double latitude, double longitude) {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc()));
    }
    void fail(Error error) { emit QGeoPositionInfoSource::error(error); }

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override {}
};

class LocationManagerTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        DeviceInfo::current().setUniqueIdentifier(QStringLiteral("PHONE-1"));
        link = std::make_unique<FakeSiteLink>(
            QStringList{QStringLiteral("home@velmo.online/site"), QStringLiteral("cabin@velmo.online/site")});
        link->clear();
        LocationManager::resetSharedForTesting();
    }
    void TearDown() override {
        LocationManager::resetSharedForTesting();
        LocationManager::setPositionSourceFactory(nullptr);
        link.reset();
        TestEnvironment::TearDown();
    }

    // Location clients are hand-driven; `now` is the clock the reporter paces by.
    void useHandDrivenClients() {
        LocationManager::setPositionSourceFactory([this](QObject* parent) {
            auto* source = new HandDrivenSource(parent);
            clients.append(source);
            return source;
        });
        LocationManager::sharedManager()->setClockForTesting([this] { return now; });
    }
    HandDrivenSource* client() const { return clients.isEmpty() ? nullptr : clients.last(); }
    void setReporting(bool on) { SettingsStore::standard()->setBoolForKey(on, SettingsKeys::reportLocation); }

    std::unique_ptr<FakeSiteLink> link;
    QList<HandDrivenSource*> clients;
    QDateTime now = QDateTime(QDate(2010, 6, 1), QTime(12, 0), Qt::UTC);
};
} // namespace

TEST_F(LocationManagerTest, SharedManagerIsOneInstance) {
    EXPECT_EQ(LocationManager::sharedManager(), LocationManager::sharedManager());
}

TEST_F(LocationManagerTest, ReplayedTrackIsReportedAtMostEveryTenSecondsAndTenMetres) {
    NmeaReplaySource* replay = nullptr;
    LocationManager::setPositionSourceFactory([&](QObject* parent) {
        replay = new NmeaReplaySource(QStringLiteral(VELMO_FIXTURES_DIR "/location-track.nmea"), 0.0, parent);
        return replay;
    });
    LocationManager::sharedManager()->setClockForTesting([&] { return replay->replayTime(); });
    setReporting(true);
    ASSERT_NE(replay, nullptr);
    QSignalSpy finished(replay, &NmeaReplaySource::trackFinished);
    ASSERT_TRUE(finished.wait(5000));

    // The track: 0 s start; 4 s 50 m on (too soon); 11 s 50 m on (sent); 15 s and 22 s within 10 m
    // of the 11 s fix (not delivered); 26 s 12 m on (sent); 30 s 90 m on (too soon).
    const QString first =
        QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.331700, -122.030300, \"PHONE-1\")");
    const QString second =
        QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.332602, -122.030300, \"PHONE-1\")");
    const QString third =
        QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.332708, -122.030300, \"PHONE-1\")");
    // Each report goes to both sites.
    EXPECT_EQ(link->scripts(positionCommand), (QStringList{first, first, second, second, third, third}));
    const auto requests = link->requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests.at(0).to, QStringLiteral("home@velmo.online/site"));
    EXPECT_EQ(requests.at(1).to, QStringLiteral("cabin@velmo.online/site"));
    EXPECT_EQ(LocationManager::sharedManager()->lastSend(), QDateTime(QDate(2010, 6, 1), QTime(12, 0, 26), Qt::UTC));
}

TEST_F(LocationManagerTest, ReportingIsOffWithoutTheSetting) {
    useHandDrivenClients();
    EXPECT_FALSE(LocationManager::sharedManager()->reportsLocation());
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

    HandDrivenSource* firstClient = client();
    setReporting(false);
    EXPECT_EQ(reporter->locationManager(), nullptr);
    EXPECT_FALSE(firstClient->running);

    setReporting(true);
    ASSERT_EQ(clients.size(), 2);
    EXPECT_EQ(reporter->locationManager(), client());
    EXPECT_TRUE(client()->running);

    SettingsStore::standard()->removeObjectForKey(SettingsKeys::reportLocation);
    EXPECT_EQ(reporter->locationManager(), nullptr);
}

TEST_F(LocationManagerTest, TenSecondSpacingCountsFromTheLastReportAcrossARestart) {
    useHandDrivenClients();
    setReporting(true);
    client()->deliver(37.0, -122.0);
    ASSERT_EQ(link->scripts(positionCommand).size(), 2); // two sites

    setReporting(false);
    setReporting(true);
    now = now.addSecs(5);
    client()->deliver(37.1, -122.0);
    EXPECT_EQ(link->scripts(positionCommand).size(), 2);

    now = now.addSecs(6); // 11 s after the report
    client()->deliver(37.2, -122.0);
    const QStringList reports = link->scripts(positionCommand);
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports.last(),
              QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.200000, -122.000000, \"PHONE-1\")"));
}

TEST_F(LocationManagerTest, DistanceFilterStartsAfreshWithANewClient) {
    useHandDrivenClients();
    setReporting(true);
    client()->deliver(37.0, -122.0);
    setReporting(false);
    setReporting(true);
    now = now.addSecs(60);
    // The same spot again: a new client has delivered nothing yet, so it is delivered and sent.
    client()->deliver(37.0, -122.0);
    EXPECT_EQ(link->scripts(positionCommand).size(), 4);
}

TEST_F(LocationManagerTest, RefusedAccessIsReportedToEverySite) {
    useHandDrivenClients();
    setReporting(true);
    const QDateTime before = LocationManager::sharedManager()->lastSend();
    client()->fail(QGeoPositionInfoSource::AccessError);
    const QString refusal = QStringLiteral("velmo:updateLocationError_forDevice(\"Permission Denied\", \"PHONE-1\")");
    EXPECT_EQ(link->scripts(errorCommand), (QStringList{refusal, refusal}));
    const auto requests = link->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_NE(requests.at(0).to, requests.at(1).to);
    // The client stays, and the pacing is untouched.
    EXPECT_EQ(LocationManager::sharedManager()->locationManager(), client());
    EXPECT_EQ(LocationManager::sharedManager()->lastSend(), before);
}

TEST_F(LocationManagerTest, OtherFailuresAreUnknownLocation) {
    useHandDrivenClients();
    setReporting(true);
    client()->fail(QGeoPositionInfoSource::ClosedError);
    client()->fail(QGeoPositionInfoSource::UnknownSourceError);
    client()->fail(QGeoPositionInfoSource::NoError);
    const QString unknown = QStringLiteral("velmo:updateLocationError_forDevice(\"Unknown Location\", \"PHONE-1\")");
    EXPECT_EQ(link->scripts(errorCommand), (QStringList{unknown, unknown, unknown, unknown}));
}

TEST_F(LocationManagerTest, UnreadableTrackIsAFailureOfTheLocationService) {
    LocationManager::setPositionSourceFactory(
        [](QObject* parent) { return new NmeaReplaySource(QStringLiteral("/nonexistent.nmea"), 0.0, parent); });
    LocationManager::sharedManager();
    setReporting(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->scripts(errorCommand).isEmpty(); }, 5000));
    EXPECT_EQ(link->scripts(errorCommand).first(),
              QStringLiteral("velmo:updateLocationError_forDevice(\"Unknown Location\", \"PHONE-1\")"));
}

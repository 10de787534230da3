// The model's requests as the link sends them, through the real connection manager behind a fake
// client: the site each one goes to, a broadcast fanned out to every site of the roster, a history
// request made one request per day, identical requests merged while one waits in the queue. The
// model's own tests record what it asks, without a link.
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/LocationManager.h"
#include "model/MobileDevice.h"
#include "model/Phone.h"
#include "model/ScriptCommand.h"
#include "model/Tivo.h"
#include "platform/DeviceInfo.h"
#include "platform/NmeaReplaySource.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/CameraRequests.h"
#include "support/FakeSiteLink.h"
#include "support/FakeXmppClient.h"
#include "support/LocationReportingTest.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

namespace {
using SiteRoutingTest = TestEnvironment;
} // namespace

TEST_F(SiteRoutingTest, NoCallsYetAsksTheSiteForTheHistory) {
    FakeSiteLink link;
    link.clear();
    XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("line"), QStringLiteral("home@velmo.online/site"));
    auto phone = deviceOf<Phone>("<d t='Phone' i='line'/>");
    EXPECT_TRUE(phone->calls().isEmpty());
    EXPECT_EQ(link.scripts(QStringLiteral("velmo:sendEventsForDevice_toJid_forDateString(\"line\"")).size(), 10);
}

TEST_F(SiteRoutingTest, BeaconGoesToTheSiteThatReportedThePhone) {
    FakeSiteLink link({QStringLiteral("home@velmo.online/site"), QStringLiteral("cabin@velmo.online/site")});
    link.clear();
    XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("P2"), QStringLiteral("cabin@velmo.online/site"));
    auto phone = deviceOf<MobileDevice>("<d t='Mobile Device' i='P2'/>");
    phone->beacon();
    const auto requests = link.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().to, QStringLiteral("cabin@velmo.online/site"));
    EXPECT_EQ(requests.first().script, QStringLiteral("velmo:beaconMobileDevice(\"P2\")"));
}

// A TiVo of the home site.
namespace {
class TivoRoutingTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        link = std::make_unique<FakeSiteLink>();
        link->clear();
        XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("dvr"),
                                                          QStringLiteral("home@velmo.online/site"));
        tivo = deviceOf<Tivo>("<d t='TiVo Digital Video Recorder' i='dvr' n='Den'/>");
    }
    void TearDown() override {
        tivo.reset();
        link.reset();
        TestEnvironment::TearDown();
    }
    QStringList listRequests() const { return link->scripts(QStringLiteral("velmo:fetchRecordingsForTivo(")); }

    std::unique_ptr<FakeSiteLink> link;
    std::shared_ptr<Tivo> tivo;
};
} // namespace

// Every list reload reads the description of an empty recorder: the site is asked again only once
// the earlier request has left the queue.
TEST_F(TivoRoutingTest, EmptyRecorderAsksForTheListingWithoutQueueingDuplicates) {
    EXPECT_EQ(tivo->description(), QStringLiteral("0 recordings"));
    EXPECT_EQ(tivo->description(), QStringLiteral("0 recordings"));
    EXPECT_EQ(listRequests(), QStringList{QStringLiteral("velmo:fetchRecordingsForTivo(\"dvr\")")});
    EXPECT_EQ(link->requests().first().to, QStringLiteral("home@velmo.online/site"));

    XMPPManager::sharedManager()->sendNextIq();
    tivo->description();
    EXPECT_EQ(listRequests().size(), 2);
}

// The phone's location, reported to the two sites of the roster; location clients are hand-driven.
namespace {
const QString positionCommand = QStringLiteral("velmo:updateLatitude_longitude_forDevice(");
const QString errorCommand = QStringLiteral("velmo:updateLocationError_forDevice(");

class LocationRoutingTest : public LocationReportingTest {
protected:
    void SetUp() override {
        LocationReportingTest::SetUp();
        link = std::make_unique<FakeSiteLink>(
            QStringList{QStringLiteral("home@velmo.online/site"), QStringLiteral("cabin@velmo.online/site")});
        link->clear();
    }
    void TearDown() override {
        // The reporter stops before what records its requests goes.
        LocationManager::resetSharedForTesting();
        link.reset();
        LocationReportingTest::TearDown();
    }

    std::unique_ptr<FakeSiteLink> link;
};
} // namespace

TEST_F(LocationRoutingTest, ReplayedTrackIsReportedAtMostEveryTenSecondsAndTenMetres) {
    NmeaReplaySource* replay = nullptr;
    LocationManager::setPositionSourceFactory([&](QObject* parent) {
        replay = new NmeaReplaySource(QStringLiteral(VELMO_FIXTURES_DIR "/location-track.nmea"), 0.0, parent);
        return replay;
    });
    LocationManager::sharedManager()->setClockForTesting([&] { return replay->replayTime(); });
    setReporting(true);
    ASSERT_NE(replay, nullptr);
    // Seconds pass between fixes: what was queued has left.
    QObject::connect(replay, &QGeoPositionInfoSource::positionUpdated, [this] { link->sendQueued(); });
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

TEST_F(LocationRoutingTest, TenSecondSpacingCountsFromTheLastReportAcrossARestart) {
    useHandDrivenClients();
    setReporting(true);
    client()->deliver(37.0, -122.0);
    ASSERT_EQ(link->scripts(positionCommand).size(), 2); // two sites
    link->sendQueued();

    setReporting(false);
    setReporting(true);
    now = now.addSecs(5);
    client()->deliver(37.1, -122.0);
    EXPECT_EQ(link->scripts(positionCommand).size(), 2);
    link->sendQueued();

    now = now.addSecs(6); // 11 s after the report
    client()->deliver(37.2, -122.0);
    const QStringList reports = link->scripts(positionCommand);
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports.last(),
              QStringLiteral("velmo:updateLatitude_longitude_forDevice(37.200000, -122.000000, \"PHONE-1\")"));
}

TEST_F(LocationRoutingTest, DistanceFilterStartsAfreshWithANewClient) {
    useHandDrivenClients();
    setReporting(true);
    client()->deliver(37.0, -122.0);
    link->sendQueued();
    setReporting(false);
    setReporting(true);
    now = now.addSecs(60);
    // The same spot again: a new client has delivered nothing yet, so it is delivered and sent.
    client()->deliver(37.0, -122.0);
    EXPECT_EQ(link->scripts(positionCommand).size(), 4);
}

TEST_F(LocationRoutingTest, RefusedAccessIsReportedToEverySite) {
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

TEST_F(LocationRoutingTest, OtherFailuresAreUnknownLocation) {
    useHandDrivenClients();
    setReporting(true);
    client()->fail(QGeoPositionInfoSource::ClosedError);
    link->sendQueued(); // the same error still waiting would be sent once
    client()->fail(QGeoPositionInfoSource::UnknownSourceError);
    client()->fail(QGeoPositionInfoSource::NoError);
    const QString unknown = QStringLiteral("velmo:updateLocationError_forDevice(\"Unknown Location\", \"PHONE-1\")");
    EXPECT_EQ(link->scripts(errorCommand), (QStringList{unknown, unknown, unknown, unknown}));
}

// A camera of the home site, with a second site on the roster.
namespace {
const QString site = QStringLiteral("home@velmo.online/site");

class CameraRoutingTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        DeviceInfo::current().setScreenSize(QSize(320, 480));
        link = std::make_unique<FakeSiteLink>(QStringList{site, QStringLiteral("cabin@velmo.online/site")});
        link->clear();
        XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("cam-1"), site);
    }
    void TearDown() override {
        link.reset();
        TestEnvironment::TearDown();
    }

    std::shared_ptr<Camera> makeCamera(const char* xml = "<d t='Camera' i='cam-1' n='Porch'/>") {
        return ModelFixtures::deviceOf<Camera>(xml);
    }

    static PhotoRecord photoOf(const QString& identifier) {
        PhotoRecord photo;
        photo.insert(QStringLiteral("id"), identifier);
        photo.insert(QStringLiteral("date"), QStringLiteral("2010-06-01 20:00:00 PDT"));
        photo.insert(QStringLiteral("data"), ModelFixtures::jpeg(8, 6));
        return photo;
    }

    std::unique_ptr<FakeSiteLink> link;
};
} // namespace

TEST_F(CameraRoutingTest, FactoryMakesACameraThatAsksForItsPhotoList) {
    auto camera = makeCamera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->type(), QStringLiteral("Camera"));
    EXPECT_EQ(camera->color(), Device::grey());
    EXPECT_EQ(camera->intensity(), 1);
    EXPECT_FALSE(camera->editable());
    EXPECT_EQ(camera->description(), QStringLiteral("0 photos"));
    EXPECT_EQ(camera->shortDescription(), QStringLiteral("0 photos"));
    // Routed to the camera's site only.
    const auto requests = link->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().to, site);
    EXPECT_EQ(requests.first().script, QStringLiteral("velmo:fetchPhotoListForCamera(\"cam-1\")"));
}

// Empty cameras are read by every reload of every list; the site is asked again only once the
// earlier request has left the queue.
TEST_F(CameraRoutingTest, EmptyCameraDoesNotQueueASecondIdenticalListRequest) {
    auto camera = makeCamera();
    camera->photos();
    camera->description();
    camera->photos();
    EXPECT_EQ(link->scripts(listCommand).size(), 1);
    EXPECT_EQ(XMPPManager::sharedManager()->pendingIqs().size(), 1u);

    XMPPManager::sharedManager()->sendNextIq(); // the request leaves the queue
    camera->photos();
    EXPECT_EQ(link->scripts(listCommand).size(), 2);
}

TEST_F(CameraRoutingTest, CaptureRequestsAreNeverMerged) {
    auto camera = makeCamera();
    link->clear();
    camera->captureImage();
    camera->captureImage();
    const QString capture = QStringLiteral("velmo:captureImageWithCamera(\"cam-1\")");
    EXPECT_EQ(link->scripts(QStringLiteral("velmo:captureImage")), (QStringList{capture, capture}));
}

TEST_F(CameraRoutingTest, ListOfSixtyKeepsTheLastFiftyAndFetchesNewestFirstEveryTwoAndAHalfSeconds) {
    auto camera = makeCamera();
    link->clear();
    camera->setPhotoList(numbered(1, 60));
    ASSERT_TRUE(camera->pendingPhotos());
    EXPECT_EQ(*camera->pendingPhotos(), numbered(11, 60));

    const QTimer* timer = camera->loadPhotosTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2500);
    EXPECT_TRUE(link->scripts(photoCommand).isEmpty()); // nothing before the first 2.5 s

    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(link->scripts(photoCommand), QStringList{fetchOf(QStringLiteral("p60"))});
    EXPECT_EQ(link->requests().last().to, site);
    EXPECT_EQ(camera->loadPhotosTimer(), timer); // the one timer, scheduled again
    EXPECT_TRUE(timer->isActive());

    // p60 arrives; the next is asked for 2.5 s after the last.
    camera->addPhoto(photoOf(QStringLiteral("p60")));
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(link->scripts(photoCommand),
              (QStringList{fetchOf(QStringLiteral("p60")), fetchOf(QStringLiteral("p59"))}));
    EXPECT_EQ(camera->pendingPhotos()->size(), 48);
}

// A camera asks for one photo at a time, as the phone's own request: the next only once the last
// arrived, or 30 seconds after its request left the queue (however long it waited there), so a
// lost answer does not stop the camera for good.
TEST_F(CameraRoutingTest, APhotoIsAwaitedUntilItArrivesOrThirtySecondsAfterItsRequestLeft) {
    qint64 now = 0;
    Camera::setClockForTesting([&now] { return now; });
    auto camera = makeCamera();
    camera->setPhotoList(numbered(1, 3));
    link->clear();
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(link->scripts(photoCommand), QStringList{fetchOf(QStringLiteral("p3"))});
    EXPECT_EQ(XMPPManager::sharedManager()->requestQueue().count(RequestQueue::Kind::Request), 1u);
    EXPECT_EQ(XMPPManager::sharedManager()->requestQueue().count(RequestQueue::Kind::Command), 0u);
    EXPECT_EQ(camera->photoInFlight(), QStringLiteral("p3"));

    // Still in the queue after a minute: no answer can be due yet.
    for (int tick = 0; tick < 24; ++tick) {
        now += Camera::fetchIntervalMs;
        camera->fireLoadPhotosTimerForTesting();
    }
    EXPECT_EQ(link->scripts(photoCommand).size(), 1);
    XMPPManager::sharedManager()->sendNextIq();
    for (int tick = 0; tick < 11; ++tick) { // 27.5 s after it left
        now += Camera::fetchIntervalMs;
        camera->fireLoadPhotosTimerForTesting();
    }
    EXPECT_EQ(link->scripts(photoCommand).size(), 1);
    now += Camera::fetchIntervalMs;
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(link->scripts(photoCommand), (QStringList{fetchOf(QStringLiteral("p3")), fetchOf(QStringLiteral("p2"))}));

    // An answer ends the wait at once; the late answer of p3 is still taken in.
    camera->addPhoto(photoOf(QStringLiteral("p2")));
    camera->addPhoto(photoOf(QStringLiteral("p3")));
    EXPECT_TRUE(camera->photoInFlight().isNull());
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(link->scripts(photoCommand).last(), fetchOf(QStringLiteral("p1")));
    EXPECT_EQ(camera->storedPhotos().size(), 2);
    Camera::setClockForTesting(nullptr);
}

// However many cameras are busy, each has at most one photo request out, and the user's command
// leaves first: the photos wait behind it.
TEST_F(CameraRoutingTest, BusyCamerasNeitherDelayTheUsersCommandNorGrowTheQueue) {
    qint64 now = 0;
    Camera::setClockForTesting([&now] { return now; });
    constexpr int cameras = 12;
    QList<std::shared_ptr<Camera>> held;
    for (int i = 1; i <= cameras; ++i) {
        const QByteArray identifier = "cam-" + QByteArray::number(i);
        XMPPManager::sharedManager()->siteJidMap().insert(QString::fromLatin1(identifier), site);
        const QByteArray element = "<d t='Camera' i='" + identifier + "' n='Camera'/>";
        held.append(makeCamera(element.constData()));
        held.last()->setPhotoList(numbered(1, 50));
    }
    XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("lamp-1"), site);
    const auto lamp = deviceOf<Device>("<d t='Lamp' i='lamp-1' n='Hall'/>");
    XMPPManager* manager = XMPPManager::sharedManager();
    std::size_t longest = 0;
    // Five minutes of the cameras' timers against a queue that sends two a second; no answers.
    for (int tick = 0; tick < 120; ++tick) {
        now += Camera::fetchIntervalMs;
        for (const auto& camera : held)
            camera->fireLoadPhotosTimerForTesting();
        longest = std::max(longest, manager->pendingIqs().size());
        for (int sent = 0; sent < 5; ++sent)
            manager->sendNextIq();
    }
    EXPECT_LE(longest, std::size_t(2 * cameras)) << "a photo list and one photo per camera at most";
    EXPECT_GT(link->scripts(photoCommand).size(), cameras) << "a lost answer does not stop a camera";

    // Each camera's last request left long ago: each asks for its next photo.
    now += Camera::photoAnswerTimeoutMs;
    for (const auto& camera : held)
        camera->fireLoadPhotosTimerForTesting();
    ASSERT_EQ(manager->pendingIqs().size(), std::size_t(cameras));
    manager->sendCommandForDevice(ScriptCommand::activateDevice(QStringLiteral("lamp-1")), lamp);
    const xmlNodePtr first = manager->pendingIqs().front().root();
    EXPECT_EQ(XmlDocument::textContent(XmlDocument::lastChildElement(first)),
              QStringLiteral("velmo:activateDevice(\"lamp-1\")"));
    Camera::setClockForTesting(nullptr);
}

// A camera's first photo-list request goes to the site that reported it, never to every resource
// of the roster (whose answers would then be merged into one camera). A camera of the same
// identifier from another account's site is not added, and asks nothing.
TEST_F(CameraRoutingTest, FirstPhotoListRequestOfASitesCameraGoesToThatSiteOnly) {
    const QString cabin = QStringLiteral("cabin@velmo.online/site");
    const QByteArray environment = "<iq type='set'><site-information name='%1'><ds>"
                                   "<d t='Camera' i='shared-camera' n='Dock Camera'/></ds></site-information></iq>";
    link->client()->injectIq(QByteArray(environment).replace("%1", "Home"), site);
    link->client()->injectIq(QByteArray(environment).replace("%1", "Cabin"), cabin);

    const auto requests = link->requests();
    QStringList targets;
    for (const auto& request : requests) {
        if (request.script.startsWith(listCommand))
            targets << request.to;
    }
    EXPECT_EQ(targets, (QStringList{site}));
    EXPECT_EQ(ApplicationModel::sharedModel()->devicesForIdentifier(QStringLiteral("shared-camera")).size(), 1);
}

// The camera screens: the list of photos by day under "Camera Actions", capturing, photos that
// arrive while the list is shown, and the single-photo screen served from the shared image cache
// (a local HTTP server standing in for the network fails the test when it is asked).
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkProxy>
#include <QTest>
#include <QUrl>

#include "LocalHttpServer.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/FavoritesManager.h"
#include "model/PhotoCache.h"
#include "platform/DeviceInfo.h"
#include "platform/ImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "screens/devices/camera/CameraPhoto.h"
#include "screens/devices/camera/OnePhotoViewController.h"
#include "support/FakeSiteLink.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"
#include "ui/PhotoView.h"
#include "ui/TableView.h"

using ModelFixtures::jpeg;

namespace {
// The prefix ends at the opening parenthesis, so it matches a list request whatever camera id
// follows as its argument.
const QString listCommand = QStringLiteral("velmo:fetchPhotoListForCamera(");

// The fixture for the camera screens. SetUp fixes the screen size, chooses through sendThrough()
// where commands go and empties the image cache; only then does a test make its camera, add photos
// and show the list. The order matters because a camera asks for its photo list as soon as it is
// made. The image cache and the network proxy belong to the whole process, so TearDown resets both
// for the cases that follow.
class CameraScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        DeviceInfo::current().setScreenSize(QSize(320, 480));
        // A virtual call in a constructor would reach only the base version. Made from SetUp, it
        // reaches the override of CameraScreensLinkTest, and still comes before a test can make a
        // camera.
        sendThrough();
        ImageCache::shared().clear();
    }
    void TearDown() override {
        // The proxy set by routeTheNetworkTo() points at a server that is a local variable of the
        // test body and is gone by now. Left in place, it would send the requests of later cases
        // to a closed port.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ImageCache::shared().clear();
        ScreenTest::TearDown();
    }

    // What the screens send is recorded; the link's own cases route it for real.
    virtual void sendThrough() { harness.siteCommands(); }

    // The element carries no site, so it is set by hand. "Home" comes back as the detail line of
    // the photo rows.
    std::shared_ptr<Camera> makeCamera() {
        auto camera = ModelFixtures::deviceOf<Camera>("<d t='Camera' i='cam-1' n='Porch Camera'/>");
        camera->setSite(QStringLiteral("Home"));
        return camera;
    }
    // The data is a real JPEG of the given size, so it decodes and yields a thumbnail. The date
    // comes back in two parts: "2010-06-01 20:00:00 PDT" is listed under "Tuesday, June 1, 2010"
    // as "8:00 PM".
    static void addPhoto(Camera& camera, const char* id, const char* date, int width = 88, int height = 66) {
        PhotoRecord photo;
        photo.insert(QStringLiteral("id"), QString::fromLatin1(id));
        photo.insert(QStringLiteral("date"), QString::fromLatin1(date));
        photo.insert(QStringLiteral("data"), jpeg(width, height));
        camera.addPhoto(photo);
    }
    // The controller comes from the device factory, so the choice of screen for a camera is
    // exercised too. If the factory made another type, the cast would give null.
    CameraListViewController* showList(const std::shared_ptr<Camera>& camera) {
        auto* list = qobject_cast<CameraListViewController*>(DeviceViewController::controllerForDevice(camera));
        harness.present(list);
        return list;
    }

    // Every HTTP request, whatever its host, goes to `server`: it must not be asked.
    void routeTheNetworkTo(LocalHttpServer& server) {
        ASSERT_TRUE(server.listen());
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.url({}).port()));
    }
};

// While a request waits in the link's queue, an identical one is not queued again.
class CameraScreensLinkTest : public CameraScreensTest {
protected:
    void sendThrough() override { harness.siteLink(); }
    int listRequests() { return int(harness.siteLink().scripts(listCommand).size()); }
};
} // namespace

// The photos go in as a, b, c, neither oldest nor newest first, so the order shown must come from
// sorting: June 2 before June 1, and inside June 1 the 20:00 photo c before the 8:00 photo a.
TEST_F(CameraScreensTest, PhotosOfTwoDaysShowThreeSectionsNewestFirst) {
    auto camera = makeCamera();
    addPhoto(*camera, "a", "2010-06-01 08:00:00 PDT");
    addPhoto(*camera, "b", "2010-06-02 09:15:00 PDT");
    addPhoto(*camera, "c", "2010-06-01 20:00:00 PDT");
    CameraListViewController* list = showList(camera);

    EXPECT_EQ(list->title(), QStringLiteral("Porch Camera"));
    EXPECT_EQ(list->dateStrings(), (QStringList{"Wednesday, June 2, 2010", "Tuesday, June 1, 2010"}));
    const PhotoList firstDay = list->photosForDateString(QStringLiteral("Tuesday, June 1, 2010"));
    ASSERT_EQ(firstDay.size(), 2);
    EXPECT_EQ(firstDay[0].value(QStringLiteral("id")).toString(), QStringLiteral("c"));
    // The actions are section 0, so the photo days start at section 1. A picture with a file name
    // is printed by that name, while a photo's thumbnail has none and appears as "(drawn)".
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Camera Actions
        subtitle "Capture Image" detail "Records the current image" image device_type_camera.png
        # Wednesday, June 2, 2010
        subtitle "9:15 AM" detail "Home" image (drawn)
        # Tuesday, June 1, 2010
        subtitle "8:00 PM" detail "Home" image (drawn)
        subtitle "8:00 AM" detail "Home" image (drawn)
    )"));
    EXPECT_EQ(list->cell(1, 0).image.height(), Camera::thumbnailHeight);
    EXPECT_EQ(list->cell(1, 0).accessory, TableCell::Accessory::None);
}

// Without photos there is no day section at all, not an empty one. The link fixture is used
// because the count of one depends on its queue.
TEST_F(CameraScreensLinkTest, CameraWithoutPhotosShowsOnlyTheActionsAndAsksForItsListOnce) {
    auto camera = makeCamera();
    showList(camera);
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Camera Actions
        subtitle "Capture Image" detail "Records the current image" image device_type_camera.png
    )"));
    // The camera asked when it was made; the screen's reads find that request still waiting.
    EXPECT_EQ(listRequests(), 1);
}

TEST_F(CameraScreensTest, CaptureImageSendsOneCommandAndDropsTheHighlight) {
    auto camera = makeCamera();
    CameraListViewController* list = showList(camera);
    // Forgets what making the camera and showing its list have sent, so that only the tap is
    // looked at.
    harness.siteCommands().clear();
    harness.tapRow(IndexPath{0, 0});
    // Comparing with a list of one entry checks both that a single command went out and that the
    // camera's id is its quoted argument.
    EXPECT_EQ(harness.siteCommands().scripts(QStringLiteral("velmo:captureImageWithCamera(")),
              QStringList{QStringLiteral("velmo:captureImageWithCamera(\"cam-1\")")});
    EXPECT_FALSE(list->indexPathForSelectedRow().has_value());
    EXPECT_EQ(harness.top(), list) << "capturing opens nothing";
}

TEST_F(CameraScreensTest, PhotoArrivingWhileVisibleAppearsAndNotWhileHidden) {
    auto camera = makeCamera();
    addPhoto(*camera, "a", "2010-06-01 08:00:00 PDT");
    CameraListViewController* list = showList(camera);
    ASSERT_EQ(list->numberOfSections(), 2);

    // A newer day: a new section at the top.
    addPhoto(*camera, "b", "2010-06-02 07:30:00 PDT");
    // Read before layoutIfNeeded(), so a reload done by that call is not counted.
    const int reloads = list->reloadCount();
    list->layoutIfNeeded();
    EXPECT_GT(reloads, 0);
    // June 2 is newer than June 1, so it takes index 1 and moves June 1 down to index 2.
    EXPECT_EQ(list->titleForHeaderInSection(1), QStringLiteral("Wednesday, June 2, 2010"));
    EXPECT_EQ(list->cell(1, 0).text, QStringLiteral("7:30 AM"));

    // The same day: a row in its section.
    addPhoto(*camera, "c", "2010-06-02 10:00:00 PDT");
    EXPECT_EQ(list->numberOfRowsInSection(1), 2);
    EXPECT_EQ(list->cell(1, 0).text, QStringLiteral("10:00 AM"));

    harness.disappear();
    // The count is taken after the list has disappeared, so a reload caused by disappearing itself
    // would not be mistaken for one caused by photo d.
    const int hiddenReloads = list->reloadCount();
    addPhoto(*camera, "d", "2010-06-03 10:00:00 PDT");
    EXPECT_EQ(list->reloadCount(), hiddenReloads);
}

// Posts notifications by hand, each with a chosen sender, and watches the reload count. Another
// device as sender is passed over. This camera, the shared model and a null sender, which names no
// device, all lead to a reload.
TEST_F(CameraScreensTest, ListReloadsOnlyForWhatMayConcernItsCamera) {
    auto camera = makeCamera();
    addPhoto(*camera, "a", "2010-06-01 08:00:00 PDT");
    auto yard = ModelFixtures::deviceOf<Camera>("<d t='Camera' i='yard' n='Yard'/>");
    auto lamp = ModelFixtures::device("<d t='Lamp' i='lamp-1' n='Floor Lamp' lv='0'/>");
    CameraListViewController* list = showList(camera);
    list->layoutIfNeeded();
    const struct {
        const char* announcement;
        QString name;
        // The sender is a bare address without a type. A Camera pointer may differ in value from
        // the pointer to its Device base, so the cameras in the table are first cast to Device*.
        const void* object;
        bool reloads;
    } cases[] = {
        {"a lamp's change", NotificationNames::viewRefresh, lamp.get(), false},
        {"another camera's photo", NotificationNames::modelUpdated, static_cast<Device*>(yard.get()), false},
        {"this camera's photo", NotificationNames::modelUpdated, static_cast<Device*>(camera.get()), true},
        {"this camera's change", NotificationNames::viewRefresh, static_cast<Device*>(camera.get()), true},
        {"the store's change", NotificationNames::modelUpdated, ApplicationModel::sharedModel(), true},
        {"an event of any device", NotificationNames::viewRefresh, nullptr, true},
    };
    for (const auto& c : cases) {
        // The count is taken anew for each case and compared with ">", since the rule is whether
        // the list reloads, not how many times.
        const int reloads = list->reloadCount();
        NotificationCenter::defaultCenter().postNotification(c.name, c.object);
        EXPECT_EQ(list->reloadCount() > reloads, c.reloads) << c.announcement;
    }
}

// Each photo is a little over 6 MiB. The two of the first camera, about 12 MiB, fit the limit
// together; the third brings the sum to about 18 MiB, and one has to go. The cache is shared by
// the cameras, so a photo of one can push out a photo of another.
TEST_F(CameraScreensTest, PhotosAnotherCameraPushedOutOfTheCacheLeaveTheList) {
    PhotoCache::setLimitMegabytes(PhotoCache::smallestLimitMegabytes);
    // Large photos: a small image with padding after its end, which decoders pass over.
    const auto addLarge = [](Camera& to, const char* id, const char* date) {
        PhotoRecord photo;
        photo.insert(QStringLiteral("id"), QString::fromLatin1(id));
        photo.insert(QStringLiteral("date"), QString::fromLatin1(date));
        // The outer QByteArray makes sure that the record holds a byte array, also where "+"
        // yields a string builder expression instead.
        photo.insert(QStringLiteral("data"), QByteArray(jpeg(88, 66) + QByteArray(6 * 1024 * 1024, '\0')));
        to.addPhoto(photo);
    };
    auto camera = makeCamera();
    addLarge(*camera, "a", "2010-06-01 08:00:00 PDT");
    addLarge(*camera, "b", "2010-06-01 09:00:00 PDT");
    CameraListViewController* list = showList(camera);
    ASSERT_EQ(list->numberOfRowsInSection(1), 2);

    auto yard = ModelFixtures::deviceOf<Camera>("<d t='Camera' i='yard' n='Yard'/>");
    addLarge(*yard, "x", "2010-06-01 10:00:00 PDT");
    list->layoutIfNeeded();
    EXPECT_EQ(list->numberOfRowsInSection(1), 1);
    // The 9:00 photo is left, so it was the 8:00 one, the first to arrive, that went.
    EXPECT_EQ(list->cell(1, 0).text, QStringLiteral("9:00 AM"));
}

// The mark is kept by the favorites manager under the device id, and the button's image follows
// it. The first flip goes through the bar button and the second calls favorite() directly, so both
// ways lead to the same toggle.
TEST_F(CameraScreensTest, StarFlipsTheCamerasMark) {
    auto camera = makeCamera();
    CameraListViewController* list = showList(camera);
    ASSERT_TRUE(list->rightBarButtonItem());
    EXPECT_EQ(list->rightBarButtonItem()->imageName, QStringLiteral("star-small.png"));
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("cam-1")));
    EXPECT_EQ(list->rightBarButtonItem()->imageName, QStringLiteral("star-small-yellow.png"));
    list->favorite();
    EXPECT_FALSE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("cam-1")));
}

TEST_F(CameraScreensTest, PhotoOpensAloneUnderTheBlackBarServedFromTheCacheWithoutNetwork) {
    LocalHttpServer server;
    routeTheNetworkTo(server);
    QObject::connect(&server, &LocalHttpServer::served, [](const QString& path, int) {
        ADD_FAILURE() << "the network was asked for " << path.toStdString();
    });
    auto camera = makeCamera();
    // The size differs from the default 88 by 66, so the 120 by 90 found later in size() and in
    // the view must come from this picture.
    addPhoto(*camera, "A17", "2010-06-01 20:00:00 PDT", 120, 90);
    CameraListViewController* list = showList(camera);

    harness.tapRow(IndexPath{1, 0});
    auto* screen = harness.topAs<OnePhotoViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("8:00 PM"));
    EXPECT_EQ(screen->navigationBarStyle(), NavigationBar::Style::Black);
    EXPECT_FALSE(screen->hasToolbar());

    // The cache key is the file URL with "http://" for "file://".
    const QString fileUrl = QUrl::fromLocalFile(camera->imageFilePath(QStringLiteral("A17"))).toString();
    ASSERT_TRUE(fileUrl.startsWith(QStringLiteral("file://")));
    const QString key = QStringLiteral("http://") + fileUrl.mid(7);
    CameraPhoto* photo = screen->photo();
    EXPECT_EQ(photo->url(), key);
    // The thumbnail and the full picture have the same key, so one cache entry serves both.
    EXPECT_EQ(photo->urlForVersion(CameraPhoto::Version::Thumbnail), key);
    EXPECT_EQ(photo->size(), QSizeF(120, 90));
    EXPECT_EQ(photo->index(), 0);
    // The photo is its own source, a collection of one: the highest index is 0, and an index
    // outside the range, such as 5, still gives the photo itself.
    EXPECT_EQ(photo->photoSource(), photo);
    EXPECT_EQ(photo->numberOfPhotos(), 1);
    EXPECT_EQ(photo->maxPhotoIndex(), 0);
    EXPECT_EQ(photo->photoAtIndex(5), photo);
    EXPECT_TRUE(photo->isLoaded());
    EXPECT_FALSE(photo->isLoading());
    EXPECT_TRUE(ImageCache::shared().contains(key));

    QTest::qWait(200); // time enough for a request to reach the server, were one sent
    EXPECT_EQ(screen->photoView()->image().size(), QSize(120, 90));
    EXPECT_TRUE(server.requests().isEmpty());
    Q_UNUSED(list);
}

TEST_F(CameraScreensTest, UnreadablePhotoIsEmptyAndOfSizeZeroWithoutNetwork) {
    LocalHttpServer server;
    routeTheNetworkTo(server);
    const QString missing = QUrl::fromLocalFile(dataDirectory() + QStringLiteral("/gone.jpg")).toString();
    auto photo = std::make_shared<CameraPhoto>(missing);
    EXPECT_EQ(photo->size(), QSizeF(0, 0));
    EXPECT_TRUE(photo->url().startsWith(QStringLiteral("http://")));

    auto* screen = harness.present(new OnePhotoViewController(photo));
    QTest::qWait(200);
    EXPECT_TRUE(screen->photoView()->image().isNull());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The control for the two tests above: were the cache without the photo, the single-photo screen
// would ask the network for it under its "http://" key.
TEST_F(CameraScreensTest, PhotoMissingFromTheCacheWouldBeFetched) {
    LocalHttpServer server;
    routeTheNetworkTo(server);
    auto camera = makeCamera();
    addPhoto(*camera, "A17", "2010-06-01 20:00:00 PDT");
    auto photo =
        std::make_shared<CameraPhoto>(QUrl::fromLocalFile(camera->imageFilePath(QStringLiteral("A17"))).toString());
    // The cache is emptied after the photo object is made and before the screen is shown. Done
    // earlier, making the photo could fill the cache again, and no request would follow.
    ImageCache::shared().clear();

    auto* screen = harness.present(new OnePhotoViewController(photo));
    // Ends as soon as a request arrives, with ten seconds as the limit. That one does arrive shows
    // that the proxy route works, which gives the silence of the 200 ms waits above its meaning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000));
    EXPECT_TRUE(server.requests().first().endsWith(QStringLiteral("/A17.jpg")))
        << server.requests().first().toStdString();
    Q_UNUSED(screen);
}

namespace {
// A PNG whose header reads and whose pixels are cut off.
QByteArray truncatedPng() {
    QImage image(300, 300, QImage::Format_RGB32);
    // A fixed seed gives the same picture on each run. The pixels are noise, which hardly
    // compresses, so the file stays near 300 x 300 x 3 = 270,000 bytes, and its first third holds
    // the header and only part of the pixels.
    quint32 state = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = state = state * 1664525u + 1013904223u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.left(bytes.size() / 3);
}
} // namespace

// A photo that does not decode is decoded once, however often the list reloads and repaints; its
// row shows without a thumbnail.
TEST_F(CameraScreensTest, AnUndecodablePhotoIsDecodedOnceAcrossRepaints) {
    auto camera = makeCamera();
    addPhoto(*camera, "good", "2010-06-01 08:00:00 PDT");
    camera->addPhoto({{QStringLiteral("id"), QStringLiteral("cut")},
                      {QStringLiteral("date"), QStringLiteral("2010-06-01 09:00:00 PDT")},
                      {QStringLiteral("data"), truncatedPng()}});
    // Recording starts after both photos are added, so the single warning expected below comes
    // from showing the list.
    LogRecorder log("velmo.model.camera");
    CameraListViewController* list = showList(camera);
    for (int repaint = 0; repaint < 5; ++repaint) {
        list->reload();
        // Grabbing the widget paints it, so each round both rebuilds the rows and draws them.
        list->tableView()->widget()->grab();
    }
    // None would mean that decoding was not tried or not reported; more than one, that the failure
    // was not remembered between repaints.
    EXPECT_EQ(log.warnings().filter(QStringLiteral("does not decode")).size(), 1)
        << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Camera Actions
        subtitle "Capture Image" detail "Records the current image" image device_type_camera.png
        # Tuesday, June 1, 2010
        subtitle "9:00 AM" detail "Home"
        subtitle "8:00 AM" detail "Home" image (drawn)
    )"));
}

// The rows drawn count as shown: a camera's photos on screen outlast a photo of another camera
// that arrived later but was never shown.
TEST_F(CameraScreensTest, PhotosDrawnInTheListCountAsShown) {
    auto camera = makeCamera();
    addPhoto(*camera, "a", "2010-06-01 08:00:00 PDT");
    addPhoto(*camera, "b", "2010-06-01 09:00:00 PDT");
    auto yard = ModelFixtures::deviceOf<Camera>("<d t='Camera' i='yard' n='Yard'/>");
    addPhoto(*yard, "x", "2010-06-01 10:00:00 PDT");
    // The order starts with the next photo to go. Before anything is drawn, x is last, as the
    // latest arrival.
    ASSERT_EQ(PhotoCache::shared().evictionOrder().last(), QStringLiteral("yard/x"));

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Spins until the millisecond clock has moved on, so that the time of drawing differs from the
    // time x arrived; within one millisecond the two could not be told apart.
    while (QDateTime::currentMSecsSinceEpoch() == before) {
    }
    CameraListViewController* list = showList(camera);
    list->tableView()->widget()->grab();
    EXPECT_EQ(PhotoCache::shared().evictionOrder().first(), QStringLiteral("yard/x"));
    // All three photos are still there: drawing changed their order and evicted nothing.
    EXPECT_EQ(PhotoCache::shared().evictionOrder().size(), 3);
}

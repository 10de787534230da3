#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "model/Camera.h"
#include "platform/DeviceInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/CameraRequests.h"
#include "support/ChildProcess.h"
#include "support/FileContents.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

using ModelFixtures::jpeg;

namespace {
PhotoRecord photo(const QString& id, const QString& date, const QByteArray& data) {
    PhotoRecord record;
    record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("date"), date);
    record.insert(QStringLiteral("data"), data);
    return record;
}

class CameraTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        DeviceInfo::current().setScreenSize(QSize(320, 480));
        sent = std::make_unique<RecordingSiteCommands>();
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        sent.reset();
        TestEnvironment::TearDown();
    }

    std::shared_ptr<Camera> makeCamera(const char* xml = "<d t='Camera' i='cam-1' n='Porch'/>") {
        return ModelFixtures::deviceOf<Camera>(xml);
    }
    int countModelUpdates() {
        NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                        [this](const NotificationCenter::Notification& n) {
                                                            ++modelUpdates;
                                                            lastObject = n.object;
                                                        });
        return 0;
    }

    std::unique_ptr<RecordingSiteCommands> sent;
    int modelUpdates = 0;
    const void* lastObject = nullptr;
};
} // namespace

// The list request of an empty camera may be merged with an identical one still waiting; a
// capture, the user's own command, never is.
TEST_F(CameraTest, ListRequestsMayBeMergedCapturesNever) {
    auto camera = makeCamera();
    sent->clear();
    camera->photos();
    camera->captureImage();
    using Request = RecordingSiteCommands::Request;
    EXPECT_EQ(sent->requests(), (QList<Request>{{RecordingSiteCommands::Kind::Device, QStringLiteral("cam-1"),
                                                 QStringLiteral("velmo:fetchPhotoListForCamera(\"cam-1\")"),
                                                 SiteCommandSender::Merge::WithIdenticalWaiting},
                                                {RecordingSiteCommands::Kind::Device, QStringLiteral("cam-1"),
                                                 QStringLiteral("velmo:captureImageWithCamera(\"cam-1\")"),
                                                 SiteCommandSender::Merge::Never}}));
}

// A precise timer never fires early, so the lower bound holds on a loaded machine too.
TEST_F(CameraTest, PacingTimerReallyWaitsTwoAndAHalfSeconds) {
    auto camera = makeCamera();
    sent->clear();
    QElapsedTimer clock;
    clock.start();
    camera->setPhotoList({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_NE(camera->loadPhotosTimer(), nullptr);
    EXPECT_EQ(camera->loadPhotosTimer()->timerType(), Qt::PreciseTimer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sent->scripts(photoCommand).isEmpty(); }, 30000));
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_EQ(sent->scripts(photoCommand).first(), fetchOf(QStringLiteral("b")));
}

TEST_F(CameraTest, CachedPhotosAreSkippedAndTheChainGoesOn) {
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("p2"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
    ASSERT_TRUE(camera->isCached(QStringLiteral("p2")));
    camera->fireLoadPhotosTimerForTesting(); // the chain addPhoto started, with nothing pending
    sent->clear();

    camera->setPhotoList({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")});
    camera->fireLoadPhotosTimerForTesting();
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(sent->scripts(photoCommand), QStringList{fetchOf(QStringLiteral("p3"))});
    EXPECT_TRUE(camera->fetchScheduled()); // p1 follows 2.5 s after the skipped p2
    // once p3 arrived: one photo at a time
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(sent->scripts(photoCommand), QStringList{fetchOf(QStringLiteral("p3"))});
    camera->addPhoto(photo(QStringLiteral("p3"), QStringLiteral("2010-06-01 21:00:00 PDT"), jpeg(8, 6)));
    camera->fireLoadPhotosTimerForTesting();
    EXPECT_EQ(sent->scripts(photoCommand), (QStringList{fetchOf(QStringLiteral("p3")), fetchOf(QStringLiteral("p1"))}));
    EXPECT_FALSE(camera->fetchScheduled());
    EXPECT_TRUE(camera->pendingPhotos()->isEmpty());
}

TEST_F(CameraTest, SecondListWhileFetchingAppendsOnlyNewIdentifiersOnTheSameTimer) {
    auto camera = makeCamera();
    camera->setPhotoList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QTimer* timer = camera->loadPhotosTimer();
    camera->fireLoadPhotosTimerForTesting(); // c
    camera->setPhotoList({QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("e")});
    EXPECT_EQ(*camera->pendingPhotos(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    EXPECT_EQ(camera->loadPhotosTimer(), timer);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(CameraTest, HugeListsMergeInOnePass) {
    // 300,000 identifiers, each named twice: asking the growing list for every one would take
    // minutes; the merge keeps the last 50 new ones in order.
    QStringList hostile = numbered(1, 300000);
    hostile += numbered(1, 300000);
    auto camera = makeCamera();
    camera->setPhotoList({QStringLiteral("p299990"), QStringLiteral("x")});
    camera->setPhotoList(hostile);
    // p299990 was pending already: it keeps its early place and falls out with the first ones.
    EXPECT_EQ(*camera->pendingPhotos(), numbered(299950, 299989) + numbered(299991, 300000));

    auto fresh = makeCamera("<d t='Camera' i='cam-2' n='Yard'/>");
    fresh->setPhotoList(hostile);
    EXPECT_EQ(*fresh->pendingPhotos(), numbered(299951, 300000)) << "a first list is taken as it is";
}

TEST_F(CameraTest, EmptyListSchedulesNothing) {
    auto camera = makeCamera();
    camera->setPhotoList({});
    ASSERT_TRUE(camera->pendingPhotos());
    EXPECT_FALSE(camera->fetchScheduled());
}

TEST_F(CameraTest, ReceivedPhotoIsCachedShownNewestFirstAndAnnounced) {
    auto camera = makeCamera();
    countModelUpdates();
    const QByteArray older = jpeg(88, 66);
    camera->addPhoto(photo(QStringLiteral("A16"), QStringLiteral("2010-06-01 19:00:00 PDT"), older));
    camera->addPhoto(photo(QStringLiteral("A17"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66, Qt::blue)));
    EXPECT_EQ(modelUpdates, 2);
    EXPECT_EQ(lastObject, camera.get());

    // The files are named exactly after the photo.
    const QString folder = Camera::documentsDirectory() + QStringLiteral("/cam-1/camera-images");
    EXPECT_EQ(camera->photoPath(), folder);
    QFile image(folder + QStringLiteral("/A16.jpg"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), older);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/A16.data")));
    // Only the two photos' files: the atomic writes left no temporary file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);

    const PhotoList& photos = camera->photos();
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("A17"));
    EXPECT_EQ(photos.at(0).value(QStringLiteral("date")).toDateTime(),
              QDateTime(QDate(2010, 6, 2), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(photos.at(0).value(QStringLiteral("url")).toString(),
              QUrl::fromLocalFile(folder + QStringLiteral("/A17.jpg")).toString());
    EXPECT_FALSE(photos.at(0).contains(QStringLiteral("data")));
    const QImage thumbnail = photos.at(0).value(QStringLiteral("uiimage")).value<QImage>();
    EXPECT_EQ(thumbnail.size(), QSize(59, 44)); // 88 x 66 scaled to 44 high
    EXPECT_EQ(camera->description(), QStringLiteral("2 photos"));
}

TEST_F(CameraTest, PhotosSurviveARestart) {
    {
        auto camera = makeCamera();
        camera->addPhoto(photo(QStringLiteral("A17"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
        camera->addPhoto(photo(QStringLiteral("A18"), QStringLiteral("2010-06-01 21:00:00 PDT"), jpeg(88, 66)));
        camera->addPhoto(photo(QStringLiteral("A19"), QStringLiteral("not a date"), jpeg(88, 66)));
    }
    relaunchSettings();
    sent->clear(); // the first camera's list request
    countModelUpdates();

    auto camera = makeCamera();
    EXPECT_EQ(modelUpdates, 3); // one per photo restored
    EXPECT_EQ(lastObject, camera.get());
    const PhotoList& photos = camera->storedPhotos();
    ASSERT_EQ(photos.size(), 3);
    EXPECT_EQ(photos.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("A18"));
    EXPECT_EQ(photos.at(1).value(QStringLiteral("id")).toString(), QStringLiteral("A17"));
    EXPECT_EQ(photos.at(1).value(QStringLiteral("date")).toDateTime(),
              QDateTime(QDate(2010, 6, 2), QTime(3, 0), Qt::UTC));
    // The undated photo goes last and still shows.
    EXPECT_EQ(photos.at(2).value(QStringLiteral("id")).toString(), QStringLiteral("A19"));
    EXPECT_FALSE(photos.at(2).contains(QStringLiteral("date")));
    EXPECT_TRUE(photos.at(2).value(QStringLiteral("uiimage")).value<QImage>().height() == 44);
    EXPECT_EQ(camera->description(), QStringLiteral("3 photos"));
    // It still asks the site for the list, once.
    EXPECT_EQ(sent->scripts(listCommand), QStringList{QStringLiteral("velmo:fetchPhotoListForCamera(\"cam-1\")")});
}

TEST_F(CameraTest, PhotoThatDoesNotDecodeIsCachedAsSentWithoutThumbnail) {
    auto camera = makeCamera();
    const QByteArray garbage("not an image at all");
    camera->addPhoto(photo(QStringLiteral("bad"), QStringLiteral("2010-06-01 20:00:00 PDT"), garbage));
    QFile image(camera->imageFilePath(QStringLiteral("bad")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), garbage);
    const PhotoList& photos = camera->photos();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_FALSE(photos.first().contains(QStringLiteral("uiimage")));
}

TEST_F(CameraTest, OversizedPhotoIsNotTakenIn) {
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("huge"), QStringLiteral("2010-06-01 20:00:00 PDT"),
                           QByteArray(Camera::maximumPhotoBytes + 1, 'x')));
    EXPECT_TRUE(camera->storedPhotos().isEmpty());
    EXPECT_FALSE(QFile::exists(camera->imageFilePath(QStringLiteral("huge"))));
}

TEST_F(CameraTest, TraversalIdentifiersStayInsideTheCameraFolder) {
    auto camera = makeCamera("<d t='Camera' i='../../outside'/>");
    const QString hostile = QStringLiteral("../../../escaped");
    camera->addPhoto(photo(hostile, QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
    camera->addPhoto(photo(QStringLiteral(".hidden"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));

    // Every file the camera wrote is a plain file directly inside its own cache folder.
    const QString documents = QDir(Camera::documentsDirectory()).canonicalPath();
    const QString folder = QDir(camera->photoPath()).canonicalPath();
    EXPECT_TRUE(folder.startsWith(documents + QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(QFileInfo(folder).path()).dir().canonicalPath(), documents);
    QDirIterator all(dataDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList written;
    while (all.hasNext()) {
        const QFileInfo file(all.next());
        if (file.suffix() == QLatin1String("jpg") || file.suffix() == QLatin1String("data")) {
            written.append(file.fileName());
            EXPECT_EQ(file.canonicalPath(), folder) << file.filePath().toStdString();
            EXPECT_FALSE(file.fileName().startsWith(QLatin1Char('.')));
        }
    }
    EXPECT_EQ(written.size(), 4);
    EXPECT_TRUE(camera->isCached(hostile));

    // The records keep the identifiers as the site sent them, across a restart.
    camera.reset();
    auto again = makeCamera("<d t='Camera' i='../../outside'/>");
    QStringList ids;
    for (const PhotoRecord& record : again->storedPhotos())
        ids.append(record.value(QStringLiteral("id")).toString());
    ids.sort();
    EXPECT_EQ(ids, (QStringList{hostile, QStringLiteral(".hidden")}));

    // And the pacing skips the cached one under its encoded name.
    sent->clear();
    again->setPhotoList({hostile});
    again->fireLoadPhotosTimerForTesting();
    EXPECT_TRUE(sent->scripts(photoCommand).isEmpty());
}

TEST_F(CameraTest, ClearPhotosDeletesTheCacheAndForgetsThePhotos) {
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("A17"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
    camera->setPhotoList({QStringLiteral("x"), QStringLiteral("y")});
    const QString folder = camera->photoPath();
    camera->clearPhotos();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/A17.jpg")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/A17.data")));
    EXPECT_TRUE(camera->storedPhotos().isEmpty());
    // What is pending and the scheduled fetch stay.
    EXPECT_EQ(camera->pendingPhotos()->size(), 2);
    EXPECT_TRUE(camera->fetchScheduled());
}

TEST_F(CameraTest, ClearPhotosWithoutPhotosDeletesNothing) {
    auto camera = makeCamera();
    const QString stray = camera->photoPath() + QStringLiteral("/notes.txt");
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    camera->clearPhotos();
    EXPECT_TRUE(QFile::exists(stray));
}

TEST_F(CameraTest, UnreadableRecordFilesAreSkipped) {
    {
        auto camera = makeCamera();
        camera->addPhoto(photo(QStringLiteral("good"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
        QFile broken(camera->photoPath() + QStringLiteral("/broken.data"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("garbage that is no record");
    }
    auto camera = makeCamera();
    ASSERT_EQ(camera->storedPhotos().size(), 1);
    EXPECT_EQ(camera->storedPhotos().first().value(QStringLiteral("id")).toString(), QStringLiteral("good"));
}

TEST_F(CameraTest, DescriptionCountsPhotos) {
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("one"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
    EXPECT_EQ(camera->description(), QStringLiteral("1 photo"));
    camera->addPhoto(photo(QStringLiteral("two"), QStringLiteral("2010-06-01 21:00:00 PDT"), jpeg(8, 6)));
    EXPECT_EQ(camera->description(), QStringLiteral("2 photos"));
}

namespace {
QStringList idsOf(const PhotoList& photos) {
    QStringList ids;
    for (const PhotoRecord& record : photos)
        ids.append(record.value(QStringLiteral("id")).toString());
    return ids;
}
} // namespace

// A photo reported again replaces the record held under its identifier, whatever came between,
// and its new bytes make a new thumbnail; a restart finds one record too.
TEST_F(CameraTest, APhotoReportedAgainIsHeldOnce) {
    auto camera = makeCamera();
    const QString p1 = QStringLiteral("p1");
    camera->addPhoto(photo(QStringLiteral("p2"), QStringLiteral("2010-06-01 21:00:00 PDT"), jpeg(88, 66)));
    camera->addPhoto(photo(p1, QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
    ASSERT_EQ(camera->photos().size(), 2);
    camera->addPhoto(photo(p1, QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
    camera->addPhoto(photo(p1, QStringLiteral("2010-06-01 22:00:00 PDT"), jpeg(120, 66, Qt::blue)));
    EXPECT_EQ(idsOf(camera->photos()), (QStringList{p1, QStringLiteral("p2")})) << "the latest report's date";
    EXPECT_EQ(camera->photos().first().value(QStringLiteral("uiimage")).value<QImage>().width(), 80)
        << "120 x 66 scaled to 44 high";
    EXPECT_EQ(camera->description(), QStringLiteral("2 photos"));

    camera.reset();
    relaunchSettings();
    auto restarted = makeCamera();
    EXPECT_EQ(idsOf(restarted->storedPhotos()), (QStringList{p1, QStringLiteral("p2")}));
}

// A record filed under another photo's name (copied by hand, or planted) would show that photo
// twice and keep it out of the cache's count: it is not restored.
TEST_F(CameraTest, ARecordUnderAnotherPhotosNameIsNotRestored) {
    {
        auto camera = makeCamera();
        camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
        ASSERT_TRUE(
            QFile::copy(camera->recordFilePath(QStringLiteral("p1")), camera->recordFilePath(QStringLiteral("copy"))));
        QDir().mkpath(camera->photoPath() + QStringLiteral("/sub"));
        ASSERT_TRUE(QFile::copy(camera->recordFilePath(QStringLiteral("p1")),
                                camera->photoPath() + QStringLiteral("/sub/p1.data")));
    }
    relaunchSettings();
    LogRecorder log("velmo.model.camera");
    auto camera = makeCamera();
    EXPECT_EQ(idsOf(camera->storedPhotos()), QStringList{QStringLiteral("p1")});
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("copy.data")));
}

// The camera takes in what a photo list of this run named: pending, or requested and not yet
// received. What the report processor does with the rest is in ReportProcessorTest.
TEST_F(CameraTest, ACameraWantsOnlyThePhotosItsListsNamed) {
    auto camera = makeCamera();
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), other = QStringLiteral("other");
    EXPECT_FALSE(camera->wantsPhoto(a)) << "no list yet";
    camera->setPhotoList({a, b});
    EXPECT_TRUE(camera->wantsPhoto(a));
    EXPECT_TRUE(camera->wantsPhoto(b));
    EXPECT_FALSE(camera->wantsPhoto(other));
    camera->fireLoadPhotosTimerForTesting(); // requests b
    EXPECT_FALSE(camera->pendingPhotos()->contains(b));
    EXPECT_TRUE(camera->wantsPhoto(b)) << "requested, not yet received";
    camera->addPhoto(photo(b, QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(8, 6)));
    EXPECT_FALSE(camera->wantsPhoto(b)) << "received";
    EXPECT_TRUE(camera->wantsPhoto(a));

    // Requests that are never answered are forgotten beyond the pending list's size (each camera
    // waits for an answer until its timeout).
    qint64 now = 0;
    Camera::setClockForTesting([&now] { return now; });
    for (const QStringList& list : {numbered(1, 50), numbered(51, 100)}) {
        camera->setPhotoList(list);
        while (camera->fetchScheduled()) {
            now += Camera::photoAnswerTimeoutMs;
            camera->fireLoadPhotosTimerForTesting();
        }
    }
    EXPECT_TRUE(camera->pendingPhotos()->isEmpty());
    EXPECT_FALSE(camera->wantsPhoto(QStringLiteral("p1")));
    EXPECT_FALSE(camera->wantsPhoto(QStringLiteral("p50")));
    EXPECT_TRUE(camera->wantsPhoto(QStringLiteral("p51")));
    EXPECT_TRUE(camera->wantsPhoto(QStringLiteral("p100")));
}

namespace {
// A PNG of noise, `side` pixels square, cut off after a quarter of its bytes: its header reads,
// its pixels do not decode.
QByteArray cutOffPng(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = state;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.left(bytes.size() / 4);
}
} // namespace

// Decoding a cut-off large PNG takes hundreds of milliseconds, and the camera's rows read the
// photos at every repaint: a failure is remembered until the photo arrives again.
TEST_F(CameraTest, AThumbnailThatFailsIsTriedOncePerArrival) {
    const QByteArray broken = cutOffPng(1400);
    ASSERT_LT(broken.size(), Camera::maximumPhotoBytes);
    ASSERT_TRUE(QImage::fromData(broken).isNull()) << "the cut-off PNG must not decode";
    auto camera = makeCamera();
    LogRecorder log("velmo.model.camera");
    camera->addPhoto(photo(QStringLiteral("bad"), QStringLiteral("2010-06-01 20:00:00 PDT"), broken));
    QElapsedTimer clock;
    clock.start();
    camera->photos();
    const qint64 first = clock.restart();
    for (int repaint = 0; repaint < 20; ++repaint)
        camera->photos();
    const qint64 twenty = clock.elapsed();
    std::cout << "first read " << first << " ms, 20 more reads " << twenty << " ms\n";
    EXPECT_EQ(log.warnings().filter(QStringLiteral("does not decode")).size(), 1)
        << log.warnings().join(u'\n').toStdString();
    EXPECT_FALSE(camera->photos().first().contains(QStringLiteral("uiimage")));
    EXPECT_TRUE(camera->photos().first().value(QStringLiteral("thumbnail_failed")).toBool());

    // The photo sent again, whole this time: tried again, and it decodes.
    camera->addPhoto(photo(QStringLiteral("bad"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
    EXPECT_EQ(camera->photos().first().value(QStringLiteral("uiimage")).value<QImage>().height(),
              Camera::thumbnailHeight);
    EXPECT_FALSE(camera->photos().first().contains(QStringLiteral("thumbnail_failed")));

    // A restart tries once more (the failure is kept in memory only).
    camera->addPhoto(photo(QStringLiteral("bad"), QStringLiteral("2010-06-01 20:00:00 PDT"), broken));
    camera->photos();
    camera.reset();
    relaunchSettings();
    auto restarted = makeCamera();
    restarted->photos();
    restarted->photos();
    EXPECT_EQ(log.warnings().filter(QStringLiteral("does not decode")).size(), 3);
}

// File faults: a writer killed half-way, a full disk, links planted in the cache folder.
namespace {
using FileContents::entries;

// A photo of `bytes` size that still decodes: the JPEG decoder stops at the image's end marker.
QByteArray paddedJpeg(int bytes, Qt::GlobalColor colour) {
    QByteArray data = jpeg(88, 66, colour);
    data.append(QByteArray(bytes - data.size(), '\0'));
    return data;
}
} // namespace

TEST_F(CameraTest, AWriterKilledMidWayLeavesTheOldPhotoAndNoPartialFile) {
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
    const QString folder = camera->photoPath();
    const QByteArray oldImage = FileContents::bytes(camera->imageFilePath(QStringLiteral("p1")));
    const QByteArray oldRecord = FileContents::bytes(camera->recordFilePath(QStringLiteral("p1")));

    // The same photo again, 4 MiB this time; the writer is stopped at 1 MiB and killed.
    const QByteArray replacement = paddedJpeg(4 << 20, Qt::blue);
    const auto killed = ChildProcess::killWriterMidway(folder, 1 << 20, [&] {
        camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-02 20:00:00 PDT"), replacement));
    });
    ASSERT_TRUE(killed.error.isEmpty()) << killed.error.toStdString();
    EXPECT_EQ(killed.partialBytes, 1 << 20) << "the writer was killed with 1 MiB of its file written";
    std::cout << "partial file at the kill: " << killed.partialName.toStdString() << ", " << killed.partialBytes
              << " bytes\n";

    EXPECT_EQ(FileContents::bytes(camera->imageFilePath(QStringLiteral("p1"))), oldImage);
    EXPECT_EQ(FileContents::bytes(camera->recordFilePath(QStringLiteral("p1"))), oldRecord);
    // A file system with unnamed temporary files leaves nothing behind; on others a named
    // temporary stays until the next start.
    const QStringList left = entries(folder);
    for (const QString& name : left)
        EXPECT_TRUE(name == QLatin1String("p1.jpg") || name == QLatin1String("p1.data") ||
                    QRegularExpression(QStringLiteral("\\Ap1\\.(jpg|data)\\.[A-Za-z0-9]{6}\\z")).match(name).hasMatch())
            << name.toStdString();

    // The next start shows the old photo, and the folder holds its two files only.
    auto restarted = makeCamera();
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("p1.data"), QStringLiteral("p1.jpg")}));
    const PhotoList& photos = restarted->photos();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.first().value(QStringLiteral("date")).toDateTime(),
              QDateTime(QDate(2010, 6, 2), QTime(3, 0), Qt::UTC));
    EXPECT_EQ(photos.first().value(QStringLiteral("uiimage")).value<QImage>().height(), Camera::thumbnailHeight);
}

TEST_F(CameraTest, TemporariesOfAKilledWriterAreRemovedOnTheNextStart) {
    // What a killed writer leaves where the file system has no unnamed temporary files.
    auto camera = makeCamera();
    camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
    const QString folder = camera->photoPath();
    for (const char* name : {"p1.jpg.Ab12Cd", "p2.data.x9Y8z7", "notes.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    auto restarted = makeCamera();
    // Only the cache's own temporaries go; a file the cache did not name stays.
    EXPECT_EQ(entries(folder),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("p1.data"), QStringLiteral("p1.jpg")}));
    EXPECT_EQ(restarted->photos().size(), 1);
}

TEST_F(CameraTest, AFullDiskFailsTheWriteWithALogLineAndLosesNothing) {
    std::shared_ptr<Camera> camera;
    QByteArray oldImage, oldRecord;
    const QByteArray large = paddedJpeg(512 * 1024, Qt::blue);
    const auto report = ChildProcess::runOnFullDisk(
        dataDirectory(), 256 * 1024,
        [&] {
            camera = makeCamera();
            camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66)));
            oldImage = FileContents::bytes(camera->imageFilePath(QStringLiteral("p1")));
            oldRecord = FileContents::bytes(camera->recordFilePath(QStringLiteral("p1")));
        },
        [&] {
            QStringList failures;
            const auto fail = [&](bool ok, const QString& what) {
                if (!ok)
                    failures.append(what);
            };
            LogRecorder log("velmo.model.camera");
            camera->addPhoto(photo(QStringLiteral("p2"), QStringLiteral("2010-06-02 20:00:00 PDT"), large));
            const QString p2 = camera->imageFilePath(QStringLiteral("p2"));
            fail(!log.warnings().isEmpty() && log.warnings().first().contains(p2),
                 QStringLiteral("no log line names %1: %2").arg(p2, log.warnings().join(QLatin1Char('|'))));
            fail(FileContents::bytes(camera->imageFilePath(QStringLiteral("p1"))) == oldImage,
                 QStringLiteral("p1.jpg changed"));
            fail(FileContents::bytes(camera->recordFilePath(QStringLiteral("p1"))) == oldRecord,
                 QStringLiteral("p1.data changed"));
            const QStringList left = entries(camera->photoPath());
            fail(!left.contains(QStringLiteral("p2.jpg")) && left.filter(QStringLiteral(".jpg.")).isEmpty(),
                 QStringLiteral("a partial image was left: ") + left.join(QLatin1Char(' ')));
            // The photo stays for this run, its bytes in memory, thumbnail and all.
            const PhotoList& photos = camera->photos();
            fail(photos.size() == 2, QStringLiteral("%1 photos held").arg(photos.size()));
            if (!photos.isEmpty()) {
                fail(photos.first().value(QStringLiteral("id")).toString() == QLatin1String("p2"),
                     QStringLiteral("the newest photo is not p2"));
                fail(Camera::imageData(photos.first()) == large, QStringLiteral("p2's bytes are lost"));
                fail(photos.first().value(QStringLiteral("uiimage")).value<QImage>().height() ==
                         Camera::thumbnailHeight,
                     QStringLiteral("p2 has no thumbnail"));
            }
            return failures;
        });
    std::cout << "full disk made by: " << report.method.toStdString() << "\n";
    RecordProperty("full_disk", report.method.toStdString());
    EXPECT_FALSE(report.method.isEmpty());
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(QLatin1Char('\n')).toStdString();
}

// A link planted in the cache, to a file or folder outside it, is neither read nor written through.
TEST_F(CameraTest, LinksPlantedInTheCacheAreNeverFollowedOutOfIt) {
    // The files outside: another camera's photo, whose record is perfectly valid.
    auto other = makeCamera("<d t='Camera' i='cam-2' n='Yard'/>");
    other->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-01 20:00:00 PDT"), jpeg(88, 66, Qt::green)));
    const QString outsideFolder = other->photoPath();
    const QString outsideImage = other->imageFilePath(QStringLiteral("p1"));
    const QString outsideRecord = other->recordFilePath(QStringLiteral("p1"));
    const QByteArray outsideImageBytes = FileContents::bytes(outsideImage);
    const QByteArray outsideRecordBytes = FileContents::bytes(outsideRecord);
    const QByteArray replacement = jpeg(88, 66, Qt::blue);
    const QString cameraFolder = Camera::documentsDirectory() + QStringLiteral("/cam-1");

    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"links in the photo's file names",
         [&] {
             QDir().mkpath(cameraFolder + QStringLiteral("/camera-images"));
             QFile::link(outsideImage, cameraFolder + QStringLiteral("/camera-images/p1.jpg"));
             QFile::link(outsideRecord, cameraFolder + QStringLiteral("/camera-images/p1.data"));
         }},
        {"the images folder a link",
         [&] {
             QDir().mkpath(cameraFolder);
             QFile::link(outsideFolder, cameraFolder + QStringLiteral("/camera-images"));
         }},
        {"the camera's folder a link", [&] { QFile::link(outsideFolder + QStringLiteral("/.."), cameraFolder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cameraFolder).removeRecursively();
        QFile::remove(cameraFolder);
        c.plant();

        // Reading: the outside photo is not restored, counted as cached, or read.
        auto camera = makeCamera();
        EXPECT_TRUE(camera->storedPhotos().isEmpty());
        EXPECT_FALSE(camera->isCached(QStringLiteral("p1")));
        PhotoRecord planted;
        planted.insert(QStringLiteral("url"),
                       QUrl::fromLocalFile(camera->imageFilePath(QStringLiteral("p1"))).toString());
        EXPECT_TRUE(Camera::imageData(planted).isEmpty());

        // Writing: the photo lands inside, the outside files stay as they were.
        camera->addPhoto(photo(QStringLiteral("p1"), QStringLiteral("2010-06-02 20:00:00 PDT"), replacement));
        EXPECT_EQ(FileContents::bytes(outsideImage), outsideImageBytes);
        EXPECT_EQ(FileContents::bytes(outsideRecord), outsideRecordBytes);
        EXPECT_EQ(entries(outsideFolder), (QStringList{QStringLiteral("p1.data"), QStringLiteral("p1.jpg")}));
        const QFileInfo image(camera->imageFilePath(QStringLiteral("p1")));
        EXPECT_FALSE(image.isSymLink());
        EXPECT_FALSE(QFileInfo(camera->photoPath()).isSymLink());
        EXPECT_FALSE(QFileInfo(cameraFolder).isSymLink());
        EXPECT_EQ(FileContents::bytes(image.filePath()), replacement);
        EXPECT_TRUE(image.canonicalFilePath().startsWith(QFileInfo(Camera::documentsDirectory()).canonicalFilePath() +
                                                         QStringLiteral("/cam-1/")));
    }
}

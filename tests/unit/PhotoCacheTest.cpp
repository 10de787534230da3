// The limit on the cameras' photos on disk: eviction order, the setting, the index across a
// restart, a damaged index, and files outside the cache that must never go.
#include <functional>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "model/Camera.h"
#include "model/PhotoCache.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "support/FileContents.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/TestEnvironment.h"

namespace {
constexpr int mebibyte = 1024 * 1024;

// A photo of about `mebibytes` MiB that still decodes (the JPEG decoder stops at the image's end
// marker), taken at `hour` on 1 June 2010.
PhotoRecord photoOfSize(const QString& id, int hour, int mebibytes) {
    QByteArray data = ModelFixtures::jpeg(88, 66);
    data.append(QByteArray(mebibytes * mebibyte - data.size(), '\0'));
    PhotoRecord record;
    record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("date"), QStringLiteral("2010-06-01 %1:00:00 PDT").arg(hour, 2, 10, QLatin1Char('0')));
    record.insert(QStringLiteral("data"), data);
    return record;
}

// Returns once the clock has moved on, so that two uses of the cache are a millisecond apart.
void nextMillisecond() {
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    while (QDateTime::currentMSecsSinceEpoch() == start)
        QThread::yieldCurrentThread();
}

QStringList photoIds(Camera& camera) {
    QStringList ids;
    for (const PhotoRecord& record : camera.photos())
        ids.append(record.value(QStringLiteral("id")).toString());
    return ids;
}

// What the camera folders hold, in bytes: the cache's count must be the disk's.
qint64 bytesInCameraFolders() {
    qint64 bytes = 0;
    QDirIterator files(Camera::documentsDirectory(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (files.fileInfo().dir().dirName() == QLatin1String("camera-images") &&
            QRegularExpression(QStringLiteral("\\.(jpg|data)\\z")).match(files.fileName()).hasMatch())
            bytes += files.fileInfo().size();
    }
    return bytes;
}

QByteArray indexOf(const QList<std::pair<QString, qint64>>& entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << quint32(0x56504349) << quint16(1) << quint32(entries.size());
    for (const auto& [key, lastUsed] : entries)
        out << key << lastUsed << qint64(0);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified = QDateTime()) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.flush();
    if (modified.isValid())
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

class PhotoCacheTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        DeviceInfo::current().setScreenSize(QSize(320, 480));
        sent = std::make_unique<RecordingSiteCommands>();
        PhotoCache::setLimitMegabytes(PhotoCache::smallestLimitMegabytes);
    }
    void TearDown() override {
        sent.reset();
        TestEnvironment::TearDown();
    }

    static std::shared_ptr<Camera> cameraNamed(const QString& identifier) {
        const QByteArray xml = QStringLiteral("<d t='Camera' i='%1'/>").arg(identifier).toUtf8();
        return ModelFixtures::deviceOf<Camera>(xml.constData());
    }
    static void add(Camera& camera, const QString& id, int hour, int mebibytes = 3) {
        camera.addPhoto(photoOfSize(id, hour, mebibytes));
        nextMillisecond();
    }

    std::unique_ptr<RecordingSiteCommands> sent;
};
} // namespace

// Two cameras share the limit; the photo shown longest ago goes first, whichever camera holds it,
// and its camera stops listing it.
TEST_F(PhotoCacheTest, ThePhotoShownLongestAgoIsEvictedFirst) {
    auto porch = cameraNamed(QStringLiteral("porch"));
    auto yard = cameraNamed(QStringLiteral("yard"));
    add(*porch, QStringLiteral("a"), 1);
    add(*yard, QStringLiteral("b"), 2);
    add(*porch, QStringLiteral("c"), 3);
    add(*yard, QStringLiteral("d"), 4);
    add(*porch, QStringLiteral("e"), 5);
    porch->photoShown(QStringLiteral("a"));
    nextMillisecond();
    PhotoCache& cache = PhotoCache::shared();
    EXPECT_EQ(cache.evictionOrder(), (QStringList{"yard/b", "porch/c", "yard/d", "porch/e", "porch/a"}));
    EXPECT_EQ(cache.totalBytes(), bytesInCameraFolders());

    // 15 MiB and a little: a sixth photo of 3 MiB takes b, the photo shown longest ago.
    add(*yard, QStringLiteral("f"), 6);
    EXPECT_FALSE(QFile::exists(yard->imageFilePath(QStringLiteral("b"))));
    EXPECT_FALSE(QFile::exists(yard->recordFilePath(QStringLiteral("b"))));
    EXPECT_EQ(photoIds(*yard), (QStringList{"f", "d"}));
    EXPECT_EQ(photoIds(*porch), (QStringList{"e", "c", "a"}));
    EXPECT_LE(cache.totalBytes(), cache.limitBytes());
    EXPECT_EQ(cache.totalBytes(), bytesInCameraFolders());

    // Showing c's row in the camera's screen keeps it; d goes next.
    porch->photoShown(QStringLiteral("c"));
    nextMillisecond();
    add(*porch, QStringLiteral("g"), 7);
    EXPECT_EQ(photoIds(*yard), QStringList{"f"});
    EXPECT_EQ(photoIds(*porch), (QStringList{"g", "e", "c", "a"}));
    EXPECT_EQ(cache.totalBytes(), bytesInCameraFolders());
    // An evicted photo is no longer cached: the next list that names it fetches it again.
    EXPECT_FALSE(yard->isCached(QStringLiteral("d")));
}

TEST_F(PhotoCacheTest, TheLimitIsASettingWithinBounds) {
    struct Case {
        const char* stored; // null: never set
        int megabytes;
    };
    const Case cases[] = {{nullptr, 256}, {"64", 64},     {" 512 ", 512},      {"3", 16},
                          {"-5", 16},     {"a lot", 256}, {"99999999", 65536}, {"", 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(unset)");
        if (c.stored)
            SettingsStore::standard()->setStringForKey(QString::fromUtf8(c.stored), SettingsKeys::photoCacheMegabytes);
        else
            SettingsStore::standard()->removeObjectForKey(SettingsKeys::photoCacheMegabytes);
        EXPECT_EQ(PhotoCache::limitMegabytes(), c.megabytes);
        EXPECT_EQ(PhotoCache::shared().limitBytes(), qint64(c.megabytes) * mebibyte);
    }

    // Lowering the limit evicts at once, down to it.
    PhotoCache::setLimitMegabytes(64);
    auto porch = cameraNamed(QStringLiteral("porch"));
    for (int hour = 1; hour <= 7; ++hour)
        add(*porch, QStringLiteral("p%1").arg(hour), hour);
    ASSERT_EQ(porch->photos().size(), 7);
    PhotoCache::setLimitMegabytes(16);
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::photoCacheMegabytes), QStringLiteral("16"));
    EXPECT_EQ(photoIds(*porch), (QStringList{"p7", "p6", "p5", "p4", "p3"}));
    EXPECT_LE(PhotoCache::shared().totalBytes(), 16 * mebibyte);
    EXPECT_EQ(PhotoCache::limitText(256), QStringLiteral("256 MB"));
    EXPECT_EQ(PhotoCache::limitText(2048), QStringLiteral("2 GB"));
}

// The order of use is saved; without an index (a run that ended before writing it, an older
// version's cache) the files' dates give it, and every file is counted.
TEST_F(PhotoCacheTest, TheOrderOfUseSurvivesARestart) {
    auto porch = cameraNamed(QStringLiteral("porch"));
    add(*porch, QStringLiteral("a"), 1, 1);
    add(*porch, QStringLiteral("b"), 2, 1);
    add(*porch, QStringLiteral("c"), 3, 1);
    porch->photoShown(QStringLiteral("a"));
    const QStringList order = PhotoCache::shared().evictionOrder();
    ASSERT_EQ(order, (QStringList{"porch/b", "porch/c", "porch/a"}));
    const qint64 total = PhotoCache::shared().totalBytes();
    const QString index = PhotoCache::shared().indexFilePath();

    relaunchSettings();
    EXPECT_TRUE(QFileInfo(index).isFile());
    EXPECT_EQ(PhotoCache::shared().evictionOrder(), order);
    EXPECT_EQ(PhotoCache::shared().totalBytes(), total);

    relaunchSettings();
    ASSERT_TRUE(QFile::remove(index));
    EXPECT_EQ(PhotoCache::shared().evictionOrder(), (QStringList{"porch/a", "porch/b", "porch/c"}))
        << "by the files' dates";
    EXPECT_EQ(PhotoCache::shared().totalBytes(), total);

    // An older version's cache, far over the limit, is brought under it at the first start.
    const QDateTime lastYear = QDateTime::currentDateTime().addYears(-1);
    for (int i = 0; i < 8; ++i)
        writeFile(porch->photoPath() + QStringLiteral("/old%1.jpg").arg(i), QByteArray(3 * mebibyte, 'x'),
                  lastYear.addSecs(i));
    relaunchSettings();
    EXPECT_LE(PhotoCache::shared().totalBytes(), PhotoCache::shared().limitBytes());
    EXPECT_EQ(PhotoCache::shared().totalBytes(), bytesInCameraFolders());
    EXPECT_TRUE(PhotoCache::shared().contains(QStringLiteral("porch"), QStringLiteral("c"))) << "the newest stay";
}

// An index that cannot be read is moved aside with a log line naming it; no photo is lost or left
// uncounted, and the next index is a good one.
TEST_F(PhotoCacheTest, ADamagedIndexLosesNoPhoto) {
    auto porch = cameraNamed(QStringLiteral("porch"));
    add(*porch, QStringLiteral("a"), 1, 1);
    add(*porch, QStringLiteral("b"), 2, 1);
    add(*porch, QStringLiteral("c"), 3, 1);
    const QString index = PhotoCache::shared().indexFilePath();
    const QString aside = index + QStringLiteral(".damaged");
    const qint64 total = PhotoCache::shared().totalBytes();
    PhotoCache::resetSharedForTesting();
    const QByteArray good = FileContents::bytes(index);
    ASSERT_FALSE(good.isEmpty());
    const QString elsewhere = dataDirectory() + QStringLiteral("/elsewhere.txt");
    writeFile(elsewhere, "someone else's file");

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"garbage", [&] { writeFile(index, "not an index at all"); }},
        {"empty", [&] { writeFile(index, QByteArray()); }},
        {"cut short", [&] { writeFile(index, good.left(good.size() / 2)); }},
        {"bytes after the end", [&] { writeFile(index, good + "xyz"); }},
        {"an absurd count",
         [&] {
             QByteArray bytes = good.left(6);
             bytes.append("\xff\xff\xff\xff", 4);
             writeFile(index, bytes);
         }},
        {"a folder in its place", [&] { QDir().mkpath(index); }},
        {"a link to another file", [&] { QFile::link(elsewhere, index); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(index);
        QDir(aside).removeRecursively();
        QFile::remove(aside);
        c.damage();

        LogRecorder log("velmo.model.camera");
        PhotoCache& cache = PhotoCache::shared();
        ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        EXPECT_TRUE(log.warnings().first().contains(index));
        EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("moved to")))
            << log.warnings().first().toStdString();
        EXPECT_TRUE(QFileInfo(aside).exists() || QFileInfo(aside).isSymLink()) << "kept for a look";
        EXPECT_EQ(cache.totalBytes(), total);
        for (const char* id : {"a", "b", "c"})
            EXPECT_TRUE(cache.contains(QStringLiteral("porch"), QLatin1String(id))) << id;
        EXPECT_EQ(FileContents::bytes(elsewhere), "someone else's file");

        // The cameras still show every photo, and the next start reads a good index again.
        auto restarted = cameraNamed(QStringLiteral("porch"));
        EXPECT_EQ(photoIds(*restarted), (QStringList{"c", "b", "a"}));
        PhotoCache::resetSharedForTesting();
        LogRecorder again("velmo.model.camera");
        EXPECT_EQ(PhotoCache::shared().totalBytes(), total);
        EXPECT_TRUE(again.warnings().isEmpty()) << again.warnings().join(u'\n').toStdString();
        PhotoCache::resetSharedForTesting();
    }
}

// Identifiers come from sites and the index from disk: neither reaches a file outside the camera
// folders' images, however hostile, while the cache evicts over and over.
TEST_F(PhotoCacheTest, NothingOutsideTheCacheIsEverDeleted) {
    const QString documents = Camera::documentsDirectory();
    const QStringList outside = {
        dataDirectory() + QStringLiteral("/victim.jpg"),
        dataDirectory() + QStringLiteral("/victim.data"),
        documents + QStringLiteral("/loose.jpg"),
        documents + QStringLiteral("/porch/stray.jpg"),
        documents + QStringLiteral("/porch/camera-images/sub/inner.jpg"),
        documents + QStringLiteral("/porch/camera-images/.hidden.jpg"),
    };
    PhotoCache::resetSharedForTesting();
    for (const QString& path : outside)
        writeFile(path, QByteArray(2 * mebibyte, 'v'));
    // A link in the images folder to a file outside, and an index naming files outside.
    QDir().mkpath(documents + QStringLiteral("/porch/camera-images"));
    ASSERT_TRUE(QFile::link(outside[0], documents + QStringLiteral("/porch/camera-images/linked.jpg")));
    writeFile(dataDirectory() + QStringLiteral("/photo-cache.index"),
              indexOf({{QStringLiteral("../../victim"), 0},
                       {QStringLiteral("porch/../../../victim"), 0},
                       {QStringLiteral("../victim"), 0},
                       {QStringLiteral("porch/camera-images/sub/inner"), 0}}));
    PhotoCache::resetSharedForTesting();

    auto hostile = cameraNamed(QStringLiteral("../../.."));
    auto porch = cameraNamed(QStringLiteral("porch"));
    const QStringList ids = {QStringLiteral("../../../victim"),
                             QStringLiteral("../victim"),
                             QStringLiteral(".."),
                             QStringLiteral("~"),
                             QStringLiteral("a/b"),
                             QStringLiteral("ordinary")};
    int hour = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& id : ids) {
            add(*hostile, id, ++hour % 24);
            add(*porch, id, hour % 24);
        }
    }
    PhotoCache& cache = PhotoCache::shared();
    EXPECT_LE(cache.totalBytes(), cache.limitBytes());
    EXPECT_EQ(cache.totalBytes(), bytesInCameraFolders());
    for (const QString& path : outside)
        EXPECT_EQ(QFileInfo(path).size(), 2 * mebibyte) << path.toStdString();
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/porch/camera-images/linked.jpg")).isSymLink());
}

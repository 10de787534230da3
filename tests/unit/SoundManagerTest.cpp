/*
 * Drives the shared SoundManager through play() and judges it by its signals and its count of
 * active players. The cases are a sound that plays to its end, repeated requests, names that play
 * nothing, broken or empty files, and a missing media service or sound module. Spies are attached
 * before play(), because released can be emitted before play() returns. Playback itself needs the
 * event loop, so tests that expect it wait on a spy. The manager and its resource directory are
 * reached through static functions and outlast a test, so the fixture resets both.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "model/SoundManager.h"
#include "support/LogRecorder.h"
#include "support/ModuleFolder.h"
#include "support/TestEnvironment.h"

namespace {
class SoundManagerTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        SoundManager::resetSharedForTesting();
    }
    void TearDown() override {
        SoundManager::resetSharedForTesting();
        // Some tests point the directory at a QTemporaryDir, which is deleted when the test body
        // returns, so that path must not stay set for the next test.
        SoundManager::setResourceDirectory(QString());
        TestEnvironment::TearDown();
    }
};
} // namespace

TEST_F(SoundManagerTest, SharedManagerIsOneInstance) {
    EXPECT_EQ(SoundManager::sharedManager(), SoundManager::sharedManager());
}

TEST_F(SoundManagerTest, BeaconResourceIsAnMp3) {
    QFile beacon(SoundManager::resourceDirectory() + QStringLiteral("/beacon.mp3"));
    ASSERT_TRUE(beacon.open(QIODevice::ReadOnly));
    // Three bytes cover both forms. A frame sync is eleven set bits: 0xFF, then the top three bits
    // of the next byte, so 0xFF 0xFB passes because 0xFB & 0xE0 is 0xE0.
    const QByteArray head = beacon.read(3);
    // An MPEG audio frame sync, or an ID3 tag in front of one.
    EXPECT_TRUE(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0));
}

// The tests play into GStreamer's fakesink (see the test main): a real media service that decodes
// the sound and plays it to the end, with no sound card needed.
TEST_F(SoundManagerTest, BeaconPlaysToTheEndAndItsPlayerIsKeptUntilThen) {
    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy finished(sound, &SoundManager::finished);
    QSignalSpy released(sound, &SoundManager::released);
    sound->play(QStringLiteral("beacon"));
    // A player that finds no media service is released inside play(), so an emission already
    // present here means there is nothing to wait for.
    ASSERT_TRUE(released.isEmpty()) << "no media service here";
    EXPECT_EQ(sound->activePlayerCount(), 1);
    ASSERT_TRUE(released.wait(30000));
    // Must stop the test on failure, since first() below needs a non-empty list.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first().toString(), QStringLiteral("beacon"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toString(), QStringLiteral("beacon"));
    EXPECT_EQ(released.first().first().toString(), QStringLiteral("beacon"));
    EXPECT_EQ(sound->activePlayerCount(), 0);
}

// Any roster contact may ask for a beacon as often as it likes: one sounds at a time, and the
// next request after it has ended sounds again.
TEST_F(SoundManagerTest, OneBeaconAtATime) {
    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy released(sound, &SoundManager::released);
    // All five requests are made before the event loop runs again, so the later four meet a player
    // that has not yet reported started.
    for (int i = 0; i < 5; ++i)
        sound->play(QStringLiteral("beacon"));
    ASSERT_TRUE(released.isEmpty()) << "no media service here";
    EXPECT_EQ(sound->activePlayerCount(), 1);
    ASSERT_TRUE(started.wait(30000));
    sound->play(QStringLiteral("beacon"));
    EXPECT_EQ(sound->activePlayerCount(), 1) << "asked again while it plays";
    ASSERT_TRUE(released.wait(30000));
    // Keeps the event loop running a little longer, so that a wrongly queued second playback would
    // show up in the counts below.
    QTest::qWait(200);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(released.size(), 1);

    sound->play(QStringLiteral("beacon"));
    EXPECT_EQ(sound->activePlayerCount(), 1);
    ASSERT_TRUE(released.wait(30000));
    // Seven requests in all give two starts: one for the first six, one for the request made after
    // the release.
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(sound->activePlayerCount(), 0);
}

// Without any media service (no multimedia plugin found) the player is dropped at once.
TEST_F(SoundManagerTest, WithoutAMediaServiceNothingPlaysAndThePlayerIsDropped) {
    // Library paths belong to the whole process, so they are saved here and put back on both ways
    // out of the test.
    const QStringList pluginFolders = QCoreApplication::libraryPaths();
    QTemporaryDir noPlugins;
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    // A plugin that is already loaded stays usable whatever the paths say, so a throwaway player
    // probes whether the empty folder had any effect.
    if (QMediaPlayer().isAvailable()) {
        QCoreApplication::setLibraryPaths(pluginFolders);
        GTEST_SKIP() << "an earlier test of this process has loaded the media service";
    }
    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy released(sound, &SoundManager::released);
    sound->play(QStringLiteral("beacon"));
    QCoreApplication::setLibraryPaths(pluginFolders);
    // Checked without waiting: the release has to happen during play() itself.
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(sound->activePlayerCount(), 0);
    // Delivers anything still queued, so that a late started would be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(SoundManagerTest, MissingOrUnsafeSoundNamesPlayNothing) {
    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    for (const QString& name : {QStringLiteral("no-such-sound"), QString(), QStringLiteral("../beacon"),
                                QStringLiteral("/sounds/beacon"), QStringLiteral(".beacon")})
        sound->play(name);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(sound->activePlayerCount(), 0);
}

TEST_F(SoundManagerTest, UndecodableSoundIsReleasedWithoutCrashing) {
    QTemporaryDir directory;
    QFile noise(directory.filePath(QStringLiteral("beacon.mp3")));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // A run of 'x' holds neither an ID3 tag nor a 0xFF sync byte, yet the file exists and is not
    // empty.
    noise.write(QByteArray(2048, 'x'));
    noise.close();
    SoundManager::setResourceDirectory(directory.path());

    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy finished(sound, &SoundManager::finished);
    QSignalSpy released(sound, &SoundManager::released);
    sound->play(QStringLiteral("beacon"));
    // The failure may be reported during play() or later. wait() only notices new emissions, so
    // the count is tested first; otherwise an early release would run into the timeout.
    ASSERT_TRUE(released.count() == 1 || released.wait(30000));
    EXPECT_TRUE(started.isEmpty()) << "never playing";
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(sound->activePlayerCount(), 0);
}

TEST_F(SoundManagerTest, EmptySoundFilePlaysNothing) {
    QTemporaryDir directory;
    QFile empty(directory.filePath(QStringLiteral("beacon.mp3")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    SoundManager::setResourceDirectory(directory.path());
    SoundManager::sharedManager()->play(QStringLiteral("beacon"));
    EXPECT_EQ(SoundManager::sharedManager()->activePlayerCount(), 0) << "no player made";
}

// Qt Multimedia comes with the sound module. Without a usable one the sound is dropped as one
// without a media service is: nothing plays, nothing is kept, and the log says why.
TEST_F(SoundManagerTest, WithoutTheSoundModuleNothingPlaysAndNothingIsKept) {
    enum class Module { Missing, NotALibrary, OfAnotherKind };
    const struct {
        const char* what;
        Module module;
        bool loaderWarns;
    } cases[] = {
        {"missing", Module::Missing, true},
        {"not a library", Module::NotALibrary, true},
        {"a module of another kind", Module::OfAnotherKind, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("velmo-sound.so"));
        if (c.module == Module::NotALibrary) {
            QFile garbage(target);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, 'x'));
        } else if (c.module == Module::OfAnotherKind) {
            ASSERT_TRUE(QFile::copy(ModuleFolder::builtModules() + QStringLiteral("/velmo-contacts.so"), target));
        }
        // Declared after the temporary folder, so it is destroyed before the folder is deleted at
        // the end of each pass.
        ModuleFolder modules(folder.path());
        LogRecorder log("velmo.platform");
        auto* sound = SoundManager::sharedManager();
        // Fresh spies in each pass start from zero, which lets every case expect exactly one
        // release.
        QSignalSpy started(sound, &SoundManager::started);
        QSignalSpy released(sound, &SoundManager::released);
        sound->play(QStringLiteral("beacon"));
        EXPECT_EQ(released.size(), 1);
        EXPECT_EQ(sound->activePlayerCount(), 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(started.isEmpty());
        // Only warnings that mention velmo-sound count. The copied contacts module is a real
        // library, so no loader warning is expected for it.
        EXPECT_EQ(log.warnings().filter(QStringLiteral("velmo-sound")).size(), c.loaderWarns ? 1 : 0)
            << log.warnings().join(QLatin1Char('\n')).toStdString();
    }
}

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "model/SoundManager.h"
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
    const QByteArray head = beacon.read(3);
    // An MPEG audio frame sync, or an ID3 tag in front of one.
    EXPECT_TRUE(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0));
}

// Plays the beacon where there is audio output and drops the player either way: once it has
// played to the end, or once the media service reports it cannot play here.
TEST_F(SoundManagerTest, BeaconPlayerIsKeptUntilItFinishes) {
    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy released(sound, &SoundManager::released);
    sound->play(QStringLiteral("beacon"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first().toString(), QStringLiteral("beacon"));
    if (released.isEmpty()) {
        // Playing: the player is held until it reports the end.
        EXPECT_EQ(sound->activePlayerCount(), 1);
        ASSERT_TRUE(released.wait(10000));
    }
    EXPECT_EQ(released.first().first().toString(), QStringLiteral("beacon"));
    EXPECT_EQ(sound->activePlayerCount(), 0);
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
    noise.write(QByteArray(2048, 'x'));
    noise.close();
    SoundManager::setResourceDirectory(directory.path());

    auto* sound = SoundManager::sharedManager();
    QSignalSpy started(sound, &SoundManager::started);
    QSignalSpy released(sound, &SoundManager::released);
    sound->play(QStringLiteral("beacon"));
    ASSERT_EQ(started.size(), 1);
    ASSERT_TRUE(released.count() == 1 || released.wait(10000));
    EXPECT_EQ(sound->activePlayerCount(), 0);
}

TEST_F(SoundManagerTest, EmptySoundFilePlaysNothing) {
    QTemporaryDir directory;
    QFile empty(directory.filePath(QStringLiteral("beacon.mp3")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    SoundManager::setResourceDirectory(directory.path());
    QSignalSpy started(SoundManager::sharedManager(), &SoundManager::started);
    SoundManager::sharedManager()->play(QStringLiteral("beacon"));
    EXPECT_TRUE(started.isEmpty());
}

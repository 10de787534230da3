/*
 * Exercises replay of a recorded NMEA log as a Qt position source: what is parsed from the log,
 * then how the fixes are played back. The second constructor argument scales the recorded gaps
 * between fixes, so tests that don't measure time pass 0.0. Fixes can be read from the source
 * straight after construction, while playback begins with startUpdates and needs a running event
 * loop, which the spies' wait calls provide. Spies and handlers are therefore connected before
 * startUpdates.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/NmeaReplaySource.h"

namespace {
QString trackPath() {
    return QStringLiteral(VELMO_FIXTURES_DIR "/location-track.nmea");
}
} // namespace

TEST(NmeaReplaySourceTest, ReadsOneFixPerRecordedMomentWithDateAndPosition) {
    NmeaReplaySource source(trackPath(), 0.0);
    const auto& fixes = source.fixes();
    // Seven moments, each written as an RMC and a GGA sentence.
    ASSERT_EQ(fixes.size(), 7);
    // Only RMC sentences carry a date, GGA ones have just the time of day, so a full timestamp
    // depends on the RMC half of the pair.
    EXPECT_EQ(fixes.first().timestamp(), QDateTime(QDate(2010, 6, 1), QTime(12, 0, 0), Qt::UTC));
    EXPECT_EQ(fixes.last().timestamp(), QDateTime(QDate(2010, 6, 1), QTime(12, 0, 30), Qt::UTC));
    EXPECT_NEAR(fixes.first().coordinate().latitude(), 37.3317, 1e-9);
    EXPECT_NEAR(fixes.first().coordinate().longitude(), -122.0303, 1e-9);
    EXPECT_NEAR(fixes.at(0).coordinate().distanceTo(fixes.at(1).coordinate()), 50.0, 0.5);
}

TEST(NmeaReplaySourceTest, ReplaysEveryFixInOrderAndAdvancesItsClock) {
    NmeaReplaySource source(trackPath(), 0.0);
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    QSignalSpy finished(&source, &NmeaReplaySource::trackFinished);
    QList<QDateTime> clockAtDelivery;
    // Reads the clock inside the delivery: replayTime must already stand at a fix's timestamp when
    // positionUpdated is emitted for it.
    QObject::connect(&source, &QGeoPositionInfoSource::positionUpdated, &source,
                     [&](const QGeoPositionInfo&) { clockAtDelivery.append(source.replayTime()); });
    source.startUpdates();
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_EQ(positions.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(clockAtDelivery.at(i), source.fixes().at(i).timestamp());
    // The source goes inactive by itself after the last fix, with no call to stopUpdates.
    EXPECT_FALSE(source.isActive());
}

TEST(NmeaReplaySourceTest, StoppedReplayDeliversNothingMore) {
    NmeaReplaySource source(trackPath(), 0.0);
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    // Stops the source from within its own signal, while the first fix is still being delivered.
    QObject::connect(&source, &QGeoPositionInfoSource::positionUpdated, &source,
                     [&](const QGeoPositionInfo&) { source.stopUpdates(); });
    source.startUpdates();
    ASSERT_TRUE(positions.wait(2000));
    EXPECT_FALSE(source.isActive());
    // Gives a next fix that was already queued the chance to arrive; without this turn of the
    // event loop the count below would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(positions.size(), 1);
}

TEST(NmeaReplaySourceTest, RecordedSpacingIsKeptAtFullTimeScale) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("two.nmea"));
    // Each sentence ends in the XOR of the characters between $ and *, so an edited sentence needs
    // a new checksum. The second differs from the first in 0 to 3, 0 to 2 and 2 to 9, which
    // together flip 0A and turn 4A into 40.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two fixes 0.3 seconds apart.
    file.write("$GPRMC,120000.00,A,3719.9020,N,12201.8180,W,0.5,0.0,010610,,,A*4A\r\n"
               "$GPRMC,120000.30,A,3719.9290,N,12201.8180,W,0.5,0.0,010610,,,A*40\r\n");
    // Closing flushes the buffered sentences to disk before the source opens the same path.
    file.close();
    NmeaReplaySource source(path, 1.0);
    ASSERT_EQ(source.fixes().size(), 2);
    QSignalSpy finished(&source, &NmeaReplaySource::trackFinished);
    QElapsedTimer timer;
    timer.start();
    source.startUpdates();
    ASSERT_TRUE(finished.wait(5000));
    // A lower bound only, 10 ms under the recorded 300 ms; a slow machine may take longer.
    EXPECT_GE(timer.elapsed(), 290);
}

TEST(NmeaReplaySourceTest, UnreadableLogFailsAsUnknownSource) {
    NmeaReplaySource source(QStringLiteral("/nonexistent/track.nmea"), 0.0);
    QList<QGeoPositionInfoSource::Error> errors;
    // error is both a getter and a signal, so qOverload has to pick the one that takes an Error.
    QObject::connect(&source, qOverload<QGeoPositionInfoSource::Error>(&QGeoPositionInfoSource::error), &source,
                     [&](QGeoPositionInfoSource::Error e) { errors.append(e); });
    source.startUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 2000));
    EXPECT_EQ(errors, QList<QGeoPositionInfoSource::Error>{QGeoPositionInfoSource::UnknownSourceError});
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::UnknownSourceError);
}

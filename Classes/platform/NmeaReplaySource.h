#pragma once

#include <QDateTime>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QList>
#include <QString>
#include <QTimer>

// A position source that replays a recorded NMEA log (the sentences Qt's NMEA reader understands,
// "$GPRMC" with its date among them) for the demo and the tests. Fixes are delivered with the
// spacing they were recorded with, multiplied by `timeScale`; 0 delivers each fix on its own turn
// of the event loop, as fast as it goes. An unreadable log fails with UnknownSourceError on start.
class NmeaReplaySource : public QGeoPositionInfoSource {
    Q_OBJECT
public:
    explicit NmeaReplaySource(const QString& filePath, double timeScale = 1.0, QObject* parent = nullptr);

    // Every fix of the log, in recorded order.
    const QList<QGeoPositionInfo>& fixes() const { return m_fixes; }
    // The recorded time of the fix delivered last; invalid before the first. A replay's clock.
    QDateTime replayTime() const { return m_replayTime; }
    bool isActive() const { return m_active; }

    void setUpdateInterval(int msec) override;
    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override { return m_error; }

public slots:
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

signals:
    // The last fix of the log was delivered.
    void trackFinished();

private:
    void load(const QString& filePath);
    void scheduleNext();
    void deliverNext();
    void fail(Error error);

    QList<QGeoPositionInfo> m_fixes;
    int m_next = 0;
    double m_timeScale;
    QTimer m_timer;
    bool m_active = false;
    bool m_singleUpdate = false;
    QDateTime m_replayTime;
    QGeoPositionInfo m_lastDelivered;
    Error m_error = NoError;
    bool m_readable = false;
};

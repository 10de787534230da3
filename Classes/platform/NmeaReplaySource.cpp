/*
 * Loads the whole log into m_fixes at construction, then plays it back through one single-shot
 * timer. scheduleNext() arms the timer with the scaled gap to the next fix, and deliverNext()
 * emits that fix and calls scheduleNext() again, until the log ends or stopUpdates() is called.
 * m_next keeps its place across a stop, so a later start resumes there and not at the beginning.
 */
#include "platform/NmeaReplaySource.h"

#include <algorithm>

#include <QFile>
#include <QLoggingCategory>
#include <QNmeaPositionInfoSource>

#include "platform/PlatformLog.h"

namespace {
// Qt's own NMEA sentence reader, reached through the hook its NMEA source offers subclasses.
class NmeaSentenceReader : public QNmeaPositionInfoSource {
public:
    NmeaSentenceReader()
        : QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode) {}

    bool read(const QByteArray& sentence, QGeoPositionInfo* info, bool* hasFix) {
        return parsePosInfoFromNmeaData(sentence.constData(), int(sentence.size()), info, hasFix);
    }
};
} // namespace

NmeaReplaySource::NmeaReplaySource(const QString& filePath, double timeScale, QObject* parent)
    : QGeoPositionInfoSource(parent)
    , m_timeScale(std::max(0.0, timeScale)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NmeaReplaySource::deliverNext);
    load(filePath);
}

void NmeaReplaySource::load(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNmea) << "cannot read NMEA log" << filePath << file.errorString();
        return;
    }
    // Readable means only that the file opened. With no usable fix in it, startUpdates() goes
    // straight to trackFinished(), while requestUpdate() fails.
    m_readable = true;
    NmeaSentenceReader reader;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (!line.startsWith('$'))
            continue;
        QGeoPositionInfo info;
        bool hasFix = false;
        // trimmed() took the line end off, so it is put back for the parser.
        if (!reader.read(line + "\r\n", &info, &hasFix) || !hasFix || !info.coordinate().isValid())
            continue;
        QDateTime timestamp = info.timestamp();
        // Sentences without a date (GGA) take the date of the fix before them.
        if (!timestamp.date().isValid() && !m_fixes.isEmpty()) {
            // For example, a GGA sentence of 12:00:05 after a fix of 3 May becomes 3 May,
            // 12:00:05. With no fix before it, it stays without a date and is dropped by the
            // validity check below.
            timestamp.setDate(m_fixes.constLast().timestamp().date());
            info.setTimestamp(timestamp);
        }
        if (!timestamp.isValid())
            continue;
        // Receivers write several sentences per fix: the first one of each moment stands for it.
        if (!m_fixes.isEmpty() && m_fixes.constLast().timestamp() == timestamp)
            continue;
        m_fixes.append(info);
    }
}

void NmeaReplaySource::setUpdateInterval(int msec) {
    QGeoPositionInfoSource::setUpdateInterval(std::max(0, msec));
}

QGeoPositionInfo NmeaReplaySource::lastKnownPosition(bool) const {
    return m_lastDelivered;
}

QGeoPositionInfoSource::PositioningMethods NmeaReplaySource::supportedPositioningMethods() const {
    return SatellitePositioningMethods;
}

int NmeaReplaySource::minimumUpdateInterval() const {
    return 0;
}

void NmeaReplaySource::startUpdates() {
    if (!m_readable) {
        // Reported from the event loop, so the error signal never arrives while the caller is
        // still inside this call.
        QTimer::singleShot(0, this, [this] { fail(UnknownSourceError); });
        return;
    }
    // Also turns a pending single update into a continuous replay: its timer is already running,
    // so clearing the flag is enough.
    m_singleUpdate = false;
    if (m_active)
        return;
    m_active = true;
    scheduleNext();
}

void NmeaReplaySource::stopUpdates() {
    m_active = false;
    m_singleUpdate = false;
    m_timer.stop();
}

void NmeaReplaySource::requestUpdate(int) {
    if (!m_readable || m_fixes.isEmpty()) {
        QTimer::singleShot(0, this, [this] { fail(UnknownSourceError); });
        return;
    }
    if (!m_active) {
        // One fix, then back to idle.
        m_active = true;
        m_singleUpdate = true;
        m_timer.start(0);
    }
}

void NmeaReplaySource::scheduleNext() {
    if (!m_active)
        return;
    if (m_next >= m_fixes.size()) {
        m_active = false;
        emit trackFinished();
        return;
    }
    qint64 delay = 0;
    if (m_next > 0) {
        // Fixes recorded at 10:00:00 and 10:00:02 with a scale of 0.5 give 2000 * 0.5 = 1000 ms.
        // Where the recorded time runs backwards, the gap counts as 0.
        const qint64 recorded = m_fixes.at(m_next - 1).timestamp().msecsTo(m_fixes.at(m_next).timestamp());
        delay = qint64(double(std::max<qint64>(0, recorded)) * m_timeScale);
    }
    // The cap of one day, 86,400,000 ms, keeps the value within the timer's int.
    m_timer.start(int(std::min<qint64>(delay, 24 * 3600 * 1000)));
}

void NmeaReplaySource::deliverNext() {
    if (!m_active)
        return;
    if (m_next >= m_fixes.size()) {
        // A single update after the end of the log repeats its last fix.
        if (!m_singleUpdate || m_fixes.isEmpty())
            return;
        // With three fixes, m_next goes from 3 back to 2, and the increment below returns it to 3,
        // so the log still counts as finished.
        m_next = int(m_fixes.size()) - 1;
    }
    m_lastDelivered = m_fixes.at(m_next++);
    m_replayTime = m_lastDelivered.timestamp();
    // Goes idle before the signal, so slots see an inactive source, and scheduleNext() below does
    // nothing unless a slot has started it again.
    if (m_singleUpdate)
        stopUpdates();
    emit positionUpdated(m_lastDelivered);
    scheduleNext();
}

void NmeaReplaySource::fail(Error error) {
    m_error = error;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    emit errorOccurred(error);
#else
    emit QGeoPositionInfoSource::error(error);
#endif
}

#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QObject>

// Sends this phone's position to every site while the user allows it ("report_location"): at most
// one position every 10 seconds, and only after the phone moved 10 metres or more. Follows the
// setting at once in both directions for the whole run.
class LocationManager : public QObject {
    Q_OBJECT
public:
    static LocationManager* sharedManager();
    static void resetSharedForTesting();

    // Creates the platform's location client. The default is the system's position source; the
    // demo and the tests hand in a replay of a recorded track.
    using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    static void setPositionSourceFactory(PositionSourceFactory factory);
    // A new location client from that factory, owned by `parent`; nullptr where the machine has
    // no location service. The reporter and the device map each run one of their own.
    static QGeoPositionInfoSource* createPositionSource(QObject* parent);

    // Test hook: where "now" comes from when positions are paced.
    using Clock = std::function<QDateTime()>;
    void setClockForTesting(Clock clock);

    LocationManager();
    ~LocationManager() override;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // The "report_location" setting; no when absent.
    bool reportsLocation() const;
    // The location client: present only while reporting is on.
    QGeoPositionInfoSource* locationManager() const { return m_locationManager; }
    // When the last position was sent; the distant past before the first.
    QDateTime lastSend() const { return m_lastSend; }
    // This phone's own position, as last delivered by the location client; none while reporting
    // is off or before the first position. The device map has a location client of its own and
    // uses this one only until its own delivers.
    std::optional<QGeoCoordinate> currentPosition() const { return m_lastDelivered; }

    // Positions closer than this to the last one delivered are not delivered.
    static constexpr double distanceFilterMetres = 10.0;
    // At least this long between two position reports.
    static constexpr qint64 minimumSendIntervalMs = 10000;

signals:
    // currentPosition() changed.
    void positionChanged();

private:
    void applySetting();
    void startClient();
    void stopClient();
    void locationClientDelivered(const QGeoPositionInfo& position);
    void didUpdateToLocation(const QGeoPositionInfo& position);
    void didFailWithError(QGeoPositionInfoSource::Error error);

    QGeoPositionInfoSource* m_locationManager = nullptr;
    std::optional<QGeoCoordinate> m_lastDelivered;
    QDateTime m_lastSend;
    Clock m_clock;
};

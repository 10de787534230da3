/*
 * Runs a position source while the setting is on and broadcasts what it delivers to the sites as
 * script commands. The constructor observes the setting, and applySetting() starts or stops the
 * client to match. A delivered position first passes the distance filter, which updates
 * currentPosition(), and then the send interval, which decides whether it is broadcast. Failures
 * are broadcast too, with neither limit applied.
 */
#include "model/LocationManager.h"

#include <QLoggingCategory>

#include "model/ApplicationModel.h"
#include "model/ModelLog.h"
#include "model/ScriptCommand.h"
#include "platform/DeviceInfo.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/SharedInstance.h"

namespace {
// A function-local static is built on first use, so a factory can be set before any manager
// exists, whatever the order of static initialisation.
LocationManager::PositionSourceFactory& positionSourceFactory() {
    static LocationManager::PositionSourceFactory factory;
    return factory;
}

} // namespace

LocationManager* LocationManager::sharedManager() {
    return SharedInstance<LocationManager>::get();
}

void LocationManager::resetSharedForTesting() {
    SharedInstance<LocationManager>::resetForTesting();
}

void LocationManager::setPositionSourceFactory(PositionSourceFactory factory) {
    positionSourceFactory() = std::move(factory);
}

QGeoPositionInfoSource* LocationManager::createPositionSource(QObject* parent) {
    const auto& factory = positionSourceFactory();
    return factory ? factory(parent) : QGeoPositionInfoSource::createDefaultSource(parent);
}

void LocationManager::setClockForTesting(Clock clock) {
    m_clock = std::move(clock);
}

LocationManager::LocationManager()
    : m_lastSend(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    SettingsStore::standard()->observeKey(SettingsKeys::reportLocation, this, [this] { applySetting(); });
    applySetting();
}

LocationManager::~LocationManager() {
    stopClient();
}

bool LocationManager::reportsLocation() const {
    return SettingsStore::standard()->boolForKey(SettingsKeys::reportLocation).value_or(false);
}

// The client pointer serves as the running state, so a repeated "on" with a client present, or a
// repeated "off" without one, does nothing. When no source could be created the pointer stays
// null, and the next call with the setting on tries again.
void LocationManager::applySetting() {
    const bool wanted = reportsLocation();
    if (wanted && !m_locationManager)
        startClient();
    else if (!wanted && m_locationManager)
        stopClient();
}

void LocationManager::startClient() {
    QGeoPositionInfoSource* client = createPositionSource(this);
    if (!client) {
        // No location service on this machine: the sites hear of it as of any other failure.
        qCWarning(lcLocation) << "no position source available";
        didFailWithError(QGeoPositionInfoSource::UnknownSourceError);
        return;
    }
    m_locationManager = client;
    m_lastDelivered.reset();
    connect(client, &QGeoPositionInfoSource::positionUpdated, this, &LocationManager::locationClientDelivered);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    connect(client, &QGeoPositionInfoSource::errorOccurred, this, &LocationManager::didFailWithError);
#else
    // In Qt 5 the signal shares its name with the getter error(), so the overload has to be picked
    // explicitly.
    connect(client, qOverload<QGeoPositionInfoSource::Error>(&QGeoPositionInfoSource::error), this,
            &LocationManager::didFailWithError);
#endif
    // Started last, so that a position or error emitted during the call finds its slot connected
    // and the old position cleared.
    client->startUpdates();
}

void LocationManager::stopClient() {
    if (!m_locationManager)
        return;
    QGeoPositionInfoSource* client = m_locationManager;
    m_locationManager = nullptr;
    m_lastDelivered.reset();
    // Sent after both members are cleared, so a listener that asks back sees no client and no
    // position.
    emit positionChanged();
    client->disconnect(this);
    client->stopUpdates();
    // Deferred, so the source stays alive until control is back in the event loop, should this run
    // inside one of its own signals.
    client->deleteLater();
}

// The distance filter the platform's location client would apply: a position closer than 10 m to
// the last one delivered is not delivered.
void LocationManager::locationClientDelivered(const QGeoPositionInfo& position) {
    const QGeoCoordinate coordinate = position.coordinate();
    if (!coordinate.isValid())
        return;
    // Measured from the last position delivered, not the last one received, so slow movement adds
    // up: walking straight on in steps of 4 m, the positions at 4 m and 8 m are dropped and the
    // one at 12 m is delivered.
    if (m_lastDelivered && m_lastDelivered->distanceTo(coordinate) < distanceFilterMetres)
        return;
    m_lastDelivered = coordinate;
    emit positionChanged();
    didUpdateToLocation(position);
}

void LocationManager::didUpdateToLocation(const QGeoPositionInfo& position) {
    const QDateTime now = m_clock();
    // m_lastSend starts in the year 1, so the first position goes out at once. A position 9,999 ms
    // after the last send is discarded, not queued; one at 10,000 ms is sent.
    if (m_lastSend.msecsTo(now) < minimumSendIntervalMs)
        return;
    const QGeoCoordinate coordinate = position.coordinate();
    const QString script = ScriptCommand::updateLatitudeLongitudeForDevice(
        coordinate.latitude(), coordinate.longitude(), DeviceInfo::current().uniqueIdentifier());
    m_lastSend = now;
    ApplicationModel::siteCommands().broadcastCommand(script);
}

void LocationManager::didFailWithError(QGeoPositionInfoSource::Error error) {
    if (error == QGeoPositionInfoSource::NoError)
        return;
    // Only a refused permission gets a reason of its own; the other errors share one text.
    const QString reason = error == QGeoPositionInfoSource::AccessError ? QStringLiteral("Permission Denied")
                                                                        : QStringLiteral("Unknown Location");
    const QString script =
        ScriptCommand::updateLocationErrorForDevice(reason, DeviceInfo::current().uniqueIdentifier());
    ApplicationModel::siteCommands().broadcastCommand(script);
}

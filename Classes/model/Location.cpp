/*
 * Keeps a location's name and its cached device list as entries of the dictionary it derives from.
 * A list never set and an empty one both read as empty from devices(); only hasDevices() tells
 * them apart.
 */
#include "model/Location.h"

Location::Location(const QString& name) {
    setObjectForKey(name, QStringLiteral("name"));
}

QString Location::name() const {
    const QString stored = stringForKey(QStringLiteral("name"));
    return stored.isEmpty() ? QStringLiteral("Unknown Location") : stored;
}

DeviceList Location::devices() const {
    return objectForKey(QStringLiteral("devices")).value<DeviceList>();
}

void Location::setDevices(const std::optional<DeviceList>& devices) {
    if (devices)
        setObjectForKey(QVariant::fromValue(*devices), QStringLiteral("devices"));
    else
        removeObjectForKey(QStringLiteral("devices"));
}

/*
 * Builds a phone's record from a site's XML element and keeps it current from events. Both write
 * the same dictionary entries, which the getters, the colour and the position test read back, so a
 * later event overrides what the element said. An event's fields are stored before the base class
 * handles it and the notification goes out last, so observers find the new values in place.
 */
#include "model/MobileDevice.h"

#include "model/ApplicationModel.h"
#include "model/LeadingNumber.h"
#include "model/ScriptCommand.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"

MobileDevice::MobileDevice(const xmlNode* element)
    : Device(element) {
    setObjectForKey(XmlDocument::attribute(element, "sv").value_or(QStringLiteral("Unknown")),
                    QStringLiteral("version"));
    // A missing status becomes "Unknown", for which color() gives black.
    setObjectForKey(XmlDocument::attribute(element, "st").value_or(QStringLiteral("Unknown")),
                    QStringLiteral("status"));
    setObjectForKey(XmlDocument::attribute(element, "lc").value_or(QString(QLatin1String(""))),
                    QStringLiteral("last_caller"));
    // No fallback is stored for a missing coordinate: hasPosition() goes by the presence of the
    // keys, and a stored 0 would pass for a real latitude.
    if (const auto latitude = XmlDocument::attribute(element, "lat"))
        setObjectForKey(LeadingNumber::real(*latitude), QStringLiteral("latitude"));
    if (const auto longitude = XmlDocument::attribute(element, "lon"))
        setObjectForKey(LeadingNumber::real(*longitude), QStringLiteral("longitude"));
}

double MobileDevice::coordinate(const QString& key) const {
    // Only read: an absent position must stay absent, or the device would seem to have one.
    return LeadingNumber::realValue(objectForKey(key));
}

double MobileDevice::latitude() const {
    return coordinate(QStringLiteral("latitude"));
}

double MobileDevice::longitude() const {
    return coordinate(QStringLiteral("longitude"));
}

// Presence decides, not the value, since 0 is a valid coordinate. One coordinate without the other
// is not a position.
bool MobileDevice::hasPosition() const {
    return containsKey(QStringLiteral("latitude")) && containsKey(QStringLiteral("longitude"));
}

void MobileDevice::beacon() {
    // Unlike shared_from_this(), this yields null instead of throwing when no shared_ptr owns the
    // device.
    ApplicationModel::siteCommands().sendCommandForDevice(ScriptCommand::beaconMobileDevice(identifier()),
                                                          weak_from_this().lock());
}

QColor MobileDevice::color() const {
    const QString current = status();
    if (current == QLatin1String("Online"))
        return QColor::fromRgbF(0, 0.314, 0.961);
    if (current == QLatin1String("Private"))
        return QColor::fromRgbF(0.91, 0.173, 0.047);
    return QColor::fromRgbF(0, 0, 0);
}

QString MobileDevice::description() const {
    return QStringLiteral("%1 device").arg(platform());
}

QString MobileDevice::shortDescription() const {
    return QStringLiteral("Mobile Device '%1'").arg(name());
}

void MobileDevice::addEvent(const EventRecord& event) {
    // Only the fields an event carries are written. One with a latitude alone moves the phone
    // along its old longitude, and the status and caller stay as they were.
    if (event.contains(QStringLiteral("status")))
        setObjectForKey(event.value(QStringLiteral("status")).toString(), QStringLiteral("status"));
    if (event.contains(QStringLiteral("caller")))
        setObjectForKey(event.value(QStringLiteral("caller")).toString(), QStringLiteral("last_caller"));
    if (event.contains(QStringLiteral("latitude")))
        setObjectForKey(LeadingNumber::realValue(event.value(QStringLiteral("latitude"))), QStringLiteral("latitude"));
    if (event.contains(QStringLiteral("longitude")))
        setObjectForKey(LeadingNumber::realValue(event.value(QStringLiteral("longitude"))),
                        QStringLiteral("longitude"));
    Device::addEvent(event);
    // Posted for every event, even one that brings only a status.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::locationUpdated, this);
}

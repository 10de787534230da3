/*
 * Keeps its device in its own keyed record and asks that device again on each call, so title,
 * subtitle and coordinate follow its present state and nothing is cached here.
 */
#include "screens/devices/phone/DictionaryAnnotation.h"

#include "model/LeadingNumber.h"
#include "model/MobileDevice.h"

DictionaryAnnotation::DictionaryAnnotation(const std::shared_ptr<MobileDevice>& device) {
    // Stored as a pointer to the base Device because device() must ask the QVariant for the same
    // type it was given; the cast down there yields null when the entry is absent or another kind
    // of device.
    setObjectForKey(QVariant::fromValue(std::static_pointer_cast<Device>(device)), QStringLiteral("device"));
}

std::shared_ptr<MobileDevice> DictionaryAnnotation::device() const {
    return std::dynamic_pointer_cast<MobileDevice>(
        objectForKey(QStringLiteral("device")).value<std::shared_ptr<Device>>());
}

QString DictionaryAnnotation::title() const {
    const auto shown = device();
    return shown ? shown->name() : QString();
}

QString DictionaryAnnotation::subtitle() const {
    const auto shown = device();
    return shown ? shown->model() : QString();
}

QGeoCoordinate DictionaryAnnotation::coordinate() const {
    const auto shown = device();
    const QString latitude = QStringLiteral("latitude");
    const QString longitude = QStringLiteral("longitude");
    if (!shown || !shown->containsKey(latitude) || !shown->containsKey(longitude))
        return QGeoCoordinate(0, 0);
    return QGeoCoordinate(LeadingNumber::realValue(shown->objectForKey(latitude)),
                          LeadingNumber::realValue(shown->objectForKey(longitude)));
}

#pragma once

#include <memory>

#include <QGeoCoordinate>
#include <QString>

#include "model/OrderedDictionary.h"

class MobileDevice;

// A pin of the device map: a keyed record whose "device" entry is the mobile device it stands
// for. Its title and subtitle are the device's name and model; its coordinate is read from the
// device's record every time it is asked for, so a moved device moves its pin.
class DictionaryAnnotation : public OrderedDictionary {
public:
    explicit DictionaryAnnotation(const std::shared_ptr<MobileDevice>& device);

    std::shared_ptr<MobileDevice> device() const;
    QString title() const;
    QString subtitle() const;
    // The device's "latitude" and "longitude" as reals when it has both; (0, 0) otherwise.
    QGeoCoordinate coordinate() const;
};

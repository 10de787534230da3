#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "model/Device.h"
#include "model/OrderedDictionary.h"

// A room or place named by devices. The store creates it on demand and keeps in it the sorted
// list of its devices once it has been asked for them.
class Location : public OrderedDictionary {
public:
    explicit Location(const QString& name);

    // "Unknown Location" for an absent or empty name.
    QString name() const;
    bool hasDevices() const { return containsKey(QStringLiteral("devices")); }
    DeviceList devices() const;
    // An empty optional drops the cached list.
    void setDevices(const std::optional<DeviceList>& devices);
};

Q_DECLARE_METATYPE(std::shared_ptr<Location>)

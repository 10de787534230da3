#pragma once

#include "model/Device.h"

// An appliance module: on or off. Its level lives in the record under "level" and follows the
// newest "device" event.
class Appliance : public Device {
public:
    explicit Appliance(const xmlNode* element);

    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return objectForKey(QStringLiteral("level")); }
    // Stores the level (an invalid value removes it) and posts "view_refresh" with the device.
    void setLevel(const QVariant& level);

    double intensity() const override;
    QString type() const override { return QStringLiteral("Appliance"); }
    bool editable() const override { return true; }
    QColor color() const override { return QColor::fromRgbF(0, 0.314, 0.961); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;
};

#pragma once

#include "model/Device.h"

// A power sensor: a level above 0 means active. The level follows every "device" event in the
// order they are added, whatever their dates.
class PowerSensor : public Device {
public:
    explicit PowerSensor(const xmlNode* element);

    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }

    double intensity() const override;
    QString type() const override { return QStringLiteral("Power Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0, 0.314, 0.961); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;

private:
    QVariant m_level;
};

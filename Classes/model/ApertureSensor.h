#pragma once

#include "model/Device.h"

// A door or window sensor: a level above 0 means open. The level follows every "device" event in the
// order they are added, whatever their dates.
class ApertureSensor : public Device {
public:
    explicit ApertureSensor(const xmlNode* element);

    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }

    double intensity() const override;
    QString type() const override { return QStringLiteral("Aperture Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0.725, 0.961, 0.094); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;

private:
    QVariant m_level;
};

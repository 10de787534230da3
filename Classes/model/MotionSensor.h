#pragma once

#include "model/Device.h"

// A motion sensor: a level above 0 means motion. The level follows every "device" event in the
// order they are added, whatever their dates.
class MotionSensor : public Device {
public:
    explicit MotionSensor(const xmlNode* element);

    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }

    double intensity() const override;
    QString type() const override { return QStringLiteral("Motion Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0.725, 0.961, 0.094); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;
    QString shortDescription() const override;

private:
    QVariant m_level;
};

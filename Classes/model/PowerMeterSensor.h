#pragma once

#include "model/Device.h"

// A power meter: its level is the power in watts; it remembers the lowest and highest reading
// seen, the range of its chart and the basis of its intensity.
class PowerMeterSensor : public Device {
public:
    explicit PowerMeterSensor(const xmlNode* element);

    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }
    int minPower() const { return m_minPower; }
    void setMinPower(int minPower) { m_minPower = minPower; }
    int maxPower() const { return m_maxPower; }
    void setMaxPower(int maxPower) { m_maxPower = maxPower; }

    // The place of the level in the range seen, at least 0.25; 1 while the range has no width.
    double intensity() const override;
    QString type() const override { return QStringLiteral("Power Meter"); }
    QColor color() const override { return QColor::fromRgbF(0, 0.314, 0.961); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;

private:
    QVariant m_level;
    int m_minPower = 0;
    int m_maxPower = 0;
};

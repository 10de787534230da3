#pragma once

#include "model/Device.h"

// A thermostat: current temperature, mode, fan and the two set points, following the device's
// events forward in time only, and the lowest and highest temperature seen.
class Thermostat : public Device {
public:
    explicit Thermostat(const xmlNode* element);

    // Each reading is an invalid QVariant while unknown.
    QVariant temperature() const { return objectForKey(QStringLiteral("thermostat_temperature")); }
    QVariant coolPoint() const { return objectForKey(QStringLiteral("thermostat_cool_point")); }
    QVariant heatPoint() const { return objectForKey(QStringLiteral("thermostat_heat_point")); }
    // "Unknown" when absent or empty.
    QString mode() const;
    bool fanActive() const { return objectForKey(QStringLiteral("thermostat_fan_active")).toBool(); }
    int minTemp() const { return m_minTemp; }
    void setMinTemp(int minTemp) { m_minTemp = minTemp; }
    int maxTemp() const { return m_maxTemp; }
    void setMaxTemp(int maxTemp) { m_maxTemp = maxTemp; }

    // The place of the temperature in the range seen, at least 0.25; 1 while the range has no
    // width (one reading seen).
    double intensity() const override;
    QString type() const override { return QStringLiteral("Thermostat"); }
    bool editable() const override { return true; }
    QColor color() const override { return QColor::fromRgbF(0.91, 0.173, 0.047); }
    QString description() const override;
    void addEvent(const EventRecord& event) override;
    QString shortDescription() const override;

private:
    int m_minTemp = 255;
    int m_maxTemp = 0;
};

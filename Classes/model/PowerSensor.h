#pragma once

#include "model/BinarySensor.h"

// A power sensor: a level above 0 means active.
class PowerSensor : public BinarySensor {
public:
    explicit PowerSensor(const xmlNode* element)
        : BinarySensor(element) {}

    QString type() const override { return QStringLiteral("Power Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0, 0.314, 0.961); }
    QString description() const override;
};

#pragma once

#include "model/BinarySensor.h"

// A door or window sensor: a level above 0 means open.
class ApertureSensor : public BinarySensor {
public:
    explicit ApertureSensor(const xmlNode* element)
        : BinarySensor(element) {}

    QString type() const override { return QStringLiteral("Aperture Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0.725, 0.961, 0.094); }
    QString description() const override;
};

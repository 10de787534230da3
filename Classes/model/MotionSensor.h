/*
 * Gives a binary sensor the type name, colour and texts of a motion sensor; the level itself is
 * left to BinarySensor.
 */
#pragma once

#include "model/BinarySensor.h"

// A motion sensor: a level above 0 means motion.
class MotionSensor : public BinarySensor {
public:
    // Unlike Lock, names no state key and so takes the base class's default.
    explicit MotionSensor(const xmlNode* element)
        : BinarySensor(element) {}

    QString type() const override { return QStringLiteral("Motion Sensor"); }
    QColor color() const override { return QColor::fromRgbF(0.725, 0.961, 0.094); }
    QString description() const override;
    QString shortDescription() const override;
};

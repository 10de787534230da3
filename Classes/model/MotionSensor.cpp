/*
 * Words the motion state through describe(), at length and in short, idle text first.
 */
#include "model/MotionSensor.h"

QString MotionSensor::description() const {
    return describe(QStringLiteral("No Motion Observed"), QStringLiteral("Currently Observing Motion"));
}

QString MotionSensor::shortDescription() const {
    return describe(QStringLiteral("No Motion"), QStringLiteral("Motion Detected"));
}

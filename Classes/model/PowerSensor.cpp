/*
 * Describes a power sensor by handing describe() its two state words.
 */
#include "model/PowerSensor.h"

QString PowerSensor::description() const {
    return describe(QStringLiteral("Inactive"), QStringLiteral("Active"));
}

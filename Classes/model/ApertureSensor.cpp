/*
 * Hands describe() the closed text first, then the open one.
 */
#include "model/ApertureSensor.h"

QString ApertureSensor::description() const {
    return describe(QStringLiteral("Aperture Closed"), QStringLiteral("Aperture Open"));
}

/*
 * Turns the stored level of 0 to 255 into a fraction for intensity() and a rounded percentage for
 * the texts: 128 gives about 0.502 and "50%". An unknown level counts as intensity 0 but is worded
 * "Unknown".
 */
#include "model/Lamp.h"

#include "model/LeadingNumber.h"

double Lamp::intensity() const {
    const QVariant value = level();
    return value.isValid() ? LeadingNumber::realValue(value) / 255.0 : 0;
}

QString Lamp::description() const {
    const QVariant value = level();
    if (!value.isValid())
        return QStringLiteral("Current Level: Unknown");
    return QString::asprintf("Current Level: %.0f%%", LeadingNumber::realValue(value) / 255.0 * 100);
}

QString Lamp::shortDescription() const {
    const QVariant value = level();
    if (!value.isValid())
        return QStringLiteral("Level: Unknown");
    return QString::asprintf("Level: %.0f%%", LeadingNumber::realValue(value) / 255.0 * 100);
}

#include "model/PowerSensor.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

PowerSensor::PowerSensor(const xmlNode* element)
    : Device(element) {
    if (const auto level = XmlDocument::attribute(element, "lv"))
        m_level = LeadingNumber::whole(*level);
}

double PowerSensor::intensity() const {
    return m_level.isValid() && LeadingNumber::wholeValue(m_level) > 0 ? 1 : 0;
}

QString PowerSensor::description() const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown");
    return LeadingNumber::wholeValue(m_level) < 1 ? QStringLiteral("Inactive") : QStringLiteral("Active");
}

void PowerSensor::addEvent(const EventRecord& event) {
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        m_level = LeadingNumber::realValue(event.value(QStringLiteral("v")));
    Device::addEvent(event);
}

#include "model/MotionSensor.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

MotionSensor::MotionSensor(const xmlNode* element)
    : Device(element) {
    if (const auto level = XmlDocument::attribute(element, "lv"))
        m_level = LeadingNumber::whole(*level);
}

double MotionSensor::intensity() const {
    return m_level.isValid() && LeadingNumber::wholeValue(m_level) > 0 ? 1 : 0;
}

QString MotionSensor::description() const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown");
    return LeadingNumber::wholeValue(m_level) < 1 ? QStringLiteral("No Motion Observed")
                                                  : QStringLiteral("Currently Observing Motion");
}

QString MotionSensor::shortDescription() const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown");
    return LeadingNumber::wholeValue(m_level) < 1 ? QStringLiteral("No Motion")
                                                  : QStringLiteral("Motion Detected");
}

void MotionSensor::addEvent(const EventRecord& event) {
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        m_level = LeadingNumber::realValue(event.value(QStringLiteral("v")));
    Device::addEvent(event);
}

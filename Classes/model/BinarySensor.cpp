/*
 * Holds one level, first read from the element and then overwritten by "device" events, from which
 * the intensity and the text are worked out on demand.
 */
#include "model/BinarySensor.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

BinarySensor::BinarySensor(const xmlNode* element, QString eventKey)
    : Device(element)
    , m_eventKey(std::move(eventKey)) {
    // Without "lv" the level stays invalid, which reads as "Unknown" rather than off.
    if (const auto level = XmlDocument::attribute(element, "lv"))
        m_level = LeadingNumber::whole(*level);
}

double BinarySensor::intensity() const {
    return m_level.isValid() && LeadingNumber::wholeValue(m_level) > 0 ? 1 : 0;
}

QString BinarySensor::describe(const QString& off, const QString& on) const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown");
    // Agrees with intensity(): a level of -1 gives `off` and 0.
    return LeadingNumber::wholeValue(m_level) < 1 ? off : on;
}

void BinarySensor::addEvent(const EventRecord& event) {
    // A device event without the level's attribute reads as 0: off.
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        m_level = LeadingNumber::realValue(event.value(m_eventKey));
    // Passed on last, so the base class handles the event with the new level already in place.
    Device::addEvent(event);
}

#include "model/PowerMeterSensor.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

PowerMeterSensor::PowerMeterSensor(const xmlNode* element)
    : Device(element) {
    if (const auto level = XmlDocument::attribute(element, "lv")) {
        m_level = LeadingNumber::whole(*level);
        // Start outside any real reading so that the first one sets both ends.
        m_minPower = 9999999;
        m_maxPower = -9999999;
    }
}

double PowerMeterSensor::intensity() const {
    if (!m_level.isValid())
        return 0;
    if (m_maxPower == m_minPower)
        return 1;
    const double r = (LeadingNumber::realValue(m_level) - m_minPower) / (double(m_maxPower) - m_minPower);
    return r < 0.25 ? 0.25 : r;
}

QString PowerMeterSensor::description() const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown");
    return QStringLiteral("Using %1W").arg(numberText(LeadingNumber::realValue(m_level)));
}

void PowerMeterSensor::addEvent(const EventRecord& event) {
    const EventRecord* newest = newestEvent();
    const QDateTime newestDate = newest ? eventDate(*newest) : QDateTime();
    const QDateTime date = eventDate(event);
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device")) {
        const double value = LeadingNumber::realValue(event.value(QStringLiteral("v")));
        const int whole = LeadingNumber::truncate(value);
        if (whole < m_minPower)
            m_minPower = whole;
        if (whole > m_maxPower)
            m_maxPower = whole;
        // Only a reading later than the newest one held moves the level; the first event held
        // leaves the level the element gave. An undated event held counts as the earliest.
        const bool newer = newest && date.isValid() && (!newestDate.isValid() || newestDate < date);
        if (newer)
            m_level = value;
    }
    Device::addEvent(event);
}

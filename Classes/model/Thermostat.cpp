/*
 * Keeps a thermostat's readings as dictionary entries, first from the XML element and then from
 * events, which addEvent() tells apart by their "t" text. Current values follow only events newer
 * than the last update, while the lowest and highest temperatures also take late ones. intensity()
 * places the current temperature within that range.
 */
#include "model/Thermostat.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

Thermostat::Thermostat(const xmlNode* element)
    : Device(element) {
    if (const auto mode = XmlDocument::attribute(element, "md"))
        setObjectForKey(*mode, QStringLiteral("thermostat_mode"));
    // Sets the current temperature only; the range seen stays as it is until a "device" event or a
    // setter changes it.
    if (const auto temperature = XmlDocument::attribute(element, "tp"))
        setObjectForKey(LeadingNumber::whole(*temperature), QStringLiteral("thermostat_temperature"));
    if (const auto cool = XmlDocument::attribute(element, "cp"))
        setObjectForKey(LeadingNumber::whole(*cool), QStringLiteral("thermostat_cool_point"));
    if (const auto heat = XmlDocument::attribute(element, "hp"))
        setObjectForKey(LeadingNumber::whole(*heat), QStringLiteral("thermostat_heat_point"));
}

QString Thermostat::mode() const {
    const QString stored = stringForKey(QStringLiteral("thermostat_mode"));
    return stored.isEmpty() ? QStringLiteral("Unknown") : stored;
}

double Thermostat::intensity() const {
    const QVariant current = temperature();
    if (!current.isValid())
        return 0;
    // A range without width would make the division below divide by zero.
    if (m_maxTemp == m_minTemp)
        return 1;
    // With a range of 60 to 80, a reading of 70 gives 0.5, and 62 gives 0.1, which is raised to
    // 0.25.
    const double r = (LeadingNumber::realValue(current) - m_minTemp) / (double(m_maxTemp) - m_minTemp);
    return r < 0.25 ? 0.25 : r;
}

QString Thermostat::description() const {
    const QVariant current = temperature();
    if (!current.isValid())
        return QStringLiteral("Current Temperature: Unknown");
    return QStringLiteral("Current Temperature: %1\u00B0").arg(numberText(LeadingNumber::realValue(current)));
}

QString Thermostat::shortDescription() const {
    const QVariant current = temperature();
    if (!current.isValid())
        return QString();
    return QStringLiteral("Currently %1\u00B0").arg(numberText(LeadingNumber::realValue(current)));
}

void Thermostat::addEvent(const EventRecord& event) {
    // Readings only move forward in time; the first event of a thermostat without any dated event
    // counts as newer.
    const QDateTime last = lastUpdate();
    const QDateTime date = eventDate(event);
    // Once a dated update exists, an undated event or one with the same date is not newer and
    // changes no current reading.
    const bool newer = !last.isValid() || (date.isValid() && date > last);

    const QString type = event.value(QStringLiteral("t")).toString();
    const QVariant v = event.value(QStringLiteral("v"));
    if (type == QLatin1String("device")) {
        const double value = LeadingNumber::realValue(v);
        // The range only widens, and only for plausible readings; late events count too.
        if (value < m_minTemp && value > 10)
            m_minTemp = LeadingNumber::truncate(value);
        // A separate test, not an else: a first reading of 70 has to lower the initial 255 and
        // raise the initial 0 together.
        if (value > m_maxTemp && value < 120)
            m_maxTemp = LeadingNumber::truncate(value);
        if (newer)
            setObjectForKey(value, QStringLiteral("thermostat_temperature"));
    } else if (type == QLatin1String("device_cool")) {
        if (newer)
            setObjectForKey(LeadingNumber::realValue(v), QStringLiteral("thermostat_cool_point"));
    } else if (type == QLatin1String("device_heat")) {
        if (newer)
            setObjectForKey(LeadingNumber::realValue(v), QStringLiteral("thermostat_heat_point"));
    } else if (type == QLatin1String("device_mode")) {
        if (newer)
            setObjectForKey(v, QStringLiteral("thermostat_mode"));
    }
    // Reached for late events and other types too, and only after lastUpdate() was read for the
    // comparison above.
    Device::addEvent(event);
}

#include "model/Lock.h"

#include "model/LeadingNumber.h"
#include "platform/XmlDocument.h"

Lock::Lock(const xmlNode* element)
    : Device(element) {
    if (const auto state = XmlDocument::attribute(element, "lv"))
        m_locked = LeadingNumber::whole(*state);
}

double Lock::intensity() const {
    return m_locked.isValid() && LeadingNumber::wholeValue(m_locked) > 0 ? 1 : 0;
}

QString Lock::description() const {
    if (!m_locked.isValid())
        return QStringLiteral("Unknown");
    return LeadingNumber::wholeValue(m_locked) < 1 ? QStringLiteral("Unlocked") : QStringLiteral("Locked");
}

void Lock::addEvent(const EventRecord& event) {
    // A device event without "lv" reads as 0: unlocked.
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        m_locked = LeadingNumber::realValue(event.value(QStringLiteral("lv")));
    Device::addEvent(event);
}

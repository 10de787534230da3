/*
 * Turns the level of a controller, 0 to 255, into an intensity and two percentage texts. The level
 * starts from the element's "lv" and is afterwards taken from the newest event the base class
 * holds; while it is invalid, the texts say unknown and the intensity is 0.
 */
#include "model/Controller.h"

#include "model/LeadingNumber.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"

Controller::Controller(const xmlNode* element)
    : Device(element) {
    if (const auto level = XmlDocument::attribute(element, "lv"))
        m_level = LeadingNumber::real(*level);
}

double Controller::intensity() const {
    return m_level.isValid() ? LeadingNumber::realValue(m_level) / 255.0 : 0;
}

// A level of 128 gives 128 * 100 / 255 = 50.2, shown as "50%".
QString Controller::description() const {
    if (!m_level.isValid())
        return QStringLiteral("Network Status: Unknown");
    return QString::asprintf("Network Status: %0.0f%%", LeadingNumber::realValue(m_level) * 100 / 255.0);
}

QString Controller::shortDescription() const {
    if (!m_level.isValid())
        return QStringLiteral("Unknown Network Status");
    return QString::asprintf("Network: %.0f%%", LeadingNumber::realValue(m_level) / 255.0 * 100);
}

void Controller::addEvent(const EventRecord& event) {
    EventRecord copy = event;
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        copy.insert(QStringLiteral("v"), LeadingNumber::realValue(event.value(QStringLiteral("v"))));
    // The base places the event first, so a late, older event leaves the level at the newest one's
    // value.
    Device::addEvent(copy);
    // Whatever the newest event's type, its "v" (as it came) is the level.
    m_level = newestEvent()->value(QStringLiteral("v"));
    NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh, this);
}

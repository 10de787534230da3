/*
 * Keeps an on/off level in the device's record and reads it back as an intensity or a text. The
 * "lv" attribute and later events both go through setLevel(), so each change of level is also
 * announced.
 */
#include "model/Appliance.h"

#include "model/LeadingNumber.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"

Appliance::Appliance(const xmlNode* element)
    : Device(element) {
    if (const auto level = XmlDocument::attribute(element, "lv"))
        setLevel(LeadingNumber::whole(*level));
}

void Appliance::setLevel(const QVariant& level) {
    setObjectForKey(level, QStringLiteral("level"));
    NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh, this);
}

double Appliance::intensity() const {
    const QVariant value = level();
    // An unknown level gives 0, the same as off; only description() tells the two apart.
    return value.isValid() && LeadingNumber::wholeValue(value) > 0 ? 1 : 0;
}

QString Appliance::description() const {
    const QVariant value = level();
    if (!value.isValid())
        return QStringLiteral("State: Unknown");
    return LeadingNumber::wholeValue(value) < 1 ? QStringLiteral("State: Off") : QStringLiteral("State: On");
}

void Appliance::addEvent(const EventRecord& event) {
    EventRecord copy = event;
    if (event.value(QStringLiteral("t")).toString() == QLatin1String("device"))
        copy.insert(QStringLiteral("value"), LeadingNumber::realValue(event.value(QStringLiteral("v"))));
    // Stored before newestEvent() is asked, so this event takes part in the choice. An older event
    // arriving late leaves the newest one's level standing.
    Device::addEvent(copy);
    // The newest event decides, not the last one added; a newest event of another type has no
    // "value", so the level becomes unknown.
    setLevel(newestEvent()->value(QStringLiteral("value")));
}

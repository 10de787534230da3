/*
 * Fills the last caller's data from the element's attributes and presents the device's events as
 * calls sorted by date. An absent attribute or an invalid date leaves its key unset, and
 * description() tests for the name's key.
 */
#include "model/Phone.h"

#include <algorithm>

#include "model/PhoneNumberFormatter.h"
#include "platform/DateFormatter.h"
#include "platform/XmlDocument.h"

Phone::Phone(const xmlNode* element)
    : Device(element) {
    if (const auto name = XmlDocument::attribute(element, "nm"))
        setObjectForKey(*name, QStringLiteral("caller_name"));
    if (const auto number = XmlDocument::attribute(element, "nb"))
        setObjectForKey(*number, QStringLiteral("number"));
    if (const auto text = XmlDocument::attribute(element, "dt")) {
        const QDateTime date = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd HH:mm.ssz")).parse(*text);
        if (date.isValid())
            setObjectForKey(date, QStringLiteral("date"));
    }
}

EventList Phone::calls() {
    EventList calls = events();
    // Newest first; calls without a date go last.
    std::stable_sort(calls.begin(), calls.end(), [](const EventRecord& a, const EventRecord& b) {
        const QDateTime first = eventDate(a);
        const QDateTime second = eventDate(b);
        // With b undated, a goes first if it has a date; two undated calls compare as equal, so
        // the stable sort keeps their order.
        if (!second.isValid())
            return first.isValid();
        return first.isValid() && first > second;
    });
    return calls;
}

QString Phone::description() const {
    if (!containsKey(QStringLiteral("caller_name")))
        return QStringLiteral("No Phone Calls");
    return QStringLiteral("%1, %2").arg(callerName(), PhoneNumberFormatter::shown(number()));
}

#pragma once

#include <QDateTime>

#include "model/Device.h"

// A telephone line watched by a modem or caller-identification device. The element names the last
// caller; the calls themselves are the device's events.
class Phone : public Device {
public:
    // The line's screen lists the calls of the days kept: the newest of them, this many (a line
    // that rings every few minutes would otherwise hold thousands, about 900 bytes each).
    static constexpr int callsKept = 100;

    explicit Phone(const xmlNode* element);

    // "caller_name", "number" and "date" of the last call; null / invalid when absent.
    QString callerName() const { return stringForKey(QStringLiteral("caller_name")); }
    QString number() const { return stringForKey(QStringLiteral("number")); }
    QDateTime date() const { return objectForKey(QStringLiteral("date")).toDateTime(); }

    // The calls, newest first. Reads the events, so an empty list asks the site for them.
    EventList calls();

    QString type() const override { return QStringLiteral("Telephone / Modem"); }
    // "No Phone Calls", or the last caller's name and number: "Front Desk, (555) 123-4567".
    QString description() const override;

protected:
    int recordsKept() const override { return callsKept; }
};

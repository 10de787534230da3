#pragma once

#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>

// One thing that happened to a device of the site: a new level, a thermostat setting, a call on
// the phone line, a phone's new status. Kept per device for the day lists and sent as it happens.
struct SiteEvent {
    using Attributes = std::vector<std::pair<QString, QString>>;

    QString deviceIdentifier;
    QDateTime when;
    Attributes attributes; // "t", "v", "lv", "nm", ... in the order they are written
    Attributes dictionary; // entries sent in a "dictionary" child of a live event

    QString attribute(const QString& name) const {
        for (const auto& [key, value] : attributes)
            if (key == name)
                return value;
        return {};
    }
};

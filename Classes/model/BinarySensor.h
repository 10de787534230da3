#pragma once

#include "model/Device.h"

// A device whose level is on (above 0) or off: a door or window sensor, a motion sensor, a power
// sensor, a lock. The level follows every "device" event in the order they are added, whatever
// their dates; its intensity is 1 when on and 0 otherwise, and its texts are "Unknown" until a
// level is known.
class BinarySensor : public Device {
public:
    // The level, or an invalid QVariant when unknown.
    QVariant level() const { return m_level; }
    void setLevel(const QVariant& level) { m_level = level; }

    double intensity() const override;
    void addEvent(const EventRecord& event) override;

protected:
    // `eventKey` names the attribute of a device event that carries the level.
    BinarySensor(const xmlNode* element, QString eventKey = QStringLiteral("v"));
    // "Unknown" without a level, else `off` for a level below 1 and `on` for any other.
    QString describe(const QString& off, const QString& on) const;

private:
    QVariant m_level;
    QString m_eventKey;
};

#pragma once

#include <deque>
#include <memory>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <libxml/tree.h>

#include "model/OrderedDictionary.h"

class Location;

// One event of a device as a site reports it: every attribute of the report element as text,
// "date" (the point in time parsed from "dt", absent when it did not parse), "s" (the device
// identifier) and whatever further entries the report carried.
using EventRecord = QVariantMap;
using EventList = QList<EventRecord>;

// A device reported by a site: what every device has (identifier, name, address, platform, model,
// location, site), its events oldest first, its favourite mark, and the texts, colour and
// intensity screens show without knowing its kind. Kinds derive from it and replace the virtual
// operations; a kind's constructor runs this one first and then reads its own attributes.
class Device : public OrderedDictionary, public std::enable_shared_from_this<Device> {
public:
    // A new device of the kind named by the element's "t" (an unknown or missing "t" gives a
    // plain Device). `element` may be null: a device without attributes.
    static std::shared_ptr<Device> deviceForXmlElement(const xmlNode* element);

    explicit Device(const xmlNode* element);
    ~Device() override;

    QString identifier() const { return stringForKey(QStringLiteral("device_identifier")); }
    QString name() const { return stringForKey(QStringLiteral("device_name")); }
    // Null when the element had no "a".
    QString address() const { return stringForKey(QStringLiteral("device_address")); }
    QString platform() const { return stringForKey(QStringLiteral("device_platform")); }
    // "Unknown Model" when absent or empty.
    QString model() const;
    std::shared_ptr<Location> location() const;
    // Null when no site name was given.
    QString site() const { return stringForKey(QStringLiteral("device_site")); }
    bool hasSite() const { return containsKey(QStringLiteral("device_site")); }
    // A null text removes the site name.
    void setSite(const QString& site);

    virtual double intensity() const { return 1; }
    virtual QString type() const { return QStringLiteral("Unknown Type"); }
    virtual bool editable() const { return false; }
    virtual QColor color() const { return grey(); }
    virtual QString description() const { return model(); }
    // Hands the record to the device: kinds read what they understand, then the base appends it
    // in date order and posts "view_refresh".
    virtual void addEvent(const EventRecord& event);
    virtual QString shortDescription() const { return description(); }

    // The status disc the device lists show: 64 x 64, the colour at the device's intensity.
    QImage statusImage() const;
    bool unidirectional() const;

    // The events oldest first. An empty list asks the device's site for its recent history each
    // time it is read (the link drops a request identical to one still waiting).
    const EventList& events();
    // The events as held, without asking the site for anything.
    const EventList& storedEvents() const { return m_events; }
    // The date of each stored event in milliseconds since 1970, in step with storedEvents();
    // undated events hold the lowest value. Cheaper than reading the dates back from the records.
    const QList<qint64>& storedEventTimes() const { return m_eventKeys; }
    // The value ("v" read as a number) of each stored event whose type ("t") is "device", in
    // step with storedEvents(); none for events of other types. Read once, as each event arrives,
    // so that the history chart can rebuild from thousands of events without parsing them again.
    const std::deque<std::optional<float>>& storedReadings() const { return m_eventReadings; }
    static std::optional<float> readingOf(const EventRecord& event);
    // The date of the newest event; invalid when there is none.
    QDateTime lastUpdate() const;
    // Sorts the events by date (oldest first) when they are not already in that order.
    void sortEvents();

    bool favorite() const;
    void setFavorite(bool favorite);

    // The "date" entry of an event as a point in time; invalid when absent or not a date.
    static QDateTime eventDate(const EventRecord& event);
    // "Shortest decimal form" of a number: 72, 71.5.
    static QString numberText(double value);
    static QColor grey() { return QColor::fromRgbF(0.5, 0.5, 0.5); }

protected:
    // The newest event held, or null when there is none.
    const EventRecord* newestEvent() const { return m_events.isEmpty() ? nullptr : &m_events.constLast(); }

private:
    static qint64 sortKey(const EventRecord& event);

    EventList m_events;
    // The sort key of each event in m_events (milliseconds since the epoch; undated events sort
    // first), kept in step so placing an event never re-reads the dates of the others.
    QList<qint64> m_eventKeys;
    // Held side by side rather than one allocated node each (QList's way with types it does not
    // know to be movable), so that reading them all back stays a walk over a few blocks; cheap
    // to grow at either end, as histories arrive in either order.
    std::deque<std::optional<float>> m_eventReadings;
};

using DeviceList = QList<std::shared_ptr<Device>>;
Q_DECLARE_METATYPE(std::shared_ptr<Device>)
Q_DECLARE_METATYPE(DeviceList)

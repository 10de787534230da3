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
    // plain Device). `element` may be null: a device without attributes. `siteAccount` is the
    // account (bare address) of the site reporting it, known to the device from its construction
    // on (a camera finds its photos by it).
    static std::shared_ptr<Device> deviceForXmlElement(const xmlNode* element, const QString& siteAccount = QString());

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
    // The account (bare address) of the site that reported the device; empty for a device not
    // reported by a site. With the site name it tells the device's site from another account's
    // site of the same name, and it keys the device's favourite mark.
    QString siteAccount() const { return m_siteAccount; }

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

    // The value of one "device" event ("v" read as a number) at its date, in milliseconds since
    // 1970: what the history chart draws.
    struct Reading {
        qint64 time;
        float value;
    };

    // What a device holds of its events: the newest record whole (its latest state, which the
    // kinds read), and of the events dated within the last SiteCommandSender::historyDays days
    // (today included) only the date and value of each "device" event, which is all the history
    // chart draws. Older events are dropped as new ones arrive and at the day's turn
    // (dropHistoryBefore()); a kind that lists its events (a phone line's calls) keeps the newest
    // records of those days whole, up to recordsKept().
    //
    // The records held, oldest first: the newest only, or for a kind that lists its events the
    // newest of the days kept. An empty list asks the device's site for its recent history each time
    // it is read (the link drops a request identical to one still waiting).
    const EventList& events();
    // The same, without asking the site for anything.
    const EventList& storedEvents() const { return m_records; }
    // The readings of the days kept, oldest first (undated events have none).
    const std::deque<Reading>& readings() const { return m_readings; }
    static std::optional<float> readingOf(const EventRecord& event);
    // The date of the newest event; invalid when there is none.
    QDateTime lastUpdate() const;
    // Drops the readings dated before `time` (milliseconds since 1970) and, of a kind that keeps
    // more than one record, the records dated before it except the newest.
    void dropHistoryBefore(qint64 time);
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
    const EventRecord* newestEvent() const { return m_records.isEmpty() ? nullptr : &m_records.constLast(); }
    // How many records of the days kept are held, the newest ones: 1 (the latest state) unless a
    // kind lists its events.
    virtual int recordsKept() const { return 1; }

private:
    static qint64 sortKey(const EventRecord& event);

    QString m_siteAccount;
    void addRecord(const EventRecord& event, qint64 key);

    // The records held, oldest first, and the sort key of each (milliseconds since 1970; undated
    // records sort first), kept in step so placing one never re-reads the dates of the others.
    EventList m_records;
    QList<qint64> m_recordKeys;
    // Sixteen bytes an event, in blocks: cheap to grow at either end (histories arrive in either
    // order) and to drop from the front.
    std::deque<Reading> m_readings;
};

using DeviceList = QList<std::shared_ptr<Device>>;
Q_DECLARE_METATYPE(std::shared_ptr<Device>)
Q_DECLARE_METATYPE(DeviceList)

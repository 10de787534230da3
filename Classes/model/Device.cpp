/*
 * Builds devices from a site's XML elements and keeps what is known of their events. The factory
 * picks the kind by the element's "t" and passes the site account to the constructors through a
 * static variable, since they take only the element. Each event then goes two ways: a dated
 * "device" event becomes a small reading for the chart, and the event itself becomes a record, of
 * which a device holds just the newest unless its kind keeps more. Both lists stay in date order
 * on insertion and are trimmed from the front.
 */
#include "model/Device.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QLocale>
#include <QPainter>
#include <QUuid>

#include "model/ApertureSensor.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/Chime.h"
#include "model/Controller.h"
#include "model/FavoritesManager.h"
#include "model/House.h"
#include "model/Lamp.h"
#include "model/LeadingNumber.h"
#include "model/Location.h"
#include "model/Lock.h"
#include "model/MobileDevice.h"
#include "model/MotionSensor.h"
#include "model/Phone.h"
#include "model/PowerMeterSensor.h"
#include "model/PowerSensor.h"
#include "model/Thermostat.h"
#include "model/Tivo.h"
#include "platform/HtmlEntityDecoder.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"

namespace {
template <typename Kind> std::shared_ptr<Device> make(const xmlNode* element) {
    return std::make_shared<Kind>(element);
}

// Holding a plain function pointer lets one table cover kinds whose constructors share the same
// single parameter.
struct KindRow {
    const char* type; // the "t" value, compared whole and case-sensitively
    std::shared_ptr<Device> (*make)(const xmlNode*);
};

// The device kinds by "t" value; the first equal row wins. A new kind is one row here.
const KindRow kindTable[] = {
    {"Appliance", make<Appliance>},
    {"Lamp", make<Lamp>},
    {"Thermostat", make<Thermostat>},
    {"Phone", make<Phone>},
    {"TiVo Digital Video Recorder", make<Tivo>},
    {"Controller", make<Controller>},
    {"Motion Sensor", make<MotionSensor>},
    {"Telephone / Modem", make<Phone>},
    {"House", make<House>},
    {"Chime", make<Chime>},
    {"Mobile Device", make<MobileDevice>},
    {"Aperture Sensor", make<ApertureSensor>},
    {"Power Sensor", make<PowerSensor>},
    {"Lock", make<Lock>},
    {"Power Meter Sensor", make<PowerMeterSensor>},
    {"Camera", make<Camera>},
};

// Keeps a missing attribute (nullopt) apart from a present one, so the constructor can choose
// between a default and no entry at all.
std::optional<QString> decodedAttribute(const xmlNode* element, const char* name) {
    std::optional<QString> value = XmlDocument::attribute(element, name);
    if (value)
        *value = HtmlEntityDecoder::decode(*value);
    return value;
}
} // namespace

namespace {
// The account of the device being made: the kinds' constructors take only the element, and a
// kind may read its account while it is made (a camera loads its photos).
QString& accountInConstruction() {
    static QString account;
    return account;
}
} // namespace

// The account has to be in place before any constructor runs, because the base constructor copies
// it into m_siteAccount. A missing or unmatched "t" falls through to a plain Device.
std::shared_ptr<Device> Device::deviceForXmlElement(const xmlNode* element, const QString& siteAccount) {
    // Puts the former account back on every way out, exceptions included. A device made while
    // another is under construction therefore leaves the outer one's account intact, and a Device
    // constructed directly, outside this function, gets an empty account.
    struct Scope {
        QString previous = std::exchange(accountInConstruction(), QString());
        ~Scope() { accountInConstruction() = previous; }
    } scope;
    accountInConstruction() = siteAccount;
    const std::optional<QString> type = XmlDocument::attribute(element, "t");
    if (type) {
        const QByteArray wanted = type->toUtf8();
        for (const KindRow& row : kindTable) {
            if (wanted == row.type)
                return row.make(element);
        }
    }
    return std::make_shared<Device>(element);
}

// Runs before the kind's own constructor body, so a kind can already read these entries there.
// Name and platform have defaults; address, location and model get no entry when their attribute
// is missing. An element without "i" gets a fresh random identifier each time it is read, so
// nothing keyed by that identifier carries over to the next device made from it.
Device::Device(const xmlNode* element)
    : OrderedDictionary(8)
    , m_siteAccount(accountInConstruction()) {
    // The keys are set in this order on purpose: the identifier (the element's "i", or a generated
    // one when it has none) and the default platform first, so both keep the first places when
    // the element supplies its own values.
    const std::optional<QString> identifier = XmlDocument::attribute(element, "i");
    setObjectForKey(identifier ? *identifier : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                    QStringLiteral("device_identifier"));
    setObjectForKey(QStringLiteral("Unknown Platform"), QStringLiteral("device_platform"));
    const std::optional<QString> name = decodedAttribute(element, "n");
    setObjectForKey(name ? *name : QStringLiteral("Unknown Device"), QStringLiteral("device_name"));
    if (const auto address = decodedAttribute(element, "a"))
        setObjectForKey(*address, QStringLiteral("device_address"));
    if (const auto location = decodedAttribute(element, "l")) {
        const std::shared_ptr<Location> place = ApplicationModel::sharedModel()->locationForNameCreate(*location, true);
        setObjectForKey(QVariant::fromValue(place), QStringLiteral("device_location"));
    }
    if (const auto model = decodedAttribute(element, "m"))
        setObjectForKey(*model, QStringLiteral("device_model"));
    if (const auto platform = decodedAttribute(element, "p"))
        setObjectForKey(*platform, QStringLiteral("device_platform"));
}

Device::~Device() = default;

QString Device::model() const {
    const QString stored = stringForKey(QStringLiteral("device_model"));
    return stored.isEmpty() ? QStringLiteral("Unknown Model") : stored;
}

std::shared_ptr<Location> Device::location() const {
    return objectForKey(QStringLiteral("device_location")).value<std::shared_ptr<Location>>();
}

// Only a null text removes the entry: an empty but non-null name is stored, and hasSite() then
// answers true.
void Device::setSite(const QString& site) {
    if (site.isNull())
        removeObjectForKey(QStringLiteral("device_site"));
    else
        setObjectForKey(site, QStringLiteral("device_site"));
}

// Paints the disc black first and lays the colour over it at the intensity's opacity, so 0 shows
// black, 0.5 a half-dark colour and 1 the full colour. The 8-wide outline is centred on the
// 40-wide disc's edge and so reaches from 8 to 56 within the 64 pixels.
QImage Device::statusImage() const {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(12, 12, 40, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(disc);
    double opacity = intensity();
    // Written as a negated comparison because every comparison with NaN is false; negative
    // intensities end up at 0 here too.
    if (!(opacity >= 0)) // NaN
        opacity = 0;
    painter.setOpacity(std::min(opacity, 1.0));
    painter.setBrush(color());
    painter.drawEllipse(disc);
    // The outline must be opaque whatever the intensity, so the opacity is reset before it is
    // drawn.
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 8));
    painter.drawEllipse(disc);
    painter.end();
    return image;
}

bool Device::unidirectional() const {
    return objectForKey(QStringLiteral("device_unidirectional")).toBool();
}

// The request needs a shared pointer to this device. During construction, or for a device no
// shared_ptr owns, lock() gives null and the empty list is returned without asking.
const EventList& Device::events() {
    if (m_records.isEmpty()) {
        if (std::shared_ptr<Device> self = weak_from_this().lock())
            ApplicationModel::siteCommands().fetchEventsForDevice(self);
    }
    return m_records;
}

QDateTime Device::lastUpdate() const {
    const EventRecord* newest = newestEvent();
    return newest ? eventDate(*newest) : QDateTime();
}

QDateTime Device::eventDate(const EventRecord& event) {
    const auto found = event.constFind(QStringLiteral("date"));
    // The type is checked rather than converted, so a "date" that is text counts as undated even
    // if it could be parsed.
    if (found == event.constEnd() || found->userType() != QMetaType::QDateTime)
        return {};
    return found->toDateTime();
}

// Undated events get the smallest possible key, which places them before every dated one and lets
// any dated event replace them as the latest state.
qint64 Device::sortKey(const EventRecord& event) {
    const QDateTime date = eventDate(event);
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Gives nullopt for events whose "t" is not exactly "device"; they stay out of the chart but can
// still be held as records.
std::optional<float> Device::readingOf(const EventRecord& event) {
    static const QString typeKey = QStringLiteral("t");
    static const QString deviceType = QStringLiteral("device");
    const auto type = event.constFind(typeKey);
    if (type == event.constEnd() || type->toString() != deviceType)
        return std::nullopt;
    return float(LeadingNumber::realValue(event.value(QStringLiteral("v"))));
}

void Device::addEvent(const EventRecord& event) {
    // Placed after every event with the same or an earlier date: the same order as appending and
    // sorting stably. Sites send histories in date order (either way), so the ends are tried
    // before searching.
    const qint64 key = sortKey(event);
    // An undated event has no place on a time axis, so it makes no reading and goes on only as a
    // record.
    if (const std::optional<float> value = readingOf(event); value && key != std::numeric_limits<qint64>::min()) {
        const Reading reading{key, *value};
        const auto later = [](qint64 time, const Reading& other) { return time < other.time; };
        if (m_readings.empty() || m_readings.back().time <= key)
            m_readings.push_back(reading);
        else if (key < m_readings.front().time)
            m_readings.push_front(reading);
        else
            m_readings.insert(std::upper_bound(m_readings.begin(), m_readings.end(), key, later), reading);
    }
    addRecord(event, key);
    // Trimming after the insertion means an event older than the history start loses its reading
    // at once, yet its record stays if it is the newest held.
    dropHistoryBefore(ApplicationModel::sharedModel()->historyStart());
    NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh);
}

// Changes m_recordKeys and m_records together, index for index; anything else that alters one must
// alter the other. An event dated the same as the single record held replaces it, so the later
// arrival wins.
void Device::addRecord(const EventRecord& event, qint64 key) {
    // At least one record is kept whatever a kind answers, so newestEvent() is never null once an
    // event was added.
    const int kept = std::max(1, recordsKept());
    if (kept == 1) {
        // The newest alone: an older event changes nothing of the latest state.
        if (m_recordKeys.size() == 1 && m_recordKeys.constFirst() <= key) {
            m_records.first() = event;
            m_recordKeys.first() = key;
        } else if (m_recordKeys.isEmpty()) {
            m_records.append(event);
            m_recordKeys.append(key);
        }
        return;
    }
    qsizetype position = 0;
    if (m_recordKeys.isEmpty() || m_recordKeys.constLast() <= key)
        position = m_recordKeys.size();
    else if (key < m_recordKeys.constFirst())
        position = 0;
    else
        position = std::upper_bound(m_recordKeys.cbegin(), m_recordKeys.cend(), key) - m_recordKeys.cbegin();
    m_recordKeys.insert(int(position), key);
    m_records.insert(int(position), event);
    // With 3 kept and keys 10, 20, 30, adding 25 gives four and drops the 10. Adding 5 instead
    // inserts it in front and removes it again right here.
    if (m_records.size() > kept) {
        const int excess = m_records.size() - kept;
        m_recordKeys.erase(m_recordKeys.begin(), m_recordKeys.begin() + excess);
        m_records.erase(m_records.begin(), m_records.begin() + excess);
    }
}

void Device::dropHistoryBefore(qint64 time) {
    while (!m_readings.empty() && m_readings.front().time < time)
        m_readings.pop_front();
    int old = 0;
    // Stopping one short of the end spares the newest record however old it is. For an empty list
    // the bound is -1 and the loop does not run.
    while (old < m_recordKeys.size() - 1 && m_recordKeys[old] < time)
        ++old;
    if (old > 0) {
        m_recordKeys.erase(m_recordKeys.begin(), m_recordKeys.begin() + old);
        m_records.erase(m_records.begin(), m_records.begin() + old);
    }
}

void Device::sortEvents() {
    // addEvent() places every event at its place in date order, so the list is always sorted.
    Q_ASSERT(std::is_sorted(m_recordKeys.cbegin(), m_recordKeys.cend()));
}

bool Device::favorite() const {
    return FavoritesManager::sharedManager()->isFavorite(identifier(), siteAccount());
}

// The mark is stored before the notification goes out, so an observer that calls favorite() reads
// the new state.
void Device::setFavorite(bool favorite) {
    FavoritesManager::sharedManager()->setFavoriteIdentifier(favorite, identifier(), siteAccount());
    NotificationCenter::defaultCenter().postNotification(NotificationNames::favoritesChanged, this);
}

QString Device::numberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

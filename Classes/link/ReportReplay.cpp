/*
 * Plays saved site reports into the shared XMPPManager, as if they had just arrived from contacts,
 * and writes the resulting home model out as JSON. The constructor installs an offline client
 * whose roster is built from the payloads, so it has to come before run(), which parses each
 * payload and hands it to the manager. describeModel() then reads the shared model and manager,
 * not the replay object, so it also shows whatever was in them before. The helpers above them turn
 * single devices, records and values into JSON.
 */
#include "link/ReportReplay.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QUrl>
#include <QVariant>

#include "link/OfflineXmppClient.h"
#include "link/ReportProcessor.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/MobileDevice.h"
#include "model/Phone.h"
#include "model/Tivo.h"
#include "platform/XmlDocument.h"

namespace {
const QString replayJid = QStringLiteral("replay@localhost/velmo-replay");

// The run-time class of the device, as readable text. __cxa_demangle allocates its result with
// malloc, which is why the pointer is released with std::free and not delete. If demangling fails,
// the mangled name is used, so a kind is still reported.
QString kindName(const Device& device) {
    const char* mangled = typeid(device).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

QJsonValue dateValue(const QDateTime& date) {
    if (!date.isValid())
        return QJsonValue::Null;
    // ISO text of a plain local time carries no offset, so the date is first pinned to the offset
    // valid at that moment. Noon UTC in a zone two hours ahead becomes 14:00:00+02:00. The text
    // therefore depends on the time zone of the machine.
    const QDateTime local = date.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonValue jsonValue(const QVariant& value) {
    // Locations, dates and device lists are picked out by their exact type before the general
    // conversion at the end, which knows nothing of the program's own types. A null location
    // pointer becomes JSON null.
    if (value.canConvert<std::shared_ptr<Location>>() && value.userType() == qMetaTypeId<std::shared_ptr<Location>>()) {
        const auto location = value.value<std::shared_ptr<Location>>();
        return location ? QJsonValue(QStringLiteral("Location ") + location->name()) : QJsonValue::Null;
    }
    if (value.userType() == QMetaType::QDateTime)
        return dateValue(value.toDateTime());
    // Only the size is written, for example "3 devices"; the devices themselves are described in
    // the model's own list.
    if (value.userType() == qMetaTypeId<DeviceList>())
        return QStringLiteral("%1 devices").arg(value.value<DeviceList>().size());
    return QJsonValue::fromVariant(value);
}

// The record's entries in key order, one single-entry object each (one JSON object would sort
// the keys).
QJsonArray recordEntries(const OrderedDictionary& record) {
    QJsonArray entries;
    for (int i = 0; i < record.count(); ++i)
        entries.append(QJsonObject{{record.allKeys().at(i), jsonValue(record.valueAtIndex(i))}});
    return entries;
}

// Colours are given to three decimals; the rest is the colour type's own rounding.
QJsonArray colorValue(const QColor& color) {
    // A component of 128/255, about 0.50196, becomes 0.502.
    auto round = [](double component) { return std::round(component * 1000) / 1000; };
    return QJsonArray{round(color.redF()), round(color.greenF()), round(color.blueF())};
}

// A show record as JSON, folders with their children, in the recorder's order.
QJsonObject describeShow(const ShowRecord& show) {
    QJsonObject object;
    for (auto it = show.cbegin(); it != show.cend(); ++it) {
        if (it.key() == QLatin1String("children")) {
            // Folders hold their children as nested variant maps, the form
            // ReportProcessor::dictForRecording builds, so each level is unpacked with toMap() and
            // described the same way. The recursion ends at entries without a "children" key.
            QJsonArray children;
            const QVariantList list = it.value().toList();
            for (const QVariant& child : list)
                children.append(describeShow(child.toMap()));
            object.insert(it.key(), children);
        } else {
            object.insert(it.key(), jsonValue(it.value()));
        }
    }
    return object;
}

// What the phone, camera and recorder kinds hold beyond their record, read without asking
// their sites for anything.
void describeKind(const Device& device, QJsonObject& object) {
    // The casts are tried in turn and the first match decides which extra keys are added. A device
    // of another kind leaves the object as it was.
    if (const auto* camera = dynamic_cast<const Camera*>(&device)) {
        QJsonArray photos;
        for (const PhotoRecord& photo : camera->storedPhotos()) {
            // A photo without a stored image yields a null QImage here and is written as null;
            // otherwise only width and height are given, not the pixels.
            const QImage thumbnail = photo.value(QStringLiteral("uiimage")).value<QImage>();
            photos.append(
                QJsonObject{{QStringLiteral("id"), photo.value(QStringLiteral("id")).toString()},
                            {QStringLiteral("date"), dateValue(photo.value(QStringLiteral("date")).toDateTime())},
                            // The cache folder differs from run to run: the file's name says enough.
                            {QStringLiteral("file"),
                             QFileInfo(QUrl(photo.value(QStringLiteral("url")).toString()).toLocalFile()).fileName()},
                            {QStringLiteral("thumbnail"),
                             thumbnail.isNull() ? QJsonValue::Null
                                                : QJsonValue(QJsonArray{thumbnail.width(), thumbnail.height()})}});
        }
        object.insert(QStringLiteral("photos"), photos);
        // An unset list and an empty one are different states and stay distinguishable: the first
        // is written as null, the second as an empty array.
        const auto& pending = camera->pendingPhotos();
        object.insert(QStringLiteral("pendingPhotos"),
                      pending ? QJsonValue(QJsonArray::fromStringList(*pending)) : QJsonValue::Null);
        object.insert(QStringLiteral("fetchScheduled"), camera->fetchScheduled());
    } else if (const auto* tivo = dynamic_cast<const Tivo*>(&device)) {
        QJsonArray shows;
        for (const ShowRecord& show : tivo->shows())
            shows.append(describeShow(show));
        object.insert(QStringLiteral("shows"), shows);
        object.insert(QStringLiteral("showCount"), tivo->showCount());
    } else if (const auto* phone = dynamic_cast<const MobileDevice*>(&device)) {
        object.insert(QStringLiteral("status"), phone->status());
        const QVariant latitude = phone->objectForKey(QStringLiteral("latitude"));
        const QVariant longitude = phone->objectForKey(QStringLiteral("longitude"));
        // One known coordinate is enough for a position; the other half of the pair is then null.
        // Only when both are absent is the whole position null.
        object.insert(QStringLiteral("position"),
                      latitude.isValid() || longitude.isValid()
                          ? QJsonValue(QJsonArray{jsonValue(latitude), jsonValue(longitude)})
                          : QJsonValue::Null);
    } else if (const auto* line = dynamic_cast<const Phone*>(&device)) {
        QJsonArray calls;
        // Newest first, as the line lists them.
        for (const EventRecord& call : line->storedEvents()) {
            QJsonObject entry;
            for (auto it = call.cbegin(); it != call.cend(); ++it)
                entry.insert(it.key(), jsonValue(it.value()));
            calls.prepend(entry);
        }
        object.insert(QStringLiteral("calls"), calls);
    }
}

// Combines what every device offers with the additions of its kind. The record goes in as an array
// of entries, so its key order survives, while the keys of this object are sorted by QJsonObject.
QJsonObject describeDevice(const Device& device) {
    QJsonObject object;
    object.insert(QStringLiteral("kind"), kindName(device));
    object.insert(QStringLiteral("record"), recordEntries(device));
    object.insert(QStringLiteral("type"), device.type());
    object.insert(QStringLiteral("description"), device.description());
    object.insert(QStringLiteral("shortDescription"), device.shortDescription());
    object.insert(QStringLiteral("color"), colorValue(device.color()));
    object.insert(QStringLiteral("intensity"), device.intensity());
    object.insert(QStringLiteral("editable"), device.editable());
    // Read without asking the site for history, unlike events().
    object.insert(QStringLiteral("eventCount"), int(device.storedEvents().size()));
    object.insert(QStringLiteral("lastUpdate"), dateValue(device.lastUpdate()));
    describeKind(device, object);
    return object;
}
} // namespace

// Gives each roster contact the distinct full addresses its payloads come from as its resources,
// so two payloads from one address add one resource. A contact without payloads stays in the
// roster with none. The roster matters because ReportProcessor ignores reports from senders the
// manager does not count as contacts.
ReportReplay::ReportReplay(const QStringList& rosterBareJids, const QList<Payload>& payloads)
    : m_payloads(payloads) {
    QList<XmppClient::RosterContact> roster;
    for (const QString& bare : rosterBareJids) {
        XmppClient::RosterContact contact{bare, {}};
        for (const Payload& payload : payloads) {
            if (ReportProcessor::bareJid(payload.from) == bare && !contact.resources.contains(payload.from))
                contact.resources.append(payload.from);
        }
        roster.append(contact);
    }
    XMPPManager::sharedManager()->installClient(std::make_unique<OfflineXmppClient>(replayJid, roster));
}

// Loads one report file without parsing it; malformed XML shows up only in run(). On failure the
// result is empty and the reason goes to error, which may be null.
std::optional<ReportReplay::Payload> ReportReplay::readPayload(const QString& from, const QString& file,
                                                               QString* error) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(file, input.errorString());
        return std::nullopt;
    }
    const qint64 size = input.size();
    // Checked before reading, so an oversized file is turned away without being loaded into
    // memory.
    if (size > XmlDocument::defaultSizeLimit) {
        if (error)
            *error =
                QStringLiteral("cannot read %1: larger than %2 bytes").arg(file).arg(XmlDocument::defaultSizeLimit);
        return std::nullopt;
    }
    Payload payload{from, file, input.readAll()};
    // readAll() has no failure result of its own and may return just the part it got, so the error
    // state is checked afterwards to keep a truncated report from being replayed.
    if (input.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(file, input.errorString());
        return std::nullopt;
    }
    return payload;
}

// Applies the payloads in the given order, which matters: the first account to report an
// identifier owns it from then on. The first payload that does not parse stops the run with false,
// and the changes made by those before it remain. Well-formed XML that is no known report is
// ignored by the processor and does not count as a failure.
bool ReportReplay::run(QString* error) {
    XMPPManager* manager = XMPPManager::sharedManager();
    for (const Payload& payload : std::as_const(m_payloads)) {
        QString parseError;
        // The element passed on below points into this document's tree, so the document has to
        // live until the manager has returned.
        const XmlDocument document = XmlDocument::parse(payload.xml, &parseError);
        if (document.isNull()) {
            if (error)
                *error = QStringLiteral("%1 is not a report: %2").arg(payload.file, parseError);
            return false;
        }
        // A whole stanza as captured from the wire is accepted too: its last child is the payload.
        xmlNodePtr element = document.root();
        if (XmlDocument::name(element) == QLatin1String("iq"))
            element = XmlDocument::lastChildElement(element);
        manager->processMessageFrom(element, payload.from);
    }
    return true;
}

QJsonObject ReportReplay::describeModel() {
    ApplicationModel* model = ApplicationModel::sharedModel();
    QJsonArray devices;
    for (const auto& device : model->allDevices())
        devices.append(describeDevice(*device));

    QJsonArray snapshots;
    for (const auto& snapshot : model->allSnapshots()) {
        QJsonArray entries;
        for (const auto& entry : snapshot->devices())
            entries.append(QJsonObject::fromVariantMap(entry));
        snapshots.append(QJsonObject{{QStringLiteral("record"), recordEntries(*snapshot)},
                                     {QStringLiteral("description"), snapshot->description()},
                                     {QStringLiteral("devices"), entries}});
    }

    QJsonArray triggers;
    for (const auto& trigger : model->allTriggers()) {
        triggers.append(QJsonObject{{QStringLiteral("record"), recordEntries(*trigger)},
                                    {QStringLiteral("conditions"), trigger->conditions()}});
    }

    QJsonArray locations;
    for (const auto& location : model->locations()) {
        QJsonArray names;
        for (const auto& device : model->devicesForLocation(location))
            names.append(device->name());
        locations.append(QJsonObject{{QStringLiteral("name"), location->name()}, {QStringLiteral("devices"), names}});
    }

    QJsonArray sites;
    for (const auto& site : model->connectedSites()) {
        // ReportProcessor gives a site reported without a name a null string, so null here means
        // no name, as opposed to an empty one.
        sites.append(
            QJsonObject{{QStringLiteral("name"), site->name().isNull() ? QJsonValue::Null : QJsonValue(site->name())},
                        {QStringLiteral("account"), site->account()},
                        {QStringLiteral("deviceCountDescription"), site->deviceCountDescription()},
                        {QStringLiteral("networkDescription"), site->networkDescription()}});
    }

    XMPPManager* manager = XMPPManager::sharedManager();
    // The hash iterates in no fixed order; a QJsonObject sorts its keys, so equal routes give
    // equal output.
    QJsonObject routes;
    const QHash<QString, QString>& map = manager->siteJidMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        routes.insert(it.key(), it.value());

    QJsonArray requests;
    for (const XmlDocument& iq : manager->pendingIqs()) {
        const xmlNodePtr root = iq.root();
        // Each queued request is reduced to its addressee and the text of its last child element;
        // a missing "to" becomes an empty string.
        requests.append(
            QJsonObject{{QStringLiteral("to"), XmlDocument::attribute(root, "to").value_or(QString())},
                        {QStringLiteral("script"), XmlDocument::textContent(XmlDocument::lastChildElement(root))}});
    }

    return QJsonObject{{QStringLiteral("devices"), devices},
                       {QStringLiteral("snapshots"), snapshots},
                       {QStringLiteral("triggers"), triggers},
                       {QStringLiteral("locations"), locations},
                       {QStringLiteral("sites"), sites},
                       {QStringLiteral("routes"), routes},
                       {QStringLiteral("pendingRequests"), requests}};
}

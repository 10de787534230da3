#include "link/ReportProcessor.h"

#include <QLoggingCategory>

#include "link/LinkLog.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/FavoritesManager.h"
#include "model/MobileDevice.h"
#include "model/SoundManager.h"
#include "model/Tivo.h"
#include "platform/DateFormatter.h"
#include "platform/DeviceInfo.h"
#include "platform/LogThrottle.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/WireDateReader.h"
#include "platform/XmlDocument.h"

namespace {
bool hasName(const xmlNode* element, const char* name) {
    return element && element->type == XML_ELEMENT_NODE &&
           xmlStrcmp(element->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The elements named `name` among the children named `list` of `element`, in document order.
template <typename Visit>
void forEachListedChild(const xmlNode* element, const char* list, const char* name, Visit visit) {
    for (const xmlNodePtr listElement : XmlDocument::childElements(element, list)) {
        for (const xmlNodePtr child : XmlDocument::childElements(listElement, name))
            visit(child);
    }
}

const DateFormatter& recordedDateFormat() {
    static const DateFormatter format = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd HH:mm:ss ZZZ"));
    return format;
}

// The "i" of every device, snapshot and trigger a site-information report lists, in that order.
template <typename Visit> void forEachListedIdentifier(const xmlNode* payload, Visit visit) {
    for (const auto& [list, name] : {std::pair{"ds", "d"}, std::pair{"ss", "s"}, std::pair{"ts", "t"}}) {
        forEachListedChild(payload, list, name, [&](const xmlNode* element) {
            if (const auto identifier = XmlDocument::attribute(element, "i"))
                visit(*identifier);
        });
    }
}

// Base64 as sites write it: characters outside the alphabet (line breaks, spaces) are skipped and
// decoding ends at the first "=".
QByteArray decodePhotoText(const QString& text) {
    QByteArray ascii = text.toLatin1();
    const qsizetype padding = ascii.indexOf('=');
    if (padding >= 0)
        ascii.truncate(padding);
    return QByteArray::fromBase64(ascii);
}

// The point in time of a "dt" text, in UTC (events are sorted by it, and local-time date-times
// cost a time-zone lookup at every comparison).
QDateTime parseEventDate(const QString& text) {
    static WireDateReader reader(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    return reader.readUtc(text);
}

void insertAttributes(EventRecord& record, const xmlNode* element) {
    for (auto& [name, value] : XmlDocument::attributes(element))
        record.insert(name, value);
}
} // namespace

QString ReportProcessor::bareJid(const QString& fullJid) {
    const qsizetype slash = fullJid.indexOf(u'/');
    return slash < 0 ? fullJid : fullJid.left(slash);
}

EventRecord ReportProcessor::eventRecordForElement(const xmlNode* element) {
    EventRecord record;
    insertAttributes(record, element);
    if (const auto dt = XmlDocument::attribute(element, "dt")) {
        const QDateTime date = parseEventDate(*dt);
        if (date.isValid())
            record.insert(QStringLiteral("date"), date);
    }
    return record;
}

void ReportProcessor::processMessageFrom(xmlNodePtr payload, const QString& from) {
    // Only the account's own contacts may change the home model.
    if (m_manager.isRosterContact(bareJid(from)) && payload && payload->type == XML_ELEMENT_NODE) {
        if (hasName(payload, "site-information"))
            processSiteInformation(payload, from);
        else if (hasName(payload, "es"))
            processEventList(payload, from);
        else if (hasName(payload, "event"))
            processEvent(payload, from);
        else if (hasName(payload, "beacon"))
            processBeacon(payload);
        else if (hasName(payload, "photos"))
            processPhotoList(payload, from);
        else if (hasName(payload, "photo"))
            processPhoto(payload, from);
        else if (hasName(payload, "recordings"))
            processRecordings(payload, from);
    }
    NetworkActivityIndicator::shared()->setVisible(false);
}

bool ReportProcessor::mayClaim(const QString& identifier, const QString& from) {
    const QHash<QString, QString>& routes = m_manager.siteJidMap();
    const auto route = routes.constFind(identifier);
    if (route == routes.constEnd() || bareJid(*route) == bareJid(from))
        return true;
    // Another account's site naming it: a site of the roster reporting, or sending for, the
    // objects of another home (whose commands would then go to it).
    if (m_manager.firstRefusalFor(identifier)) {
        qCWarning(lcLink) << "ignored" << from << "speaking for" << LogThrottle::identifier(identifier)
                          << "which belongs to" << *route;
    }
    return false;
}

bool ReportProcessor::owns(const QString& identifier, const QString& from) {
    return m_manager.siteJidMap().contains(identifier) && mayClaim(identifier, from);
}

void ReportProcessor::processSiteInformation(const xmlNode* payload, const QString& from) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    const std::optional<QString> name = XmlDocument::attribute(payload, "name");
    const QString account = bareJid(from);
    // A site registers once per run; later reports of a known site change nothing, but for the
    // routes of a site back under a new resource. Known are the sites the store holds, whatever
    // objects they reported: by account and name, one without a name by its address.
    if (const std::shared_ptr<Site> held = model->heldSite(name, account, from)) {
        if (held->jid() != from)
            takeOverRoutes(payload, *held, from);
        // A site answering again after the connection came back is as good as a new one for
        // the status line.
        if (m_manager.connectionStatus() == QStringLiteral("Discovering online sites..."))
            m_manager.showSitesReady();
        return;
    }
    // A resource holds one site: the same resource under a fresh name would add a home (and all
    // its objects) again with every report.
    if (const std::shared_ptr<Site> registered = model->siteRegisteredFrom(from)) {
        if (registered->firstLaterRegistration()) {
            qCWarning(lcLink) << "ignored the site-information of" << from << "named"
                              << LogThrottle::identifier(name.value_or(QString())) << "which registered as"
                              << LogThrottle::identifier(registered->name()) << "(logged once)";
        }
        return;
    }
    const QString siteName = name ? *name : QString();

    auto site = std::make_shared<Site>();
    site->setName(siteName);
    site->setJid(from);
    site->setAccount(account);

    QHash<QString, QString>& routes = m_manager.siteJidMap();
    FavoritesManager* favorites = FavoritesManager::sharedManager();
    const bool showMobileClients =
        SettingsStore::standard()->boolForKey(SettingsKeys::showMobileClients).value_or(false);
    // What one site may add: objects beyond it are left out, with one log line.
    int objects = 0;
    auto withinCap = [&] {
        if (objects < maximumObjectsPerSite) {
            ++objects;
            return true;
        }
        if (objects++ == maximumObjectsPerSite) {
            qCWarning(lcLink).noquote() << "site" << from << "reported more than" << maximumObjectsPerSite
                                        << "devices, snapshots and triggers: the rest are left out";
        }
        return false;
    };
    // An object whose identifier belongs to another account's site is left out whole: this
    // report neither re-routes it nor adds a second object under it.
    auto claim = [&](const xmlNode* element) {
        if (!withinCap())
            return false;
        const std::optional<QString> identifier = XmlDocument::attribute(element, "i");
        if (!identifier)
            return true;
        if (!mayClaim(*identifier, from))
            return false;
        // The account that first reports an identifier in the run is the one its commands go to:
        // a favourite mark stored before marks named their account becomes this account's.
        if (!routes.contains(*identifier))
            favorites->adoptUnkeyedMark(*identifier, account);
        routes.insert(*identifier, from);
        return true;
    };
    forEachListedChild(payload, "ds", "d", [&](const xmlNode* element) {
        // The route first: a kind may ask its site for something while it is being made (a
        // camera asks for its photo list), and that request must find this site, not every
        // resource of the roster.
        if (!claim(element))
            return;
        const std::shared_ptr<Device> device = Device::deviceForXmlElement(element, account);
        device->setSite(siteName);
        // Left-out phones still route: their identifiers are in the map above.
        if (!isMobileDevice(*device) || showMobileClients)
            model->addDevice(device);
    });
    forEachListedChild(payload, "ss", "s", [&](const xmlNode* element) {
        if (!claim(element))
            return;
        const std::shared_ptr<Snapshot> snapshot = Snapshot::snapshotForXmlElement(element);
        snapshot->setSite(siteName);
        snapshot->setSiteAccount(account);
        model->addSnapshot(snapshot);
    });
    forEachListedChild(payload, "ts", "t", [&](const xmlNode* element) {
        if (!claim(element))
            return;
        const std::shared_ptr<Trigger> trigger = Trigger::triggerForXmlElement(element);
        trigger->setSite(siteName);
        trigger->setSiteAccount(account);
        model->addTrigger(trigger);
    });
    model->addSite(site);
    m_manager.showSitesReady();
}

void ReportProcessor::takeOverRoutes(const xmlNode* payload, Site& site, const QString& from) {
    // Only what the account's sites have reported: the objects of this report were not added, so
    // identifiers new to the run get no route either.
    QHash<QString, QString>& routes = m_manager.siteJidMap();
    forEachListedIdentifier(payload, [&](const QString& identifier) {
        if (owns(identifier, from))
            routes.insert(identifier, from);
    });
    site.setJid(from);
}

void ReportProcessor::processEventList(const xmlNode* payload, const QString& from) {
    const std::optional<QString> identifier = XmlDocument::attribute(payload, "d");
    if (!identifier || !owns(*identifier, from))
        return;
    const std::shared_ptr<Device> device = ApplicationModel::sharedModel()->deviceForIdentifier(*identifier);
    if (!device)
        return;
    for (const xmlNodePtr element : XmlDocument::childElements(payload, "e")) {
        EventRecord record = eventRecordForElement(element);
        record.insert(QStringLiteral("s"), *identifier);
        device->addEvent(record);
    }
    device->sortEvents();
}

void ReportProcessor::processEvent(const xmlNode* payload, const QString& from) {
    const std::optional<QString> identifier = XmlDocument::attribute(payload, "s");
    if (!identifier || !mayClaim(*identifier, from))
        return;
    // Every device with an identifier is routed, so an identifier without an owner has none.
    const DeviceList devices = m_manager.siteJidMap().contains(*identifier)
                                   ? ApplicationModel::sharedModel()->devicesForIdentifier(*identifier)
                                   : DeviceList();
    if (devices.isEmpty()) {
        // A site may tell of a trigger firing with an event naming the trigger.
        if (m_manager.siteJidMap().value(*identifier) == from) {
            const TriggerList triggers = ApplicationModel::sharedModel()->allTriggers();
            for (const auto& trigger : triggers) {
                if (trigger->identifier() == *identifier) {
                    emit m_manager.triggerFiredBySite(trigger);
                    return;
                }
            }
        }
        qCDebug(lcLinkEvents).noquote() << "event for unknown device" << *identifier;
        return;
    }
    qCDebug(lcLinkEvents).noquote() << "event for" << *identifier << "held by" << devices.size() << "device(s)";
    EventRecord record = eventRecordForElement(payload);
    for (const xmlNodePtr dictionary : XmlDocument::childElements(payload, "dictionary"))
        insertAttributes(record, dictionary);
    // Each device gets a record of its own (records are values: a kind's changes stay its own).
    for (const auto& device : devices) {
        const QString before = device->description();
        device->addEvent(record);
        device->sortEvents();
        emit m_manager.siteEventApplied(device, before);
    }
}

void ReportProcessor::processBeacon(const xmlNode* payload) {
    const std::optional<QString> identifier = XmlDocument::attribute(payload, "id");
    if (identifier && *identifier == DeviceInfo::current().uniqueIdentifier())
        SoundManager::sharedManager()->play(QStringLiteral("beacon"));
}

std::shared_ptr<Camera> ReportProcessor::cameraFor(const xmlNode* payload, const QString& from) {
    const std::optional<QString> identifier = XmlDocument::attribute(payload, "camera");
    if (!identifier || !owns(*identifier, from))
        return nullptr;
    return std::dynamic_pointer_cast<Camera>(ApplicationModel::sharedModel()->deviceForIdentifier(*identifier));
}

void ReportProcessor::processPhotoList(const xmlNode* payload, const QString& from) {
    const std::shared_ptr<Camera> camera = cameraFor(payload, from);
    if (!camera)
        return;
    QStringList identifiers;
    for (const xmlNodePtr photo : XmlDocument::childElements(payload, "photo")) {
        if (const auto identifier = XmlDocument::attribute(photo, "id"))
            identifiers.append(*identifier);
    }
    camera->setPhotoList(identifiers);
}

void ReportProcessor::processPhoto(const xmlNode* payload, const QString& from) {
    const std::shared_ptr<Camera> camera = cameraFor(payload, from);
    if (!camera)
        return;
    // Only a photo the camera asked for is taken in (and only then decoded): a site cannot fill
    // the disk with photos no one wanted.
    const QString identifier = XmlDocument::attribute(payload, "id").value_or(QString());
    if (!camera->wantsPhoto(identifier)) {
        qCDebug(lcLink) << "dropped photo" << LogThrottle::identifier(identifier) << "of"
                        << LogThrottle::identifier(camera->identifier()) << "which was not asked for";
        return;
    }
    const QString text = XmlDocument::textContent(payload);
    // Base64 takes four characters for three bytes; allow as much again for line breaks. Larger
    // texts are not even decoded (the camera refuses photos above its limit in any case).
    if (text.size() > Camera::maximumPhotoBytes / 3 * 4 * 2)
        return;
    PhotoRecord photo;
    photo.insert(QStringLiteral("id"), identifier);
    photo.insert(QStringLiteral("date"), XmlDocument::attribute(payload, "date").value_or(QString()));
    photo.insert(QStringLiteral("data"), decodePhotoText(text));
    camera->addPhoto(photo);
}

void ReportProcessor::processRecordings(const xmlNode* payload, const QString& from) {
    const std::optional<QString> identifier = XmlDocument::attribute(payload, "recorder");
    const auto recorder =
        identifier && owns(*identifier, from)
            ? std::dynamic_pointer_cast<Tivo>(ApplicationModel::sharedModel()->deviceForIdentifier(*identifier))
            : nullptr;
    if (recorder) {
        recorder->clearShows();
        for (const xmlNodePtr recording : XmlDocument::childElements(payload, "recording"))
            recorder->addShow(dictForRecording(recording));
        for (const xmlNodePtr folder : XmlDocument::childElements(payload, "folder"))
            recorder->addShow(dictForRecording(folder));
    }
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
}

ShowRecord ReportProcessor::dictForRecording(const xmlNode* element) {
    ShowRecord show;
    if (hasName(element, "folder")) {
        if (const auto title = XmlDocument::attribute(element, "title"))
            show.insert(QStringLiteral("title"), *title);
        // Recordings first, then folders, each in document order, at every level.
        QVariantList children;
        for (const xmlNodePtr recording : XmlDocument::childElements(element, "recording"))
            children.append(dictForRecording(recording));
        for (const xmlNodePtr folder : XmlDocument::childElements(element, "folder"))
            children.append(dictForRecording(folder));
        show.insert(QStringLiteral("children"), children);
        return show;
    }
    for (const char* name :
         {"station", "title", "episode", "episode_number", "high_definition", "synopsis", "rating", "duration"}) {
        if (const auto value = XmlDocument::attribute(element, name))
            show.insert(QString::fromLatin1(name), *value);
    }
    if (const auto recorded = XmlDocument::attribute(element, "recorded")) {
        const QDateTime date = recordedDateFormat().parse(*recorded);
        if (date.isValid())
            show.insert(QStringLiteral("recorded"), date);
    }
    return show;
}

bool ReportProcessor::isMobileDevice(const Device& device) {
    return dynamic_cast<const MobileDevice*>(&device) != nullptr;
}

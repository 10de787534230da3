/*
 * Loads the fixture document and keeps it as the live state of the home. The lookup tables hold
 * bare pointers into that one tree, so a change made to an element through them shows up in the
 * next environment() report. Loading indexes devices, snapshots and triggers first, then reads
 * past events, calls and photos, which are checked against or matched to those devices. Past and
 * new events alike go through addEvent(), which keeps each device's list sorted by time and
 * limited in length. environment() builds a separate document from copies and adds the registered
 * phones.
 */
#include "SiteHome.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SiteDates.h"
#include "SiteReports.h"

namespace {

// Returns false so that a caller can store the message and leave in one statement; a null error
// pointer just drops the message.
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// The layout of the fixture file is not part of any report.
void dropBlankText(xmlNodePtr element) {
    xmlNodePtr child = element->children;
    while (child) {
        // The next sibling is read before the child is freed, since the child's own link is gone
        // afterwards.
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_COMMENT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropBlankText(child);
        }
        child = next;
    }
}

// Seconds before now named by "ago" (0 when absent); -1 when it is not a duration.
qint64 agoOf(const xmlNode* element) {
    // A missing "ago" means now, while one that is present but empty or malformed gives -1, which
    // the callers turn into a load error.
    const auto ago = XmlDocument::attribute(element, "ago");
    return ago ? SiteDates::duration(*ago) : 0;
}
} // namespace

// The fixture's own directory becomes the base for relative photo files, so a fixture can be moved
// together with its images.
bool SiteHome::loadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return loadText(file.readAll(), QFileInfo(path).absolutePath(), error);
}

// Nothing is stored until the text has parsed and the root name fits. A failure in the later
// history, calls or photos steps returns false with everything read up to then still in place.
bool SiteHome::loadText(const QByteArray& xml, const QString& baseDirectory, QString* error, const QDateTime& now) {
    QString parseError;
    XmlDocument document = XmlDocument::parse(xml, &parseError);
    if (document.isNull())
        return fail(error, QStringLiteral("fixture is not well-formed: %1").arg(parseError));
    xmlNodePtr root = document.root();
    if (XmlDocument::name(root) != QLatin1String("site-information"))
        return fail(error, QStringLiteral("fixture root must be \"site-information\""));

    dropBlankText(root);
    // The tables filled below point into this tree, so m_fixture must own it for as long as they
    // are used. The root pointer taken earlier is used after this move, which relies on the move
    // handing over the same tree rather than a copy.
    m_fixture = std::move(document);
    m_baseDirectory = baseDirectory;
    m_name = XmlDocument::attributeText(root, "name");
    for (xmlNodePtr list : XmlDocument::childElements(root, "ds")) {
        for (xmlNodePtr device : XmlDocument::childElements(list, "d")) {
            // The ordered list takes every device, even one with a repeated or missing identifier,
            // so all of them are reported. Only the table used by device() is limited to the first
            // of each identifier.
            m_deviceOrder.push_back(device);
            const auto identifier = XmlDocument::attribute(device, "i");
            // Sites may list an identifier twice; the first one answers commands.
            if (identifier && !m_devices.contains(*identifier))
                m_devices.insert(*identifier, device);
        }
    }
    // Unlike devices, a repeated snapshot identifier replaces the earlier entry, so the last one
    // in the file is found. The same holds for triggers below.
    for (xmlNodePtr list : XmlDocument::childElements(root, "ss"))
        for (xmlNodePtr snapshot : XmlDocument::childElements(list, "s"))
            if (const auto identifier = XmlDocument::attribute(snapshot, "i"))
                m_snapshots.insert(*identifier, snapshot);
    for (xmlNodePtr list : XmlDocument::childElements(root, "ts")) {
        for (xmlNodePtr trigger : XmlDocument::childElements(list, "t")) {
            const auto identifier = XmlDocument::attribute(trigger, "i");
            if (!identifier)
                continue;
            m_triggers.insert(*identifier, trigger);
            if (xmlNodePtr action = XmlDocument::lastChildElement(trigger, "action"))
                m_triggerActions.insert(*identifier, XmlDocument::textContent(action).trimmed());
        }
    }
    // These steps come after the device table is filled: a series looks up whether its device is a
    // lock, and calls and photos are refused when their phone line or camera is not found.
    for (xmlNodePtr history : XmlDocument::childElements(root, "history"))
        if (!readHistory(history, now, error))
            return false;
    for (xmlNodePtr calls : XmlDocument::childElements(root, "calls"))
        if (!readCalls(calls, now, error))
            return false;
    for (xmlNodePtr photos : XmlDocument::childElements(root, "photos"))
        if (!readPhotos(photos, now, error))
            return false;
    for (xmlNodePtr recordings : XmlDocument::childElements(root, "recordings"))
        m_recordings.insert(XmlDocument::attributeText(recordings, "recorder"), recordings);
    return true;
}

bool SiteHome::readHistory(xmlNodePtr history, const QDateTime& now, QString* error) {
    for (xmlNodePtr element : XmlDocument::childElements(history)) {
        const QString name = XmlDocument::name(element);
        const QString identifier = XmlDocument::attributeText(element, "s");
        if (identifier.isEmpty())
            return fail(error, QStringLiteral("history entry without \"s\""));
        if (name == QLatin1String("e")) {
            const qint64 ago = agoOf(element);
            if (ago < 0)
                return fail(error, QStringLiteral("history entry of %1: bad \"ago\"").arg(identifier));
            SiteEvent event{identifier, now.addSecs(-ago), {}, {}};
            // "s" and "ago" only place the entry in the fixture. They have become the event's
            // identifier and time, so they are left out of its attributes.
            for (const auto& [key, value] : XmlDocument::attributes(element))
                if (key != QLatin1String("s") && key != QLatin1String("ago"))
                    event.attributes.emplace_back(key, value);
            if (event.attribute(QStringLiteral("t")).isEmpty())
                event.attributes.insert(event.attributes.begin(), {QStringLiteral("t"), QStringLiteral("device")});
            addEvent(std::move(event));
        } else if (name == QLatin1String("series")) {
            // A regular series over the last days: either a cycle of values or a daily wave
            // between a low at four in the morning and a high at four in the afternoon.
            const qint64 every = SiteDates::duration(XmlDocument::attributeText(element, "every"));
            const int days = XmlDocument::attributeText(element, "days").toInt();
            const QStringList values =
                XmlDocument::attributeText(element, "values").split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const double low = XmlDocument::attributeText(element, "min").toDouble();
            const double high = XmlDocument::attributeText(element, "max").toDouble();
            // Bad input ends up here too: an unreadable "every" is -1 and a missing "days" is 0.
            // The lower limit on "every" also ensures that the loop below moves forward and ends.
            if (every < 60 || days < 1 || days > 60)
                return fail(error, QStringLiteral("series of %1: \"every\" of a minute or more and 1 to 60 "
                                                  "\"days\" needed")
                                       .arg(identifier));
            const QString type = XmlDocument::attribute(element, "t").value_or(QStringLiteral("device"));
            const bool lock = kind(device(identifier)) == QLatin1String("Lock");
            int index = 0;
            // The series starts whole days before now and stops short of now itself. With "every"
            // at 6h and "days" at 2 it makes 172800 / 21600 = 8 events, the last one six hours
            // ago. A dense series may make more than a device's list can hold, and then the newest
            // remain.
            for (QDateTime when = now.addSecs(-qint64(days) * 86400); when < now; when = when.addSecs(every)) {
                QString value;
                if (!values.isEmpty()) {
                    value = values.at(index % values.size());
                } else {
                    const double hour = when.time().hour() + when.time().minute() / 60.0;
                    // The wave runs from -1 to 1 and is scaled to the range from low to high
                    // below. With 60 and 80, 10:00 gives an angle of a quarter turn, a wave of 0
                    // and the value 70.
                    const double wave = -std::cos((hour - 4.0) / 24.0 * 2.0 * M_PI);
                    value = QString::number(std::round(low + (high - low) * (wave + 1.0) / 2.0));
                }
                SiteEvent event{identifier, when, {{QStringLiteral("t"), type}, {QStringLiteral("v"), value}}, {}};
                if (lock)
                    event.attributes.emplace_back(QStringLiteral("lv"), value);
                addEvent(std::move(event));
                ++index;
            }
        } else {
            return fail(error, QStringLiteral("unknown history entry \"%1\"").arg(name));
        }
    }
    return true;
}

bool SiteHome::readCalls(xmlNodePtr calls, const QDateTime& now, QString* error) {
    const QString phone = XmlDocument::attributeText(calls, "phone");
    xmlNodePtr line = device(phone);
    if (!line)
        return fail(error, QStringLiteral("calls for unknown phone line \"%1\"").arg(phone));
    const SiteEvent* latest = nullptr;
    for (xmlNodePtr call : XmlDocument::childElements(calls, "call")) {
        const qint64 ago = agoOf(call);
        if (ago < 0)
            return fail(error, QStringLiteral("call of %1: bad \"ago\"").arg(phone));
        addEvent({phone,
                  now.addSecs(-ago),
                  {{QStringLiteral("t"), QStringLiteral("call")},
                   {QStringLiteral("nm"), XmlDocument::attributeText(call, "nm")},
                   {QStringLiteral("nb"), XmlDocument::attributeText(call, "nb")}},
                  {}});
    }
    // The search waits until all calls are added, because adding may move the events that "latest"
    // points to. The list is in time order, so the last match is the newest call, including "call"
    // entries that came from the history.
    for (const SiteEvent& event : events(phone))
        if (event.attribute(QStringLiteral("t")) == QLatin1String("call"))
            latest = &event;
    if (latest) {
        // Writing to the fixture element itself is what makes the line show its newest call in the
        // environment report.
        SiteReports::setAttribute(line, QStringLiteral("nm"), latest->attribute(QStringLiteral("nm")));
        SiteReports::setAttribute(line, QStringLiteral("nb"), latest->attribute(QStringLiteral("nb")));
        SiteReports::setAttribute(line, QStringLiteral("dt"), SiteDates::recordTime(latest->when));
    }
    return true;
}

bool SiteHome::readPhotos(xmlNodePtr photos, const QDateTime& now, QString* error) {
    const QString camera = XmlDocument::attributeText(photos, "camera");
    if (!isCamera(camera))
        return fail(error, QStringLiteral("photos for unknown camera \"%1\"").arg(camera));
    std::vector<Photo>& list = m_photos[camera];
    for (xmlNodePtr photo : XmlDocument::childElements(photos, "photo")) {
        const QString identifier = XmlDocument::attributeText(photo, "id");
        // An absolute path is kept as it is. A missing "file" resolves to the directory, which the
        // isFile() test below then refuses.
        const QString file = QDir(m_baseDirectory).absoluteFilePath(XmlDocument::attributeText(photo, "file"));
        const qint64 ago = agoOf(photo);
        if (identifier.isEmpty() || ago < 0 || !QFileInfo(file).isFile())
            return fail(error, QStringLiteral("photo \"%1\" of %2: needs an \"id\", an \"ago\" and an image "
                                              "file (%3)")
                                   .arg(identifier, camera, file));
        list.push_back({identifier, now.addSecs(-ago), file, {}});
    }
    return true;
}

QString SiteHome::kind(const xmlNode* device) {
    return XmlDocument::attribute(device, "t").value_or(QString());
}

bool SiteHome::isCamera(const QString& identifier) const {
    return kind(device(identifier)) == QLatin1String("Camera");
}

void SiteHome::addEvent(SiteEvent event) {
    std::vector<SiteEvent>& list = m_events[event.deviceIdentifier];
    // The upper bound puts an event after those with the same time, so equal times keep the order
    // in which they were added. The time is read here, before the event is moved into the list.
    const auto later = std::upper_bound(list.begin(), list.end(), event.when,
                                        [](const QDateTime& when, const SiteEvent& e) { return when < e.when; });
    list.insert(later, std::move(event));
    // The front holds the oldest events, so those are dropped. An event older than everything in a
    // full list is therefore inserted and removed again at once.
    if (list.size() > maximumEventsPerDevice)
        list.erase(list.begin(), list.begin() + qsizetype(list.size() - maximumEventsPerDevice));
}

const std::vector<SiteEvent>& SiteHome::events(const QString& identifier) const {
    // An unknown identifier gets this shared empty list, so the returned reference is valid
    // without adding an entry. A reference to a real list should not be kept across addEvent(),
    // which can move its contents.
    static const std::vector<SiteEvent> none;
    const auto found = m_events.constFind(identifier);
    return found == m_events.constEnd() ? none : *found;
}

std::vector<SiteEvent> SiteHome::eventsOn(const QString& identifier, const QDate& day) const {
    std::vector<SiteEvent> result;
    // Days are counted in the local zone: with local time two hours ahead of UTC, an event at
    // 23:30 UTC belongs to the next day. The result is a copy, oldest first.
    for (const SiteEvent& event : events(identifier))
        if (event.when.toLocalTime().date() == day)
            result.push_back(event);
    return result;
}

SiteHome::MobileDevice& SiteHome::mobileDevice(const QString& identifier) {
    for (MobileDevice& device : m_mobileDevices)
        if (device.identifier == identifier)
            return device;
    MobileDevice device;
    device.identifier = identifier;
    // Growing the vector can move all records, so a reference or pointer to a phone holds only
    // until another new phone is added.
    m_mobileDevices.push_back(device);
    return m_mobileDevices.back();
}

const SiteHome::MobileDevice* SiteHome::findMobileDevice(const QString& identifier) const {
    for (const MobileDevice& device : m_mobileDevices)
        if (device.identifier == identifier)
            return &device;
    return nullptr;
}

XmlDocument SiteHome::environment() const {
    XmlDocument report = SiteReports::withRoot("site-information");
    xmlNodePtr root = report.root();
    SiteReports::setAttribute(root, QStringLiteral("name"), m_name);
    xmlDocPtr document = report.document();

    xmlNodePtr devices = SiteReports::addElement(root, "ds");
    // Each element is copied into the report's document, because xmlAddChild takes over the node
    // it is given and would otherwise pull it out of the fixture tree.
    for (xmlNodePtr device : m_deviceOrder)
        xmlAddChild(devices, xmlDocCopyNode(device, document, 1));
    for (const MobileDevice& phone : m_mobileDevices) {
        xmlNodePtr element = SiteReports::addElement(devices, "d");
        const auto set = [element](const char* name, const QString& value) {
            SiteReports::setAttribute(element, QString::fromLatin1(name), value);
        };
        set("t", QStringLiteral("Mobile Device"));
        set("i", phone.identifier);
        set("n", phone.name.isEmpty() ? phone.identifier : phone.name);
        if (!phone.address.isEmpty())
            set("a", phone.address);
        set("p", phone.platform.isEmpty() ? QStringLiteral("Mobile") : phone.platform);
        if (!phone.model.isEmpty())
            set("m", phone.model);
        set("sv", phone.version.isEmpty() ? QStringLiteral("Unknown") : phone.version);
        set("st", phone.status);
        set("lc", phone.lastCaller);
        // A position is written only when both halves are known. The test is on presence, not
        // value, so a coordinate of 0 is still reported.
        if (phone.latitude && phone.longitude) {
            set("lat", QString::number(*phone.latitude, 'f', 6));
            set("lon", QString::number(*phone.longitude, 'f', 6));
        }
    }

    xmlNodePtr snapshots = SiteReports::addElement(root, "ss");
    xmlNodePtr triggers = SiteReports::addElement(root, "ts");
    // Before a fixture is loaded there is no root, and the report keeps its empty lists. Going
    // through the lists rather than the tables keeps the file's order and any repeated entries.
    if (xmlNodePtr fixtureRoot = m_fixture.root()) {
        for (xmlNodePtr list : XmlDocument::childElements(fixtureRoot, "ss"))
            for (xmlNodePtr snapshot : XmlDocument::childElements(list, "s"))
                xmlAddChild(snapshots, xmlDocCopyNode(snapshot, document, 1));
        for (xmlNodePtr list : XmlDocument::childElements(fixtureRoot, "ts")) {
            for (xmlNodePtr trigger : XmlDocument::childElements(list, "t")) {
                // The action stays at the site.
                xmlNodePtr copy = xmlDocCopyNode(trigger, document, 2);
                // Mode 2 copies a node's attributes and namespaces but no children, whereas mode
                // 1, used for devices and snapshots, copies the whole subtree. Any other child of
                // a trigger is left out as well.
                xmlAddChild(triggers, copy);
            }
        }
    }
    return report;
}

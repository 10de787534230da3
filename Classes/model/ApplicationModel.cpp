/*
 * Holds the devices, snapshots, triggers, locations and sites in memory and answers queries over
 * them. Adding a device, snapshot or trigger changes the store, drops the kept answers through
 * storeChanged() and then posts the model update. Queries filter the store, mostly sort by name,
 * and in many cases keep the result for the next call. Favorites are kept apart, because a new
 * revision of the FavoritesManager outdates them as well. Commands to sites leave through one
 * process-wide sender that can be exchanged at run time.
 */
#include "model/ApplicationModel.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "model/FavoritesManager.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SharedInstance.h"

namespace {
// Appends `record`, first taking out the one held under its identifier: one snapshot or trigger
// per identifier. A record without an identifier replaces nothing and is never replaced.
template <typename Record> void replaceOrAppend(QList<std::shared_ptr<Record>>& records, QSet<QString>& identifiers,
                                                const std::shared_ptr<Record>& record) {
    if (record->hasIdentifier()) {
        const QString identifier = record->identifier();
        // The set tells whether the list has to be searched at all; a new identifier goes straight
        // to the append.
        if (identifiers.contains(identifier)) {
            // The new record does not take the old one's place but goes to the end: A, B and then
            // A again leaves B, A.
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [&identifier](const std::shared_ptr<Record>& earlier) {
                                             return earlier->hasIdentifier() && earlier->identifier() == identifier;
                                         }),
                          records.end());
        }
        identifiers.insert(identifier);
    }
    records.append(record);
}

// Stable sort by a text entry, reading each object's key once. Absent keys read as the empty
// text and so come first; equal keys keep store order.
template <typename T, typename Key>
QList<T> sortedBy(const QList<T>& objects, Key key, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
    std::vector<std::pair<QString, T>> keyed;
    keyed.reserve(size_t(objects.size()));
    // Objects are dereferenced unchecked, so the list must hold no null pointers. The add methods
    // turn those away.
    for (const T& object : objects)
        keyed.emplace_back(key(*object), object);
    std::stable_sort(keyed.begin(), keyed.end(), [sensitivity](const auto& a, const auto& b) {
        // With the default sensitivity capitals sort before small letters, so "Zoo" comes before
        // "attic".
        return QString::compare(a.first, b.first, sensitivity) < 0;
    });
    QList<T> result;
    result.reserve(int(keyed.size()));
    for (auto& entry : keyed)
        result.append(std::move(entry.second));
    return result;
}

// Copies out the matching objects in their given order, so a sortedBy() applied to the result
// still settles equal names by store order.
template <typename T, typename Predicate> QList<T> filtered(const QList<T>& objects, Predicate predicate) {
    QList<T> result;
    for (const T& object : objects) {
        if (predicate(*object))
            result.append(object);
    }
    return result;
}

// Adds the text unless an equal one (exactly, case and all) is already there.
void addDistinct(QStringList& values, const QString& value) {
    if (!values.contains(value, Qt::CaseSensitive))
        values.append(value);
}

// Stable, so texts that differ only in case, such as "Lamp" and "lamp", stay in the order in which
// they were first added.
void sortIgnoringCase(QStringList& values) {
    std::stable_sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

QString deviceName(const Device& device) {
    return device.name();
}

QString snapshotName(const Snapshot& snapshot) {
    return snapshot.name();
}

// The devices grouped by `groupOf` (no group: left out): the distinct groups in store order, sorted
// ignoring case, each with its devices sorted by name.
template <typename GroupOf> DeviceGroups groupedDevices(const DeviceList& devices, GroupOf groupOf) {
    QStringList names;
    for (const auto& device : devices) {
        if (const std::optional<QString> group = groupOf(*device))
            addDistinct(names, *group);
    }
    sortIgnoringCase(names);
    QHash<QString, DeviceList> members;
    // Sorting all devices once and then dealing them out leaves every group sorted by name,
    // without a sort for each group.
    for (const auto& device : sortedBy(devices, deviceName)) {
        if (const std::optional<QString> group = groupOf(*device))
            members[*group].append(device);
    }
    DeviceGroups groups;
    groups.reserve(names.size());
    // The order has to come from the sorted names, since a QHash iterates in no dependable order.
    for (const QString& name : names)
        groups.append({name, members.value(name)});
    return groups;
}

QString triggerName(const Trigger& trigger) {
    return trigger.name();
}

void postModelUpdated(const ApplicationModel* model) {
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated, model);
}

// The kept answer, built first when there is none.
template <typename T, typename Build> const T& kept(std::optional<T>& answer, Build build) {
    // The returned reference points into the kept answer and is good only until storeChanged()
    // drops it. The public methods that use it therefore return copies.
    if (!answer)
        answer = build();
    return *answer;
}

// The kept answer for `key`, built first when there is none.
template <typename T, typename Build> T keptFor(QHash<QString, T>& answers, const QString& key, Build build) {
    const auto found = answers.constFind(key);
    if (found != answers.constEnd())
        return *found;
    // An empty result is kept like any other, so asking again for an unknown key does not search
    // the store again. It is returned by value because a later insert may move the entries of the
    // hash.
    return *answers.insert(key, build());
}

// Where the answers for one site are kept: its name alone (any account), or its account and name
// (no site name or account holds a NUL).
QString siteKey(const QString& site, const std::optional<QString>& account) {
    // Site "Home" of account "ann" gives "ann", NUL, "Home", while "Home" for any account gives
    // just "Home". Even an empty account leaves the NUL in front, so the two kinds of question
    // never share an entry.
    return account ? *account + QChar(0) + site : site;
}

// The members of the group named `name` exactly (none: empty).
DeviceList groupMembers(const DeviceGroups& groups, const QString& name) {
    // Group names are distinct, so the first match is the only one. Case counts: "Lamp" and "lamp"
    // are two groups.
    for (const auto& group : groups) {
        if (group.first == name)
            return group.second;
    }
    return {};
}
} // namespace

ApplicationModel* ApplicationModel::sharedModel() {
    return SharedInstance<ApplicationModel>::get();
}

void ApplicationModel::resetSharedForTesting() {
    SharedInstance<ApplicationModel>::resetForTesting();
}

namespace {
// Commands sent before the link exists (or in a tool without one) go nowhere.
class NoSiteCommands final : public SiteCommandSender {
public:
    void sendCommandForDevice(const QString&, const std::shared_ptr<Device>&, Merge) override {}
    void sendCommandForSnapshot(const QString&, const std::shared_ptr<Snapshot>&) override {}
    void sendCommandForTrigger(const QString&, const std::shared_ptr<Trigger>&) override {}
    void broadcastCommand(const QString&) override {}
    void fetchEventsForDevice(const std::shared_ptr<Device>&) override {}
};

// The slot belongs to no model instance and outlives them all. It is atomic so that one thread may
// exchange the sender while another reads it.
std::atomic<SiteCommandSender*>& siteCommandsSlot() {
    static std::atomic<SiteCommandSender*> sender{nullptr};
    return sender;
}
} // namespace

SiteCommandSender& ApplicationModel::siteCommands() {
    static NoSiteCommands nowhere;
    // Loaded once into a local, so the test and the dereference see the same pointer even if
    // setSiteCommands() runs in between. Ask again for each use instead of holding on to the
    // reference, which would miss a later exchange.
    SiteCommandSender* sender = siteCommandsSlot().load();
    return sender ? *sender : nowhere;
}

// With nullptr this tells whether no sender is installed.
bool ApplicationModel::hasSiteCommands(const SiteCommandSender* sender) {
    return siteCommandsSlot().load() == sender;
}

// Ownership stays with the caller: the sender must live until another one or nullptr is stored
// here. After nullptr, commands go to the one that does nothing.
void ApplicationModel::setSiteCommands(SiteCommandSender* sender) {
    siteCommandsSlot().store(sender);
}

ApplicationModel::ApplicationModel()
    : m_historyDays([this](qint64 start) {
        // The history is trimmed before the refresh is posted, so whoever redraws on it no longer
        // finds the dropped part. The kept answers stay, since the set of devices has not changed.
        for (const auto& device : std::as_const(m_devices))
            device->dropHistoryBefore(start);
        // Open charts move on by a day.
        NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh);
    }) {}

ApplicationModel::~ApplicationModel() {
    // Devices refer to their location and a location caches its devices: drop the caches so
    // neither keeps the other alive.
    for (const auto& location : std::as_const(m_locations))
        location->setDevices(std::nullopt);
}

void ApplicationModel::addDevice(const std::shared_ptr<Device>& device) {
    if (!device)
        return;
    // Devices are not deduplicated: a site may report one twice, and both are kept (the first one
    // answers identifier lookups; events go to both).
    m_devices.append(device);
    // The location may hold a device list from before this addition. Clearing it makes the next
    // devicesForLocation() build one that includes the new device.
    if (const std::shared_ptr<Location> location = device->location())
        location->setDevices(std::nullopt);
    // The kept answers go before the notification, so an observer that queries the model from its
    // handler already gets the new device.
    storeChanged();
    postModelUpdated(this);
}

void ApplicationModel::addSnapshot(const std::shared_ptr<Snapshot>& snapshot) {
    if (!snapshot)
        return;
    // Code still holding the earlier object keeps that one alive, but queries answer with the new
    // one from here on.
    replaceOrAppend(m_snapshots, m_snapshotIdentifiers, snapshot);
    storeChanged();
    postModelUpdated(this);
}

void ApplicationModel::addTrigger(const std::shared_ptr<Trigger>& trigger) {
    if (!trigger)
        return;
    replaceOrAppend(m_triggers, m_triggerIdentifiers, trigger);
    storeChanged();
    postModelUpdated(this);
}

// Drops no kept answers, because none of them is built from m_sites, and posts nothing. Nor does
// it look for an equal site already held; heldSite() can tell a caller that beforehand.
void ApplicationModel::addSite(const std::shared_ptr<Site>& site) {
    if (site)
        m_sites.append(site);
}

std::shared_ptr<Location> ApplicationModel::locationForNameCreate(const QString& name, bool create) {
    // Compared with name(), which answers "Unknown Location" for an empty name: an empty name
    // never finds an earlier location, so each creating call adds one. Every other name belongs
    // to at most one location, which the index finds.
    const QString unknown = QStringLiteral("Unknown Location");
    // Locations answering to this name are not in the index, so the list is searched. The first
    // match may be one that was created with an empty name.
    if (name == unknown) {
        for (const auto& location : std::as_const(m_locations)) {
            if (location->name() == name)
                return location;
        }
    } else if (const auto found = m_locationsByName.constFind(name); found != m_locationsByName.constEnd()) {
        return *found;
    }
    // Without `create` this is a pure lookup: a name not found adds nothing.
    if (!create)
        return nullptr;
    auto location = std::make_shared<Location>(name);
    m_locations.append(location);
    // Tests name() and not the argument, so a location created with an empty name stays out of the
    // index too. Indexed under the empty text, it would be found by the next empty name.
    if (location->name() != unknown)
        m_locationsByName.insert(name, location);
    return location;
}

// Drops everything instead of working out which answers a change affects, so a new member of
// Answers is covered without more code. The lists kept by the locations are not covered;
// addDevice() clears the one concerned itself.
void ApplicationModel::storeChanged() {
    m_answers = Answers();
    m_favorites.reset();
}

DeviceList ApplicationModel::allDevices() const {
    return kept(m_answers.allDevices, [this] { return sortedBy(m_devices, deviceName); });
}

// Reads the kept grouping, whose groups are already sorted by name, so one pass over the store
// serves all types.
DeviceList ApplicationModel::devicesWithType(const QString& type) const {
    return groupMembers(devicesByType(), type);
}

DeviceList ApplicationModel::devicesWithPlatform(const QString& platform) const {
    // Every device has a platform ("Unknown Platform" unless reported), so every device is in
    // one of the groups.
    return groupMembers(devicesByPlatform(), platform);
}

DeviceList ApplicationModel::devicesForSite(const QString& site, const std::optional<QString>& account) const {
    // A null name asks for no site and gives nothing. An empty but non-null one is looked up like
    // any other.
    if (site.isNull())
        return {};
    return keptFor(m_answers.devicesForSite, siteKey(site, account), [&] {
        return sortedBy(filtered(m_devices,
                                 [&](const Device& device) {
                                     // hasSite() is asked first, so a device without a site cannot
                                     // match through what site() answers for it. Without an
                                     // account, equal names are merged: "Home" of "ann" and "Home"
                                     // of "bob" come back in one list.
                                     return device.hasSite() && device.site() == site &&
                                            (!account || device.siteAccount() == *account);
                                 }),
                        deviceName);
    });
}

DeviceList ApplicationModel::devicesForLocation(const std::shared_ptr<Location>& location) {
    // No location means the devices whose record lacks the "device_location" key. There is no
    // object to keep this answer on, so it is built on each call.
    if (!location) {
        return sortedBy(
            filtered(m_devices,
                     [](const Device& device) { return !device.containsKey(QStringLiteral("device_location")); }),
            deviceName);
    }
    // This answer is kept on the location itself and not in m_answers, which is why the method is
    // not const and why addDevice() has to clear it separately.
    if (location->hasDevices())
        return location->devices();
    // The very same location object, not one with an equal name.
    const DeviceList devices = sortedBy(
        filtered(m_devices, [&location](const Device& device) { return device.location() == location; }), deviceName);
    location->setDevices(devices);
    return devices;
}

std::shared_ptr<Device> ApplicationModel::deviceForIdentifier(const QString& identifier) const {
    for (const auto& device : m_devices) {
        if (device->identifier() == identifier)
            return device;
    }
    return nullptr;
}

// Gives the matches in store order, not sorted by name; the first of them is the one
// deviceForIdentifier() returns.
DeviceList ApplicationModel::devicesForIdentifier(const QString& identifier) const {
    return filtered(m_devices, [&identifier](const Device& device) { return device.identifier() == identifier; });
}

QStringList ApplicationModel::allTypes() const {
    QStringList types;
    for (const auto& device : m_devices)
        addDistinct(types, device->type());
    sortIgnoringCase(types);
    return types;
}

QStringList ApplicationModel::allPlatforms() const {
    QStringList platforms;
    for (const auto& device : m_devices) {
        // Devices whose record lacks the key are left out, by the same rule as in
        // devicesByPlatform(), so both give the same names.
        if (device->containsKey(QStringLiteral("device_platform")))
            addDistinct(platforms, device->platform());
    }
    sortIgnoringCase(platforms);
    return platforms;
}

DeviceGroups ApplicationModel::devicesByType() const {
    return kept(m_answers.devicesByType, [this] {
        // The optional only fits what groupedDevices() expects; it always holds a value here, so
        // no device is left out.
        return groupedDevices(m_devices, [](const Device& device) { return std::optional<QString>(device.type()); });
    });
}

DeviceGroups ApplicationModel::devicesByPlatform() const {
    return kept(m_answers.devicesByPlatform, [this] {
        return groupedDevices(m_devices, [](const Device& device) {
            return device.containsKey(QStringLiteral("device_platform")) ? std::optional<QString>(device.platform())
                                                                         : std::nullopt;
        });
    });
}

// Sorts the member itself, so the new order also applies to later searches of m_locations. The
// reference stays tied to the model: a locationForNameCreate() that adds a location changes the
// list under the caller, who should copy it before creating any while iterating.
const LocationList& ApplicationModel::locations() {
    // The key is the stored "name" entry and not name(), so a location without a name sorts first
    // instead of under "Unknown Location".
    m_locations =
        sortedBy(m_locations, [](const Location& location) { return location.stringForKey(QStringLiteral("name")); });
    return m_locations;
}

SnapshotList ApplicationModel::allSnapshots() const {
    return kept(m_answers.allSnapshots, [this] { return sortedBy(m_snapshots, snapshotName); });
}

SnapshotList ApplicationModel::snapshotsWithCategory(const QString& category) const {
    // Null stands for no category and gives nothing, not the snapshots that lack one.
    if (category.isNull())
        return {};
    return keptFor(m_answers.snapshotsWithCategory, category, [&] {
        return sortedBy(filtered(m_snapshots,
                                 [&category](const Snapshot& snapshot) {
                                     return snapshot.hasCategory() && snapshot.category() == category;
                                 }),
                        snapshotName);
    });
}

SnapshotList ApplicationModel::snapshotsAtSite(const QString& site, const std::optional<QString>& account) const {
    if (site.isNull())
        return {};
    // Devices, snapshots and triggers may use the same siteKey(), because each kind has its own
    // table of answers.
    return keptFor(m_answers.snapshotsAtSite, siteKey(site, account), [&] {
        return sortedBy(filtered(m_snapshots,
                                 [&](const Snapshot& snapshot) {
                                     return snapshot.hasSite() && snapshot.site() == site &&
                                            (!account || snapshot.siteAccount() == *account);
                                 }),
                        snapshotName);
    });
}

QStringList ApplicationModel::allCategories() const {
    return kept(m_answers.allCategories, [this] {
        QStringList categories;
        for (const auto& snapshot : m_snapshots) {
            if (snapshot->hasCategory())
                addDistinct(categories, snapshot->category());
        }
        sortIgnoringCase(categories);
        return categories;
    });
}

TriggerList ApplicationModel::allTriggers() const {
    return kept(m_answers.allTriggers, [this] { return sortedBy(m_triggers, triggerName); });
}

QStringList ApplicationModel::triggerTypes() const {
    return kept(m_answers.triggerTypes, [this] {
        QStringList types;
        for (const auto& trigger : m_triggers) {
            if (trigger->hasType())
                addDistinct(types, trigger->type());
        }
        // Case counts in this order, unlike in allCategories(): "Timer" comes before "alarm".
        std::stable_sort(types.begin(), types.end());
        return types;
    });
}

TriggerList ApplicationModel::triggersForType(const QString& type) const {
    if (type.isNull())
        return {};
    return keptFor(m_answers.triggersForType, type, [&] {
        return sortedBy(
            filtered(m_triggers,
                     [&type](const Trigger& trigger) { return trigger.hasType() && trigger.type() == type; }),
            triggerName);
    });
}

TriggerList ApplicationModel::triggersAtSite(const QString& site, const std::optional<QString>& account) const {
    if (site.isNull())
        return {};
    return keptFor(m_answers.triggersAtSite, siteKey(site, account), [&] {
        return sortedBy(filtered(m_triggers,
                                 [&](const Trigger& trigger) {
                                     return trigger.hasSite() && trigger.site() == site &&
                                            (!account || trigger.siteAccount() == *account);
                                 }),
                        triggerName);
    });
}

// The names come from devices and snapshots, not from m_sites, and triggers add none. Accounts
// play no part, so equal names under two accounts give one entry.
QStringList ApplicationModel::allSites() const {
    QStringList sites;
    for (const auto& device : m_devices) {
        if (device->hasSite())
            addDistinct(sites, device->site());
    }
    for (const auto& snapshot : m_snapshots) {
        if (snapshot->hasSite())
            addDistinct(sites, snapshot->site());
    }
    sortIgnoringCase(sites);
    return sites;
}

// Built on each call, so a site just added shows up although addSite() drops no kept answers.
SiteList ApplicationModel::connectedSites() const {
    return sortedBy(m_sites, [](const Site& site) { return site.name(); });
}

// A named site is identified by its name and account, and `jid` is then ignored, so it is found
// even when it now has another address. Without a name only unnamed sites are considered, and
// `jid` alone decides.
std::shared_ptr<Site> ApplicationModel::heldSite(const std::optional<QString>& name, const QString& account,
                                                 const QString& jid) const {
    const auto held = std::find_if(m_sites.begin(), m_sites.end(), [&](const std::shared_ptr<Site>& site) {
        return name ? site->hasName() && site->name() == *name && site->account() == account
                    : !site->hasName() && site->jid() == jid;
    });
    return held != m_sites.end() ? *held : nullptr;
}

// Matches the address whether or not the site has a name, unlike heldSite(). If several share it,
// the one added first answers.
std::shared_ptr<Site> ApplicationModel::siteRegisteredFrom(const QString& jid) const {
    const auto held = std::find_if(m_sites.begin(), m_sites.end(),
                                   [&](const std::shared_ptr<Site>& site) { return site->jid() == jid; });
    return held != m_sites.end() ? *held : nullptr;
}

bool ApplicationModel::siteNameIsShared(const Site& site) const {
    return site.hasName() && std::any_of(m_sites.begin(), m_sites.end(), [&](const std::shared_ptr<Site>& other) {
               // Compared by address in memory, so `site` must be the held object itself; a copy
               // of it would find its original and count as shared. The account is ignored, as the
               // same name under another account is just the case looked for.
               return other.get() != &site && other->hasName() && other->name() == site.name();
           });
}

const ApplicationModel::Favorites& ApplicationModel::favorites() const {
    // Read before the lists are built, so a change made meanwhile leaves the older number in place
    // and the next call builds again. With lists kept at revision 4, a revision of 5 has them
    // rebuilt once and then kept.
    const quint64 revision = FavoritesManager::sharedManager()->revision();
    if (!m_favorites || m_favorites->revision != revision) {
        // The three lists are built together under one revision and stay in store order, not
        // sorted by name.
        m_favorites = Favorites{revision, filtered(m_devices, [](const Device& device) { return device.favorite(); }),
                                filtered(m_snapshots, [](const Snapshot& snapshot) { return snapshot.favorite(); }),
                                filtered(m_triggers, [](const Trigger& trigger) { return trigger.favorite(); })};
    }
    return *m_favorites;
}

// Returns a copy, since the lists behind favorites() are replaced at the next rebuild.
DeviceList ApplicationModel::favoriteDevices() const {
    return favorites().devices;
}

SnapshotList ApplicationModel::favoriteSnapshots() const {
    return favorites().snapshots;
}

TriggerList ApplicationModel::favoriteTriggers() const {
    return favorites().triggers;
}

#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/Device.h"
#include "model/HistoryDays.h"
#include "model/Location.h"
#include "model/Site.h"
#include "model/SiteCommandSender.h"
#include "model/Snapshot.h"
#include "model/Trigger.h"

using LocationList = QList<std::shared_ptr<Location>>;
// Devices by a text of theirs: each distinct text with its devices.
using DeviceGroups = QList<std::pair<QString, DeviceList>>;

// Everything heard from the sites in this run: locations, devices, snapshots, triggers and the
// sites. Queries build their answers from the collections (sorted as each says), so screens simply
// ask again on "model_updated". The whole-store lists are kept once built until the next addition
// (and the favourites until the marks change), so asking again over an unchanged store costs a
// copy of a shared list, not a walk and a sort. Nothing is ever removed, except a snapshot or
// trigger replaced by a newer one with the same identifier.
class ApplicationModel {
public:
    static ApplicationModel* sharedModel();
    static void resetSharedForTesting();

    // Where the model and the screens send their commands to sites: the connection manager from
    // its first use on (tests may record them instead). Until one is set, and after it is cleared
    // with null, commands go nowhere. Outlives a reset of the shared model.
    static SiteCommandSender& siteCommands();
    static void setSiteCommands(SiteCommandSender* sender);
    static bool hasSiteCommands(const SiteCommandSender* sender);

    ApplicationModel();
    ~ApplicationModel();
    ApplicationModel(const ApplicationModel&) = delete;
    ApplicationModel& operator=(const ApplicationModel&) = delete;

    // Additions. Devices, snapshots and triggers post "model_updated" with the store.
    void addDevice(const std::shared_ptr<Device>& device);
    void addSnapshot(const std::shared_ptr<Snapshot>& snapshot);
    void addTrigger(const std::shared_ptr<Trigger>& trigger);
    void addSite(const std::shared_ptr<Site>& site);
    // The first location whose name() equals `name`; created and appended when there is none and
    // `create` is set, else null.
    std::shared_ptr<Location> locationForNameCreate(const QString& name, bool create);

    // Devices, sorted by "device_name" unless said otherwise.
    DeviceList allDevices() const;
    DeviceList devicesWithType(const QString& type) const;
    DeviceList devicesWithPlatform(const QString& platform) const;
    // The devices, snapshots and triggers of the sites named `site`; with an account, of that
    // account's site only (Site::account: two homes of different accounts may share a name).
    DeviceList devicesForSite(const QString& site, const std::optional<QString>& account = std::nullopt) const;
    // The location's cached list, built and cached on first use; with null, the devices without a
    // location (not cached).
    DeviceList devicesForLocation(const std::shared_ptr<Location>& location);
    // The first device with the identifier, in store order; null when none.
    std::shared_ptr<Device> deviceForIdentifier(const QString& identifier) const;
    // Every device with the identifier, in store order.
    DeviceList devicesForIdentifier(const QString& identifier) const;
    // Distinct texts, sorted ignoring case.
    QStringList allTypes() const;
    QStringList allPlatforms() const;
    // In one walk of the store: allTypes() / allPlatforms(), each with what devicesWithType() /
    // devicesWithPlatform() gives for it (a list of groups costs one walk, not one per group).
    DeviceGroups devicesByType() const;
    DeviceGroups devicesByPlatform() const;
    // The live list of locations, sorted in place by "name" first.
    const LocationList& locations();

    SnapshotList allSnapshots() const;
    SnapshotList snapshotsWithCategory(const QString& category) const;
    SnapshotList snapshotsAtSite(const QString& site, const std::optional<QString>& account = std::nullopt) const;
    QStringList allCategories() const;

    // All triggers, sorted by "trigger_name".
    TriggerList allTriggers() const;
    // Distinct trigger types, sorted case-sensitively.
    QStringList triggerTypes() const;
    TriggerList triggersForType(const QString& type) const;
    TriggerList triggersAtSite(const QString& site, const std::optional<QString>& account = std::nullopt) const;

    // Site names of the devices and then the snapshots (not the triggers), sorted ignoring case.
    QStringList allSites() const;
    SiteList connectedSites() const;
    // The site of `account` that registered with this name, or, for a site without a name, from
    // this full address; null when none has: a site registers once per run. A site of another
    // account with the same name is another site.
    std::shared_ptr<Site> heldSite(const std::optional<QString>& name, const QString& account,
                                   const QString& jid) const;
    // The site that registered from this full address (a resource holds one site); null when none.
    std::shared_ptr<Site> siteRegisteredFrom(const QString& jid) const;
    // Whether another connected site has the same name as `site` (the screens then name its
    // account too).
    bool siteNameIsShared(const Site& site) const;

    // The days of event history the devices keep (HistoryDays): its first point in time, in
    // milliseconds since 1970. At the day's turn every device drops what fell out of them and
    // "view_refresh" is posted.
    qint64 historyStart() { return m_historyDays.start(); }
    HistoryDays& historyDays() { return m_historyDays; }

    // Marked objects in store order.
    DeviceList favoriteDevices() const;
    SnapshotList favoriteSnapshots() const;
    TriggerList favoriteTriggers() const;

private:
    // Lists built from the store, kept until it changes. What they are built from (a device's
    // name, type, platform and site, a snapshot's or trigger's name) is set before the object is
    // added and never changes after.
    struct Answers {
        std::optional<DeviceList> allDevices;
        std::optional<DeviceGroups> devicesByType;
        std::optional<DeviceGroups> devicesByPlatform;
        QHash<QString, DeviceList> devicesForSite;
        std::optional<SnapshotList> allSnapshots;
        QHash<QString, SnapshotList> snapshotsWithCategory;
        QHash<QString, SnapshotList> snapshotsAtSite;
        std::optional<QStringList> allCategories;
        std::optional<TriggerList> allTriggers;
        std::optional<QStringList> triggerTypes;
        QHash<QString, TriggerList> triggersForType;
        QHash<QString, TriggerList> triggersAtSite;
    };
    // The marked objects, as of a revision of the favourite marks.
    struct Favorites {
        quint64 revision = 0;
        DeviceList devices;
        SnapshotList snapshots;
        TriggerList triggers;
    };
    const Favorites& favorites() const;
    // A change of the store: every kept answer is dropped.
    void storeChanged();

    LocationList m_locations;
    DeviceList m_devices;
    SnapshotList m_snapshots;
    TriggerList m_triggers;
    SiteList m_sites;
    // Indexes that spare the additions a walk of the whole collection: how many snapshots and
    // triggers hold each identifier, and the location of each name.
    QSet<QString> m_snapshotIdentifiers;
    QSet<QString> m_triggerIdentifiers;
    QHash<QString, std::shared_ptr<Location>> m_locationsByName;
    mutable Answers m_answers;
    mutable std::optional<Favorites> m_favorites;
    HistoryDays m_historyDays;
};

/*
 * Checks the shared application model as a store: objects parsed from short XML strings are added,
 * then its lists, groups and lookups are compared with the expected answers. The tests fix sort
 * order and case sensitivity, which additions replace an earlier object, and when a kept list has
 * to change. They work on the shared instance, so each relies on starting with an empty store.
 * Favourite marks belong to an identifier and not to one object, so marking a freshly parsed
 * object also marks the stored one with that identifier.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

class HomeModelStore : public TestEnvironment {
protected:
    ApplicationModel* model() { return ApplicationModel::sharedModel(); }

    // The site is set before the device is added, so the model receives it complete. Without a
    // site argument the device keeps what its XML gave it. The returned pointer is the stored
    // object itself, which lets tests compare identity and set marks on it.
    std::shared_ptr<Device> add(const char* xml, const char* site = nullptr) {
        auto device = ModelFixtures::device(xml);
        if (site)
            device->setSite(QString::fromUtf8(site));
        model()->addDevice(device);
        return device;
    }

    // The names stay in list order, so one comparison covers both the content and the sorting.
    static QStringList names(const DeviceList& devices) {
        QStringList result;
        for (const auto& device : devices)
            result << device->name();
        return result;
    }
    static QStringList names(const SnapshotList& snapshots) {
        QStringList result;
        for (const auto& snapshot : snapshots)
            result << snapshot->name();
        return result;
    }
    static QStringList names(const TriggerList& triggers) {
        QStringList result;
        for (const auto& trigger : triggers)
            result << trigger->name();
        return result;
    }
};

TEST_F(HomeModelStore, StartsEmpty) {
    EXPECT_TRUE(model()->allDevices().isEmpty());
    EXPECT_TRUE(model()->allTypes().isEmpty());
    EXPECT_TRUE(model()->allSites().isEmpty());
    EXPECT_TRUE(model()->connectedSites().isEmpty());
    EXPECT_FALSE(model()->deviceForIdentifier(QStringLiteral("x")));
    // A lookup that may not create has to leave the store alone, which the empty list on the next
    // line confirms.
    EXPECT_FALSE(model()->locationForNameCreate(QStringLiteral("Hall"), false));
    EXPECT_TRUE(model()->locations().isEmpty());
}

TEST_F(HomeModelStore, DeviceQueriesSortByNameCaseSensitively) {
    add("<d t='Lamp' i='1' n='lamp b' p='X10'/>", "Home");
    add("<d t='Lamp' i='2' n='Lamp A' p='Insteon'/>", "Home");
    add("<d t='Appliance' i='3' n='Zed' p='X10'/>", "Cabin");
    add("<d t='Chime' i='4' n='Bell' p='x10'/>");
    // Uppercase letters sort before lowercase ones, so Zed comes ahead of lamp b.
    EXPECT_EQ(names(model()->allDevices()), (QStringList{"Bell", "Lamp A", "Zed", "lamp b"}));
    EXPECT_EQ(names(model()->devicesWithType(QStringLiteral("Lamp"))), (QStringList{"Lamp A", "lamp b"}));
    // Bell is missing because its platform is written x10, and platforms are compared with case.
    EXPECT_EQ(names(model()->devicesWithPlatform(QStringLiteral("X10"))), (QStringList{"Zed", "lamp b"}));
    EXPECT_EQ(names(model()->devicesForSite(QStringLiteral("Home"))), (QStringList{"Lamp A", "lamp b"}));
    EXPECT_TRUE(model()->devicesForSite(QString()).isEmpty()) << "no site name matches no device";
    // X10 and x10 remain two platforms, the uppercase one first.
    EXPECT_EQ(model()->allPlatforms(), (QStringList{"Insteon", "X10", "x10"}));
}

TEST_F(HomeModelStore, DeviceGroupsGiveEachGroupsListInOneWalk) {
    add("<d t='Lamp' i='1' n='lamp b' p='X10'/>");
    add("<d t='Lamp' i='2' n='Lamp A' p='Insteon'/>");
    add("<d t='lamp' i='3' n='Zed' p='X10'/>");
    add("<d t='Chime' i='4' n='Bell' p='x10'/>");
    // A device without a type still belongs to a type group, which allTypes lists as Unknown Type.
    add("<d i='5' n='Nameless kind'/>");
    // The same groups, in the same order, holding the same lists as asking group by group.
    const DeviceGroups types = model()->devicesByType();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(types.size(), model()->allTypes().size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types.at(i).first, model()->allTypes().at(i));
        EXPECT_EQ(names(types.at(i).second), names(model()->devicesWithType(types.at(i).first)));
    }
    const DeviceGroups platforms = model()->devicesByPlatform();
    ASSERT_EQ(platforms.size(), model()->allPlatforms().size());
    for (qsizetype i = 0; i < platforms.size(); ++i) {
        EXPECT_EQ(platforms.at(i).first, model()->allPlatforms().at(i));
        EXPECT_EQ(names(platforms.at(i).second), names(model()->devicesWithPlatform(platforms.at(i).first)));
    }
    // The loops above compare two answers of the model with each other and would pass if both were
    // wrong in the same way. This group is checked against fixed names instead.
    const auto x10 = std::find_if(platforms.begin(), platforms.end(),
                                  [](const auto& group) { return group.first == QStringLiteral("X10"); });
    // Fatal, because the end iterator must not be dereferenced.
    ASSERT_NE(x10, platforms.end());
    EXPECT_EQ(names(x10->second), (QStringList{"Zed", "lamp b"}));
}

TEST_F(HomeModelStore, DistinctListsDifferInCaseSensitivity) {
    add("<d i='1' t='Lamp'/>");
    add("<d i='2' t='Appliance'/>");
    add("<d i='3' t='Lamp'/>");
    add("<d i='4'/>");
    // allTypes ignores case when sorting: a device type b before Z.
    EXPECT_EQ(model()->allTypes(), (QStringList{"Appliance", "Lamp", "Unknown Type"}));

    model()->addTrigger(trigger("<t i='1' ty='b'/>"));
    model()->addTrigger(trigger("<t i='2' ty='Z'/>"));
    model()->addTrigger(trigger("<t i='3' ty='b'/>"));
    model()->addTrigger(trigger("<t i='4'/>"));
    // Case counts here, so Z comes before b. The repeated b is listed once and the trigger without
    // a type adds nothing, unlike a device without one.
    EXPECT_EQ(model()->triggerTypes(), (QStringList{"Z", "b"}));

    model()->addSnapshot(snapshot("<s i='1' c='Lights' n='b'/>"));
    model()->addSnapshot(snapshot("<s i='2' c='lights' n='a'/>"));
    model()->addSnapshot(snapshot("<s i='3' n='c'/>"));
    model()->addSnapshot(snapshot("<s i='4' c='Z' n='d'/>"));
    // Sorting ignores case, since otherwise Z would stand between Lights and lights. Telling
    // categories apart does not ignore it, so both spellings are listed. The snapshot without a
    // category adds no entry.
    EXPECT_EQ(model()->allCategories(), (QStringList{"Lights", "lights", "Z"}));
    EXPECT_EQ(names(model()->snapshotsWithCategory(QStringLiteral("Lights"))), QStringList{"b"});
}

TEST_F(HomeModelStore, SiteNamesSortIgnoringCase) {
    add("<d i='1'/>", "Z");
    add("<d i='2'/>", "b");
    // With case counted, Z would come before b.
    EXPECT_EQ(model()->allSites(), (QStringList{"b", "Z"}));
}

TEST_F(HomeModelStore, AllSitesComesFromDevicesAndSnapshotsOnly) {
    auto rule = trigger("<t i='1' site='Cabin'/>");
    model()->addTrigger(rule);
    // The trigger names a site, yet the list stays empty.
    EXPECT_TRUE(model()->allSites().isEmpty());

    auto scene = snapshot("<s i='1' site='Home'/>");
    model()->addSnapshot(scene);
    add("<d i='2'/>", "Barn");
    add("<d i='3'/>", "Home");
    add("<d i='4'/>");
    // Home comes from a snapshot and a device but is listed once, and the device without a site
    // adds no empty name.
    EXPECT_EQ(model()->allSites(), (QStringList{"Barn", "Home"}));
}

TEST_F(HomeModelStore, SnapshotsAndTriggersAreReplacedByIdentifier) {
    int posts = 0;
    // The callback refers to the local counter, so the observer has to be removed before the test
    // returns.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated, [&](const auto& note) {
        EXPECT_EQ(note.object, model());
        ++posts;
    });
    model()->addSnapshot(snapshot("<s i='1' n='First'/>"));
    model()->addSnapshot(snapshot("<s i='2' n='Other'/>"));
    model()->addSnapshot(snapshot("<s i='1' n='Second'/>"));
    model()->addTrigger(trigger("<t i='1' n='Old'/>"));
    model()->addTrigger(trigger("<t i='1' n='New'/>"));
    // Removed before the marks are set, so the count covers the five additions alone.
    NotificationCenter::defaultCenter().removeObserver(this);

    // favoriteSnapshots is in store order: the replacement ends up last.
    snapshot("<s i='1'/>")->setFavorite(true);
    snapshot("<s i='2'/>")->setFavorite(true);
    EXPECT_EQ(names(model()->favoriteSnapshots()), (QStringList{"Other", "Second"}));
    EXPECT_EQ(names(model()->allSnapshots()), (QStringList{"Other", "Second"}));
    // The remaining trigger has no type, but asking for an empty type does not find it.
    EXPECT_EQ(names(model()->triggersForType(QString())), QStringList{});
    trigger("<t i='1'/>")->setFavorite(true);
    EXPECT_EQ(names(model()->favoriteTriggers()), QStringList{"New"});
    // Three snapshots and two triggers were added. A replacement posts once, like any other
    // addition, and not once more for the object it removes.
    EXPECT_EQ(posts, 5);
}

TEST_F(HomeModelStore, ObjectsWithoutIdentifierReplaceNothing) {
    model()->addSnapshot(snapshot("<s n='A'/>"));
    model()->addSnapshot(snapshot("<s n='B'/>"));
    model()->addTrigger(trigger("<t n='A'/>"));
    model()->addTrigger(trigger("<t n='B'/>"));
    // If two missing identifiers counted as equal, B would have replaced A and one snapshot would
    // be left.
    EXPECT_EQ(model()->allSnapshots().size(), 2);
    // Both triggers lack a site, yet an empty site name matches neither.
    EXPECT_EQ(names(model()->triggersAtSite(QString())), QStringList{});
}

TEST_F(HomeModelStore, DevicesWithOneIdentifierAreAllKept) {
    auto first = add("<d i='x' n='First'/>");
    auto second = add("<d i='x' n='Second'/>");
    // Devices are not replaced the way snapshots and triggers are. The single lookup gives the one
    // added first, and the list lookup gives both in the order they were added.
    EXPECT_EQ(model()->deviceForIdentifier(QStringLiteral("x")), first);
    EXPECT_EQ(model()->devicesForIdentifier(QStringLiteral("x")), (DeviceList{first, second}));
    EXPECT_EQ(model()->allDevices().size(), 2);
}

TEST_F(HomeModelStore, LocationsAreFoundByNameAndCreatedOnDemand) {
    auto hall = model()->locationForNameCreate(QStringLiteral("Hall"), true);
    EXPECT_EQ(model()->locationForNameCreate(QStringLiteral("Hall"), true), hall);
    EXPECT_EQ(model()->locationForNameCreate(QStringLiteral("Hall"), false), hall);
    // Names are compared with case, so hall does not find Hall.
    EXPECT_FALSE(model()->locationForNameCreate(QStringLiteral("hall"), false));

    auto empty1 = model()->locationForNameCreate(QString(), true);
    auto empty2 = model()->locationForNameCreate(QString(), true);
    EXPECT_NE(empty1, empty2) << "an empty name never finds the earlier one";
    // A record with an empty name answers to Unknown Location. Two of them exist by now, and the
    // earlier one is found.
    EXPECT_EQ(model()->locationForNameCreate(QStringLiteral("Unknown Location"), false), empty1);

    auto attic = model()->locationForNameCreate(QStringLiteral("Attic"), true);
    const LocationList& sorted = model()->locations();
    // The addresses are compared, which shows that each call returns a reference to the same list
    // and not a copy.
    EXPECT_EQ(&sorted, &model()->locations()) << "the live list";
    ASSERT_EQ(sorted.size(), 4);
    // Sorted by the name they answer to, the empty ones would come last, after Attic and Hall. The
    // two with equal names keep the order in which they were made.
    EXPECT_EQ(sorted[0], empty1) << "sorted by the stored name: empty first";
    EXPECT_EQ(sorted[1], empty2);
    EXPECT_EQ(sorted[2], attic);
    EXPECT_EQ(sorted[3], hall);
}

TEST_F(HomeModelStore, LocationDeviceListsAreCachedAndRefreshedOnAdd) {
    add("<d i='1' n='Spot' l='Hall'/>");
    add("<d i='2' n='Desk' l='Study'/>");
    add("<d i='3' n='Nowhere'/>");
    // Found without permission to create, so adding the device with l='Hall' must have made the
    // location.
    auto hall = model()->locationForNameCreate(QStringLiteral("Hall"), false);
    EXPECT_EQ(names(model()->devicesForLocation(hall)), QStringList{"Spot"});
    // True because the line above asked for the devices and so filled the location's list. After
    // the next addition it turns false, although Hall then has two devices.
    EXPECT_TRUE(hall->hasDevices());

    add("<d i='4' n='Arch' l='Hall'/>");
    EXPECT_FALSE(hall->hasDevices()) << "adding a device drops its location's list";
    EXPECT_EQ(names(model()->devicesForLocation(hall)), (QStringList{"Arch", "Spot"}));

    // A null location stands for devices that have none.
    EXPECT_EQ(names(model()->devicesForLocation(nullptr)), QStringList{"Nowhere"});

    // The cache is answered as it is while it stands.
    hall->setDevices(DeviceList{});
    // Hall still has Arch and Spot in the store, so an empty answer can only come from the list
    // planted above.
    EXPECT_TRUE(model()->devicesForLocation(hall).isEmpty());

    // Only the very same record counts, not one with an equal name.
    auto lookalike = std::make_shared<Location>(QStringLiteral("Hall"));
    // The lookalike has no list of its own yet, so the empty answer comes from comparing records
    // and not from a cache.
    EXPECT_TRUE(model()->devicesForLocation(lookalike).isEmpty());
}

TEST_F(HomeModelStore, FavouriteDevicesInStoreOrderAndConnectedSitesByName) {
    auto z = add("<d i='z' n='Zed'/>");
    auto a = add("<d i='a' n='Alpha'/>");
    add("<d i='b' n='Beta'/>");
    a->setFavorite(true);
    z->setFavorite(true);
    // Alpha was marked first and also comes first by name, so Zed in front shows that the order of
    // adding decides.
    EXPECT_EQ(names(model()->favoriteDevices()), (QStringList{"Zed", "Alpha"}));

    for (const char* name : {"Home", "Cabin", "Barn"}) {
        auto site = std::make_shared<Site>();
        site->setName(QString::fromUtf8(name));
        model()->addSite(site);
    }
    // A site without a name is kept too, and it sorts before the named ones.
    model()->addSite(std::make_shared<Site>());
    QStringList siteNames;
    for (const auto& site : model()->connectedSites())
        siteNames << site->name();
    // The sites were added in reverse order of name, so this order comes from sorting.
    EXPECT_EQ(siteNames, (QStringList{QString(), "Barn", "Cabin", "Home"}));
}

// Lists are kept between asks over an unchanged store; each kind of change must show in the next
// answer of every list it touches.
TEST_F(HomeModelStore, KeptListsFollowEveryChange) {
    add("<d t='Lamp' i='1' n='Porch' p='X10'/>", "Home");
    model()->addSnapshot(snapshot("<s i='s1' n='Evening'/>"));
    model()->addTrigger(trigger("<t i='t1' n='Dusk'/>"));
    const DeviceList before = model()->allDevices();
    // Qt lists share their data until one of them changes, so being shared with the earlier copy
    // means the list was not built again.
    EXPECT_TRUE(model()->allDevices().isSharedWith(before)) << "an unchanged store answers its kept list";
    // Every list asked once, so each is kept before the changes below.
    (void)model()->devicesByType();
    (void)model()->devicesByPlatform();
    (void)model()->devicesForSite(QStringLiteral("Home"));
    (void)model()->allSnapshots();
    (void)model()->allTriggers();
    (void)model()->allCategories();
    (void)model()->triggerTypes();
    (void)model()->snapshotsWithCategory(QStringLiteral("Lights"));
    (void)model()->triggersForType(QStringLiteral("clock"));
    // Asked while empty, so an empty favourites list is kept as well and has to give way later.
    EXPECT_TRUE(model()->favoriteDevices().isEmpty());

    // Attic sorts before Porch, so a list that was merely appended to would fail as surely as a
    // stale one.
    add("<d t='Lamp' i='2' n='Attic' p='X10'/>", "Home");
    EXPECT_EQ(names(model()->allDevices()), (QStringList{"Attic", "Porch"}));
    EXPECT_EQ(names(model()->devicesWithType(QStringLiteral("Lamp"))), (QStringList{"Attic", "Porch"}));
    EXPECT_EQ(names(model()->devicesWithPlatform(QStringLiteral("X10"))), (QStringList{"Attic", "Porch"}));
    EXPECT_EQ(names(model()->devicesByType().value(0).second), (QStringList{"Attic", "Porch"}));
    EXPECT_EQ(names(model()->devicesForSite(QStringLiteral("Home"))), (QStringList{"Attic", "Porch"}));
    EXPECT_TRUE(model()->devicesWithType(QStringLiteral("Chime")).isEmpty());

    model()->addSnapshot(snapshot("<s i='s2' n='Away' c='Lights'/>"));
    EXPECT_EQ(names(model()->allSnapshots()), (QStringList{"Away", "Evening"}));
    // The categories were asked for when there were none, so the kept empty list must have been
    // dropped.
    EXPECT_EQ(model()->allCategories(), QStringList{"Lights"});
    EXPECT_EQ(names(model()->snapshotsWithCategory(QStringLiteral("Lights"))), QStringList{"Away"});
    model()->addSnapshot(snapshot("<s i='s1' n='Night'/>"));
    EXPECT_EQ(names(model()->allSnapshots()), (QStringList{"Away", "Night"})) << "a replaced snapshot leaves";
    model()->addTrigger(trigger("<t i='t2' n='Alarm' ty='clock'/>"));
    EXPECT_EQ(names(model()->allTriggers()), (QStringList{"Alarm", "Dusk"}));
    EXPECT_EQ(model()->triggerTypes(), QStringList{"clock"});
    // This type was asked for before any trigger had it, so an empty answer for one key has to be
    // renewed too.
    EXPECT_EQ(names(model()->triggersForType(QStringLiteral("clock"))), QStringList{"Alarm"});

    // Marks change outside the store: the favourites follow them both ways.
    model()->deviceForIdentifier(QStringLiteral("2"))->setFavorite(true);
    EXPECT_EQ(names(model()->favoriteDevices()), QStringList{"Attic"});
    // The snapshots are now Away and Night by name, so the first one is Away. The mark is set on
    // the object without any call that changes the store.
    model()->allSnapshots().constFirst()->setFavorite(true);
    EXPECT_EQ(names(model()->favoriteSnapshots()), QStringList{"Away"});
    // Taking a mark away has to show as well as setting one does.
    model()->deviceForIdentifier(QStringLiteral("2"))->setFavorite(false);
    EXPECT_TRUE(model()->favoriteDevices().isEmpty());
    // A device added with a mark already set (a site reporting a marked device again) shows.
    FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QStringLiteral("3"));
    // Identifier 3 is marked but no device has it yet, so there is nothing to list. This also
    // keeps an empty answer that the next addition must replace.
    EXPECT_TRUE(model()->favoriteDevices().isEmpty());
    add("<d t='Chime' i='3' n='Bell'/>");
    EXPECT_EQ(names(model()->favoriteDevices()), QStringList{"Bell"});
}

/*
 * Checks how snapshots, triggers, locations and sites present themselves: names, descriptions, key
 * lists and fallback texts. Records are mostly built from short XML texts through ModelFixtures,
 * and attributes escaped twice show which fields are decoded once more after the XML parse. The
 * favourites and site tests also go through the shared notification center and application model,
 * so objects made there meet state that lies outside them.
 */
#include <gtest/gtest.h>

#include "model/ApplicationModel.h"
#include "model/Location.h"
#include "model/Site.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

using namespace ModelFixtures;

class HomeRecords : public TestEnvironment {};

// An empty d attribute counts as none, and the device count takes its place. Children are counted
// by element name, not by content: the last row holds <d i='a'/>, <x/> and <d/>, which makes 2.
TEST_F(HomeRecords, SnapshotDescribesItselfByTextOrDeviceCount) {
    const struct {
        const char* xml;
        const char* description;
    } rows[] = {
        {"<s i='1'><d i='a'/><d i='b'/><d i='c'/></s>", "3 devices"},
        {"<s i='1'><d i='a'/></s>", "1 device"},
        {"<s i='1'/>", "0 devices"},
        {"<s i='1' d='Evening scene'><d i='a'/></s>", "Evening scene"},
        {"<s i='1' d=''><d i='a'/><x/><d/></s>", "2 devices"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(snapshot(row.xml)->description(), QString::fromUtf8(row.description)) << row.xml;
}

TEST_F(HomeRecords, SnapshotKeysAndDeviceEntries) {
    const auto scene = snapshot("<s c='Lights' i='snap-1' site='Home' n='Movies &amp;amp; more'>"
                                "<d n='Lamp &amp;amp; shade' i='l&amp;amp;1' d='50&amp;#37;'/><d i='fan'/></s>");
    // The order of keys is fixed and does not follow the attributes, which start with c here.
    // snapshot_description is listed although the element has no d, since the count "2 devices"
    // stands in.
    EXPECT_EQ(scene->allKeys(), (QStringList{"snapshot_name", "snapshot_site", "snapshot_identifier",
                                             "snapshot_category", "snapshot_description"}));
    EXPECT_EQ(scene->name(), "Movies &amp; more") << "the snapshot's own name is not decoded";
    EXPECT_EQ(scene->identifier(), "snap-1");
    EXPECT_EQ(scene->category(), "Lights");
    EXPECT_EQ(scene->site(), "Home");
    ASSERT_EQ(scene->devices().size(), 2);
    // Name and description of an entry are decoded a second time, its identifier is not. The XML
    // parse turns 50&amp;#37; into 50&#37;, and decoding gives 50%; l&amp;amp;1 stops at l&amp;1.
    EXPECT_EQ(scene->devices()[0].value("name").toString(), "Lamp & shade");
    EXPECT_EQ(scene->devices()[0].value("identifier").toString(), "l&amp;1");
    EXPECT_EQ(scene->devices()[0].value("description").toString(), "50%");
    // An attribute that was not sent leaves no entry, rather than an empty value.
    EXPECT_EQ(scene->devices()[1].keys(), QStringList{"identifier"});

    const auto bare = snapshot("<s/>");
    EXPECT_EQ(bare->name(), "Unknown Snapshot");
    // Name and description have fallbacks and stay listed; site, identifier and category disappear
    // when absent.
    EXPECT_EQ(bare->allKeys(), (QStringList{"snapshot_name", "snapshot_description"}));
}

TEST_F(HomeRecords, TriggerKeysDefaultsAndFiringDate) {
    const auto rule = trigger("<t d='When &amp;lt;dark&amp;gt;' ty='Time' df='2026-12-14 16:45.30PST' "
                              "a='Lights on' i='trig-1' site='Home' n='Sunset &amp;amp; dusk'/>");
    EXPECT_EQ(rule->allKeys(), (QStringList{"trigger_name", "trigger_site", "trigger_identifier", "trigger_action",
                                            "trigger_fired", "trigger_type", "trigger_description"}));
    EXPECT_EQ(rule->name(), "Sunset & dusk");
    EXPECT_EQ(rule->conditions(), "When <dark>");
    EXPECT_EQ(rule->type(), "Time");
    EXPECT_EQ(rule->action(), "Lights on");
    // The accepted form has a dot before the seconds and the zone right after them: 16:45.30PST
    // gives 16:45:30, compared here as local time. The bare trigger below uses a colon and no
    // zone, and its date is invalid.
    EXPECT_EQ(rule->fired(), QDateTime(QDate(2026, 12, 14), QTime(16, 45, 30)));

    const auto bare = trigger("<t df='2026-12-14 16:45:30'/>");
    EXPECT_EQ(bare->name(), "Unknown Trigger");
    EXPECT_EQ(bare->conditions(), "Unknown/No Conditions");
    EXPECT_FALSE(bare->fired().isValid());
    EXPECT_EQ(trigger("<t d=''/>")->conditions(), "Unknown/No Conditions");
}

// The XML parse makes a&eacute;b of the attribute, and it must stay so instead of becoming aéb.
TEST_F(HomeRecords, TriggerIdentifierIsTakenAsSent) {
    // Decoding it would make the trigger unreachable: the routing map and the site know it by the
    // text it was sent with.
    EXPECT_EQ(trigger("<t i='a&amp;eacute;b'/>")->identifier(), "a&eacute;b");
}

TEST_F(HomeRecords, SnapshotAndTriggerFavourites) {
    const auto scene = snapshot("<s i='shared'/>");
    const auto rule = trigger("<t i='other'/>");
    // The qualifier is needed: within its own initializer, plain device would mean the variable
    // being declared.
    const auto device = ModelFixtures::device("<d i='shared'/>");
    QList<const void*> objects;
    // The callback holds a reference to the local list objects, so the observer has to be removed
    // before the test returns.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::favoritesChanged,
                                                    [&](const auto& note) { objects << note.object; });
    scene->setFavorite(true);
    rule->setFavorite(true);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(scene->favorite());
    EXPECT_TRUE(rule->favorite());
    EXPECT_TRUE(device->favorite()) << "objects sharing an identifier share the mark";
    // Pointers are compared, so each note must carry the very object that was set, in order. The
    // device gained its mark through the shared identifier, yet no note names it.
    EXPECT_EQ(objects, (QList<const void*>{scene.get(), rule.get()}));
}

// A null and an empty QString are both treated as no name.
TEST_F(HomeRecords, LocationNamesItselfUnknownWhenEmpty) {
    EXPECT_EQ(Location(QString()).name(), "Unknown Location");
    EXPECT_EQ(Location(QStringLiteral("")).name(), "Unknown Location");
    EXPECT_EQ(Location(QStringLiteral("Hall")).name(), "Hall");
}

TEST_F(HomeRecords, SiteDescribesItsDevicesAndNetwork) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    Site site;
    site.setName(QStringLiteral("Home"));
    EXPECT_EQ(site.deviceCountDescription(), "0 devices");
    EXPECT_EQ(site.networkDescription(), "Network Status: Unknown");

    auto porch = ModelFixtures::device("<d i='1' n='Porch'/>");
    porch->setSite(QStringLiteral("Home"));
    model->addDevice(porch);
    auto elsewhere = ModelFixtures::device("<d i='3' n='Attic'/>");
    elsewhere->setSite(QStringLiteral("Cabin"));
    model->addDevice(elsewhere);
    // Devices belong to a site by its name: Attic is in the same model but set to Cabin, so it is
    // left out. A single device is named, while two or more give just the number.
    EXPECT_EQ(site.deviceCountDescription(), "1 device: Porch");

    auto controller = ModelFixtures::device("<d t='Controller' i='2' n='CM15' lv='255'/>");
    controller->setSite(QStringLiteral("Home"));
    model->addDevice(controller);
    EXPECT_EQ(site.deviceCountDescription(), "2 devices");
    // The controller's level supplies the network status, with 255 shown as 100%; before it was
    // added the status was Unknown. It also counts as a device, hence 2 above.
    EXPECT_EQ(site.networkDescription(), "Network Status: 100%");

    // A site without a name matches none of the three devices now in the model.
    Site nameless;
    EXPECT_TRUE(nameless.name().isNull());
    EXPECT_EQ(nameless.deviceCountDescription(), "0 devices");
}

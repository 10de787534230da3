// The Devices tab: the root's four ways, the group lists, device rows and their screens, and the
// lists refreshing only while they are visible.
#include "model/ApplicationModel.h"
#include "model/Lamp.h"
#include "screens/browse/AllDevicesViewController.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/DevicesViewController.h"
#include "screens/browse/LocationViewController.h"
#include "screens/browse/LocationsViewController.h"
#include "screens/browse/PlatformViewController.h"
#include "screens/browse/PlatformsViewController.h"
#include "screens/browse/TypeViewController.h"
#include "screens/browse/TypesViewController.h"
#include "screens/devices/LampViewController.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"

namespace {
// Drives the Devices tab's controllers in a navigation stack against the shared ApplicationModel.
// A test fills the model through add, puts one screen at the root of a new stack with show,
// follows rows with select and reads the second lines of the rows with details. The model is reset
// before and after each test, so counts start from zero. Devices may be added before a screen is
// shown, to check its contents, or afterwards, to check that it refreshes.
class DevicesScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ApplicationModel::resetSharedForTesting();
    }
    void TearDown() override {
        // The stack goes first, while the model its screens were reading is still in place; the
        // base class is torn down last, the reverse of SetUp.
        navigation.reset();
        ApplicationModel::resetSharedForTesting();
        ScreenTest::TearDown();
    }

    // Builds a default screen when none is passed. A second call in the same test replaces
    // navigation and destroys the earlier stack, so screens reached through the first call must
    // not be used afterwards.
    template <typename Screen> Screen* show(Screen* screen = new Screen) {
        navigation = std::make_unique<NavigationController>(screen);
        navigation->resize(320, 411);
        navigation->show();
        // No tab bar holds this stack, so the test announces the appearance itself; the lists
        // follow the model only while they are visible.
        navigation->stackWillAppear();
        return screen;
    }
    // Selects the row and returns the screen it pushed (the stack's top).
    ViewController* select(TableViewController* screen, int row) {
        // If the row pushes nothing, the top is still the list itself, so callers check the type
        // of what comes back.
        screen->selectRowAtIndexPath({0, row});
        return navigation->topViewController();
    }
    // Reads the cells of section 0 as they are now; a list with no rows gives an empty result.
    static QStringList details(TableViewController* screen) {
        QStringList lines;
        for (int row = 0; row < screen->numberOfRowsInSection(0); ++row)
            lines << screen->cell(0, row).detail;
        return lines;
    }
    static void add(const char* xml) { ApplicationModel::sharedModel()->addDevice(ModelFixtures::device(xml)); }

    std::unique_ptr<NavigationController> navigation;
};

// Shared by several tests. Its level of 255 is shown as 100%, and a level of 0 as 0%.
const char* porch = R"(<d t="Lamp" i="lamp-1" n="Porch" l="Garden" p="X10" lv="255"/>)";
} // namespace

TEST_F(DevicesScreensTest, RootOfAnEmptyHome) {
    auto* root = show<DevicesViewController>();
    EXPECT_EQ(root->title(), QStringLiteral("Devices"));
    EXPECT_EQ(root->options(), (QStringList{"All Devices", "By Location", "By Type", "By Platform"}));
    // Zero takes the plural and no name follows it; the four rows stay even when there is nothing
    // to list.
    EXPECT_EQ(details(root), (QStringList{"0 devices", "0 locations", "0 major device types", "0 device platforms"}));
    const QStringList images{"devices_all.png", "devices_location.png", "devices_type.png", "devices_platform.png"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(root->cell(0, row).imageName, images[row]);
        EXPECT_EQ(root->cell(0, row).style, TableCell::Style::Subtitle);
        EXPECT_TRUE(root->cell(0, row).hasDisclosureIndicator());
    }
    // An option outside the four gives null, not some default screen.
    EXPECT_EQ(DevicesViewController::viewControllerForOption(QStringLiteral("By Colour")), nullptr);

    // Same order as the root's rows, because the loop pairs them by index.
    const char* screens[] = {"AllDevicesViewController", "LocationsViewController", "TypesViewController",
                             "PlatformsViewController"};
    for (int row = 0; row < 4; ++row) {
        auto* list = qobject_cast<TableViewController*>(select(root, row));
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->metaObject()->className(), screens[row]);
        EXPECT_EQ(list->numberOfRowsInSection(0), 0);
        // Each list is popped again so that the next selection starts with the root on top.
        navigation->popViewController(false);
    }
}

TEST_F(DevicesScreensTest, RootAndTypesWithOneLampInTheGarden) {
    add(porch);
    auto* root = show<DevicesViewController>();
    // With exactly one entry the phrase is singular and names it, here the device, location, type
    // and platform in turn.
    EXPECT_EQ(details(root), (QStringList{"1 device: Porch", "1 location: Garden", "1 major device type: Lamp",
                                          "1 device platform: X10"}));

    // Row 2 is "By Type".
    auto* types = qobject_cast<TypesViewController*>(select(root, 2));
    ASSERT_TRUE(types);
    EXPECT_EQ(types->title(), QStringLiteral("Types"));
    EXPECT_EQ(types->cell(0, 0).text, QStringLiteral("Lamp"));
    EXPECT_EQ(types->cell(0, 0).detail, QStringLiteral("1 device: Porch"));
    EXPECT_EQ(types->cell(0, 0).imageName, QStringLiteral("device_type_lamp.png"));

    auto* lamps = qobject_cast<TypeViewController*>(select(types, 0));
    ASSERT_TRUE(lamps);
    // The row shows the type as it is, "Lamp", while the screen it opens is titled with the
    // plural.
    EXPECT_EQ(lamps->title(), QStringLiteral("Lamps"));
    const TableCell row = lamps->cell(0, 0);
    EXPECT_EQ(row.text, QStringLiteral("Porch"));
    EXPECT_EQ(row.detail, QStringLiteral("Current Level: 100%"));
    // A device row carries an image of its own, where the type row gave an image file's name.
    EXPECT_EQ(row.image.size(), QSize(64, 64));
    EXPECT_TRUE(row.hasDisclosureIndicator());

    auto* lampScreen = qobject_cast<LampViewController*>(select(lamps, 0));
    ASSERT_TRUE(lampScreen);
    EXPECT_EQ(lampScreen->device()->identifier(), QStringLiteral("lamp-1"));
}

TEST_F(DevicesScreensTest, TypeIcons) {
    // The match is on the exact text: "lamp" in lower case gets the miscellaneous icon, though
    // "Lamp" has its own. Types without an icon end there too.
    const struct {
        const char* type;
        const char* image;
    } cases[] = {
        {"Appliance", "device_type_appliance.png"},
        {"Motion Sensor", "device_type_motion.png"},
        {"Telephone / Modem", "device_type_phone.png"},
        {"Power Meter", "device_type_meter.png"},
        {"TiVo Digital Video Recorder", "device_type_tivo.png"},
        {"Lock", "device_type_lock.png"},
        {"Aperture Sensor", "device_type_misc.png"},
        {"lamp", "device_type_misc.png"},
        {"Unknown Type", "device_type_misc.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypesViewController::imageForType(QString::fromUtf8(c.type)), QString::fromLatin1(c.image)) << c.type;
}

TEST_F(DevicesScreensTest, LocationsAndPlatformsListTheirDevices) {
    add(porch);
    add(R"(<d t="Appliance" i="fan-1" n="Fan" l="Garden" p="Insteon" lv="0"/>)");
    add(R"(<d t="Lock" i="lock-1" n="Gate" l="Drive" p="Z-Wave"/>)");

    // Groups are sorted by name: Drive comes first although its only device was added last.
    auto* locations = show<LocationsViewController>();
    EXPECT_EQ(locations->title(), QStringLiteral("Locations"));
    EXPECT_EQ(locations->cell(0, 0).text, QStringLiteral("Drive"));
    // Names are given for a single device only; Garden's two are just counted.
    EXPECT_EQ(details(locations), (QStringList{"1 device: Gate", "2 devices"}));
    auto* garden = qobject_cast<LocationViewController*>(select(locations, 1));
    ASSERT_TRUE(garden);
    EXPECT_EQ(garden->title(), QStringLiteral("Garden"));
    // Devices inside a group are sorted as well: Fan precedes Porch, which was added before it.
    EXPECT_EQ(garden->cell(0, 0).text, QStringLiteral("Fan"));
    EXPECT_EQ(garden->cell(0, 1).text, QStringLiteral("Porch"));

    // This replaces the first stack, so locations and garden are not touched from here on.
    auto* platforms = show<PlatformsViewController>();
    EXPECT_EQ(platforms->cell(0, 0).text, QStringLiteral("Insteon"));
    // The rows are Insteon, X10 and Z-Wave, which puts Fan before Porch and Gate; row 2 below is
    // therefore Z-Wave.
    EXPECT_EQ(details(platforms), (QStringList{"1 device: Fan", "1 device: Porch", "1 device: Gate"}));
    auto* zwave = qobject_cast<PlatformViewController*>(select(platforms, 2));
    ASSERT_TRUE(zwave);
    EXPECT_EQ(zwave->title(), QStringLiteral("Z-Wave"));
    // The lock opens the generic device screen.
    ViewController* gate = select(zwave, 0);
    // Comparing the class name demands this very class; a cast would also let a subclass through.
    EXPECT_STREQ(gate->metaObject()->className(), "DeviceViewController");
}

TEST_F(DevicesScreensTest, ListUpdatesWhileVisibleAndNotWhileHidden) {
    add(porch);
    auto* all = show<AllDevicesViewController>();
    EXPECT_EQ(all->title(), QStringLiteral("All Devices"));
    ASSERT_EQ(all->numberOfRowsInSection(0), 1);
    // Taken while the lamp is the only device, so first() is sure to be it.
    const auto lamp = std::dynamic_pointer_cast<Lamp>(ApplicationModel::sharedModel()->allDevices().first());

    // Showing the list may have reloaded it already, so only differences from this count are
    // checked.
    int reloads = all->reloadCount();
    // Gate sorts above Porch, which moves the lamp to row 1 for the checks and the selection
    // below.
    add(R"(<d t="Lock" i="lock-1" n="Gate"/>)"); // "model_updated"
    EXPECT_EQ(all->reloadCount(), reloads + 1);
    lamp->setLevel(0); // "view_refresh"
    EXPECT_EQ(all->reloadCount(), reloads + 2);
    EXPECT_EQ(all->cell(0, 1).detail, QStringLiteral("Current Level: 0%"));

    // Hidden under the lamp's screen, it is left alone.
    select(all, 1);
    // A fresh baseline after the push; the two changes that follow must leave it as it is.
    reloads = all->reloadCount();
    add(R"(<d t="Lock" i="lock-2" n="Shed"/>)");
    lamp->setLevel(255);
    EXPECT_EQ(all->reloadCount(), reloads);
    navigation->popViewController(false);
    add(R"(<d t="Lock" i="lock-3" n="Barn"/>)");
    // Coming back and adding Barn cost one reload between them. The four rows are Barn, Gate,
    // Porch and Shed, so the device added while the list was hidden is not lost.
    EXPECT_EQ(all->reloadCount(), reloads + 1);
    EXPECT_EQ(all->numberOfRowsInSection(0), 4);
}

TEST_F(DevicesScreensTest, DeviceCountPhrase) {
    EXPECT_EQ(DeviceRow::countPhrase({}), QStringLiteral("0 devices"));
    EXPECT_EQ(DeviceRow::countPhrase({ModelFixtures::device(porch)}), QStringLiteral("1 device: Porch"));
    // Entries are counted, not distinct identifiers: the same lamp twice makes 2.
    EXPECT_EQ(DeviceRow::countPhrase({ModelFixtures::device(porch), ModelFixtures::device(porch)}),
              QStringLiteral("2 devices"));
}

// The Favorites tab and a site's overview: three sections of devices, snapshots and triggers, a
// mark set or taken off on an object's screen showing when the favourites come back, and the
// rows opening the objects' screens.
#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "model/Lamp.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/browse/FavoritesViewController.h"
#include "screens/browse/FullSiteViewController.h"
#include "screens/browse/SnapshotViewController.h"
#include "screens/browse/TriggerViewController.h"
#include "screens/devices/LampViewController.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationBar.h"

namespace {
// Runs the favourites and site screens in the harness's navigation stack and compares whole tables
// as text. addTwoSites fills the shared model, a screen is presented or pushed, and taps on rows,
// the star and the back button move between screens. A mark is set through the bar's right button
// or directly on the device, and read back from the star, from FavoritesManager or from the
// favourites list. The model is reset around each test so that no objects carry over.
class FavoritesSiteScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ApplicationModel::resetSharedForTesting();
    }
    void TearDown() override {
        // The screens are put away before the model they read is reset.
        harness.dismiss();
        ApplicationModel::resetSharedForTesting();
        ScreenTest::TearDown();
    }

    // A home of two sites: Home has a lamp, a snapshot and a trigger; Cabin has a lamp.
    static void addTwoSites() {
        ApplicationModel* model = ApplicationModel::sharedModel();
        const struct {
            const char* xml;
            const char* site;
        } devices[] = {{R"(<d t="Lamp" i="lamp-1" n="Porch" lv="255"/>)", "Home"},
                       {R"(<d t="Lamp" i="lamp-2" n="Deck" lv="0"/>)", "Cabin"}};
        // Devices get their site through setSite before they join the model, while the snapshot
        // and the trigger below carry theirs in the XML.
        for (const auto& entry : devices) {
            auto device = ModelFixtures::device(entry.xml);
            device->setSite(QString::fromLatin1(entry.site));
            model->addDevice(device);
        }
        // It holds no devices, so its row later reads "0 devices".
        model->addSnapshot(ModelFixtures::snapshot(R"(<s i="snap-1" n="Evening" site="Home"/>)"));
        model->addTrigger(ModelFixtures::trigger(R"(<t i="trig-1" n="Sunset" site="Home" d="At sunset"/>)"));
    }
    // Reads the bar, and so the screen on top. The checked state and the yellow image must agree;
    // if only one of them changed, or there is no right button, the answer is false.
    bool starMarked() const {
        const auto star = harness.navigation()->navigationBar()->rightItem();
        return star && star->checked && star->imageName == QStringLiteral("star-small-yellow.png");
    }
};
} // namespace

TEST_F(FavoritesSiteScreensTest, NoFavoritesAndASiteWithNoObjectsShowThreeEmptySections) {
    // The headings stay when their sections have no rows.
    const QString empty = ScreenHarness::block(R"(
        # Devices
        # Snapshots
        # Triggers
    )");
    auto* favorites = harness.present(new FavoritesViewController);
    EXPECT_EQ(favorites->title(), QStringLiteral("Favorites"));
    EXPECT_EQ(harness.tableText(), empty);

    // The model now has objects, but none at "Lake House", so an empty table here shows that the
    // overview filters by site.
    addTwoSites();
    auto* site = new FullSiteViewController;
    site->setSite(QStringLiteral("Lake House"));
    harness.present(site);
    EXPECT_EQ(site->title(), QStringLiteral("Lake House"));
    EXPECT_EQ(harness.tableText(), empty);
}

TEST_F(FavoritesSiteScreensTest, FavoriteMarkedOnATriggerScreenShowsAtTheNextAppearanceAndGoesWhenUnmarked) {
    addTwoSites();
    auto* favorites = harness.present(new FavoritesViewController);
    // The model already holds a trigger; it is missing here because it is not marked.
    EXPECT_EQ(favorites->numberOfRowsInSection(FavoritesViewController::TriggersSection), 0);

    auto* trigger = new TriggerViewController;
    trigger->setTrigger(ApplicationModel::sharedModel()->allTriggers().value(0));
    harness.push(trigger);
    EXPECT_FALSE(starMarked());
    // Counted after the push, so anything the push itself caused is left out of the comparison.
    int reloads = favorites->reloadCount();
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(starMarked());
    EXPECT_EQ(favorites->reloadCount(), reloads) << "hidden, the favourites wait for their appearance";

    harness.tapBack();
    // Only an increase is required; how many reloads a return takes is left open.
    EXPECT_GT(favorites->reloadCount(), reloads);
    // The device and snapshot sections stay empty, since only the trigger was marked.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Devices
        # Snapshots
        # Triggers
        subtitle "Sunset" detail "At sunset" image trigger.png disclosure
    )"));

    // Opened from the favourites, the trigger's star is lit; taking the mark off there removes
    // the row by the time the favourites are back.
    harness.tapRow(QStringLiteral("Sunset"));
    ASSERT_NE(harness.topAs<TriggerViewController>(), nullptr);
    EXPECT_TRUE(starMarked());
    // The same button that set the mark takes it off; the star is checked right after.
    harness.tapRightButton();
    EXPECT_FALSE(starMarked());
    harness.tapBack();
    EXPECT_EQ(favorites->numberOfRowsInSection(FavoritesViewController::TriggersSection), 0);
}

TEST_F(FavoritesSiteScreensTest, SnapshotStarPostsFavoritesChangedThenModelUpdated) {
    addTwoSites();
    // The observers are added after the model is filled, so updates posted by addDevice are not
    // recorded.
    QStringList posted;
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {NotificationNames::favoritesChanged, NotificationNames::modelUpdated})
        center.addObserver(this, name, [&](const auto& note) { posted << note.name; });
    auto* screen = new SnapshotViewController;
    screen->setSnapshot(ApplicationModel::sharedModel()->allSnapshots().value(0));
    harness.present(screen);
    ASSERT_TRUE(harness.tapRightButton());
    // The whole list is compared, so a changed order, a repeated notification or a missing one
    // fails.
    EXPECT_EQ(posted, (QStringList{NotificationNames::favoritesChanged, NotificationNames::modelUpdated}));
    // The manager knows the mark by identifier; the model's list finds it too, because this
    // snapshot is in the model.
    EXPECT_TRUE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("snap-1")));
    EXPECT_EQ(ApplicationModel::sharedModel()->favoriteSnapshots().size(), 1);
    // The observers write to a local list, so they must be gone before the test returns.
    center.removeObserver(this);
}

TEST_F(FavoritesSiteScreensTest, SiteOverviewListsWhatTheSiteReportedAndOpensEachScreen) {
    addTwoSites();
    const auto porch = ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("lamp-1"));
    // Marked before any screen exists; the favourites at the end of the test rely on it.
    porch->setFavorite(true);
    auto* site = new FullSiteViewController;
    site->setSite(QStringLiteral("Home"));
    harness.present(site);
    // Cabin's Deck must not appear. The lamp's level of 255 reads 100%, and its image is drawn,
    // while the other two rows name image files.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Devices
        subtitle "Porch" detail "Current Level: 100%" image (drawn) disclosure
        # Snapshots
        subtitle "Evening" detail "0 devices" image snapshot.png disclosure
        # Triggers
        subtitle "Sunset" detail "At sunset" image trigger.png disclosure
    )"));

    // Rows are addressed by section and index. Each tapBack matters: the next tap goes to the
    // table on top, which has to be the overview again.
    harness.tapRow(IndexPath{FullSiteViewController::DevicesSection, 0});
    auto* lamp = harness.topAs<LampViewController>();
    ASSERT_NE(lamp, nullptr);
    // Compares pointers: the screen holds the very object from the model, not an equal copy.
    EXPECT_EQ(lamp->device(), porch);
    harness.tapBack();
    harness.tapRow(IndexPath{FullSiteViewController::SnapshotsSection, 0});
    ASSERT_NE(harness.topAs<SnapshotViewController>(), nullptr);
    EXPECT_EQ(harness.topAs<SnapshotViewController>()->snapshot()->identifier(), QStringLiteral("snap-1"));
    harness.tapBack();
    harness.tapRow(IndexPath{FullSiteViewController::TriggersSection, 0});
    ASSERT_NE(harness.topAs<TriggerViewController>(), nullptr);
    harness.tapBack();

    // A device both marked and at the site shows its current state on both screens.
    std::dynamic_pointer_cast<Lamp>(porch)->setLevel(0);
    // The cell is asked for again after the change and gives the new level, 0 in place of 255.
    EXPECT_EQ(site->cell(FullSiteViewController::DevicesSection, 0).detail, QStringLiteral("Current Level: 0%"));
    // This screen is created only now, so it has to pick up both the earlier mark and the new
    // level from the device.
    harness.present(new FavoritesViewController);
    EXPECT_EQ(harness.topTable()->cell(FavoritesViewController::DevicesSection, 0).detail,
              QStringLiteral("Current Level: 0%"));
}

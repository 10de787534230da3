// The Snapshots and Triggers tabs: the snapshot root's options, the lists by category and site,
// the snapshot and trigger screens with their rows, commands sent to the object's own site, and
// the trigger lists reloading whenever they appear.
#include "model/ApplicationModel.h"
#include "model/Lamp.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/browse/AllSnapshotsViewController.h"
#include "screens/browse/CategoriesViewController.h"
#include "screens/browse/CategoryViewController.h"
#include "screens/browse/SiteViewController.h"
#include "screens/browse/SitesViewController.h"
#include "screens/browse/SnapshotViewController.h"
#include "screens/browse/SnapshotsViewController.h"
#include "screens/browse/TriggerTypeViewController.h"
#include "screens/browse/TriggerViewController.h"
#include "screens/browse/TriggersViewController.h"
#include "support/FakeSiteLink.h"
#include "support/FakeXmppClient.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"

namespace {
// The report is injected from this address, and the expected commands in the activate and fire
// tests begin with it, so both sides must keep using this one constant.
const QString homeSite = QStringLiteral("home@velmo.online/site");

// A site's report of one lamp, one snapshot and one trigger: the link learns that they are Home's.
const QByteArray homeReport = R"(<iq type="set"><site-information name="Home">
  <ds><d t="Lamp" i="lamp-1" n="Porch" lv="255"/></ds>
  <ss><s i="snap-1" n="Evening" c="Lights"><d i="lamp-1" n="Porch" d="50%"/></s></ss>
  <ts><t i="trig-1" n="Sunset" ty="Time"/></ts>
</site-information></iq>)";

// Fixture for both tabs. Objects can enter the model in two ways: addSnapshot and addTrigger put
// them straight into the shared model, which is enough for lists and counts, while
// receiveHomeReport brings them in through the link, which also teaches it the site that a command
// for them has to go to.
class SnapshotTriggerScreensTest : public ScreenTest {
protected:
    // The reset comes after the base set-up and before a screen exists, so each test starts from
    // an empty model whatever ran before it in the same process.
    void SetUp() override {
        ScreenTest::SetUp();
        ApplicationModel::resetSharedForTesting();
    }
    // The shown screen is dismissed first, so it is no longer presented when the shared model it
    // reads from is reset. The base class finishes last, mirroring SetUp.
    void TearDown() override {
        harness.dismiss();
        ApplicationModel::resetSharedForTesting();
        ScreenTest::TearDown();
    }

    // Fetched on each call instead of being kept, because SetUp and TearDown reset the shared
    // model and a stored pointer could refer to the previous one.
    static ApplicationModel* model() { return ApplicationModel::sharedModel(); }
    // Returns the same object that went into the model, so a test can also hand it to a screen. No
    // site is recorded with the link on this path, so activating such a snapshot sends nothing.
    static std::shared_ptr<Snapshot> addSnapshot(const char* xml) {
        auto snapshot = ModelFixtures::snapshot(xml);
        model()->addSnapshot(snapshot);
        return snapshot;
    }
    // Counterpart of addSnapshot: the trigger can be listed and shown, but firing it sends nothing
    // because no site reported it.
    static std::shared_ptr<Trigger> addTrigger(const char* xml) {
        auto trigger = ModelFixtures::trigger(xml);
        model()->addTrigger(trigger);
        return trigger;
    }
    // Gathers the detail texts of one section in row order, for checks where the rest of the table
    // text does not matter. A section without rows gives an empty list.
    static QStringList details(TableViewController* screen, int section = 0) {
        QStringList lines;
        for (int row = 0; row < screen->numberOfRowsInSection(section); ++row)
            lines << screen->cell(section, row).detail;
        return lines;
    }
    // The home site's report delivered through the link, then what it made the phone send forgotten.
    void receiveHomeReport() {
        harness.siteLink().client()->injectIq(homeReport, homeSite);
        // Without this, whatever the link sent in answer to the report would come first in sent(),
        // and the exact list comparisons would fail.
        harness.siteLink().clear();
    }
    // Each request sent or queued, as "<to> <script>".
    QStringList sent() {
        // Order and duplicates are kept, so two taps show up as two equal entries.
        QStringList lines;
        const auto requests = harness.siteLink().requests();
        for (const auto& request : requests)
            lines << request.to + QLatin1Char(' ') + request.script;
        return lines;
    }
};
} // namespace

// Follows one root screen from no snapshots to one and then two. A detail names the item when the
// count is exactly one, as in "1 snapshot: Evening", and gives just the number for zero or
// several.
TEST_F(SnapshotTriggerScreensTest, RootCountsOneEveningInLightsAtHomeAndAnEmptyStore) {
    auto* root = harness.present(new SnapshotsViewController);
    EXPECT_EQ(root->title(), QStringLiteral("Snapshots"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "All Snapshots" detail "0 snapshots" image snapshots_all.png disclosure
        subtitle "By Category" detail "0 categories" image snapshots_categories.png disclosure
        subtitle "By Site" detail "0 sites" image snapshots_site.png disclosure
    )T"));

    // The root reloads on "model_updated" while it is shown.
    const int reloads = root->reloadCount();
    // The count is read right after the add with no event loop in between, so the notification has
    // to reach the screen synchronously, and one add must cause one reload and not several.
    addSnapshot(R"(<s i="snap-1" n="Evening" c="Lights" site="Home"/>)");
    EXPECT_EQ(root->reloadCount(), reloads + 1);
    EXPECT_EQ(details(root), (QStringList{"1 snapshot: Evening", "1 category: Lights", "1 site: Home"}));
    // Differs from the first in category and in site as well, so all three counts move to two
    // together.
    addSnapshot(R"(<s i="snap-2" n="Away" c="Security" site="Cabin"/>)");
    EXPECT_EQ(details(root), (QStringList{"2 snapshots", "2 categories", "2 sites"}));

    // An option the root does not offer yields null instead of falling back on one of the lists.
    EXPECT_EQ(SnapshotsViewController::viewControllerForOption(QStringLiteral("By Colour")), nullptr);
    // This array and the next run parallel to the root's rows. A new option needs an entry in
    // both, in row order, and a higher loop bound.
    const char* screens[] = {"AllSnapshotsViewController", "CategoriesViewController", "SitesViewController"};
    const char* titles[] = {"All Snapshots", "Categories", "Sites"};
    for (int row = 0; row < 3; ++row) {
        harness.tapRow(IndexPath{0, row});
        TableViewController* list = harness.topTable();
        // Stops here if the tap pushed nothing, since the pop at the end of the loop would
        // otherwise run with the root on top.
        ASSERT_NE(list, root);
        // Reads the dynamic type's name from its meta-object, so a screen class without Q_OBJECT
        // would report its base class here and fail.
        EXPECT_STREQ(list->metaObject()->className(), screens[row]);
        EXPECT_EQ(list->title(), QString::fromLatin1(titles[row]));
        // Two snapshots, two categories and two sites exist by now, so the same number holds for
        // each of the three lists.
        EXPECT_EQ(list->numberOfRowsInSection(0), 2);
        // The root has to be on top again before the next pass taps one of its rows.
        harness.navigation()->popViewController(false);
    }
}

// Walks from a group to its list and on to a snapshot. The three snapshots differ in what they
// offer for the detail text: the first has a description, the second one device and no
// description, the third two devices. Their rows read "Soft light", "1 device" and "2 devices".
TEST_F(SnapshotTriggerScreensTest, CategoriesAndSitesListTheirSnapshots) {
    addSnapshot(R"(<s i="snap-1" n="Evening" c="Lights" site="Home" d="Soft light"/>)");
    addSnapshot(R"(<s i="snap-2" n="Morning" c="Lights" site="Home"><d i="lamp-1"/></s>)");
    addSnapshot(R"(<s i="snap-3" n="Away" c="Security" site="Cabin"><d i="a"/><d i="b"/></s>)");

    harness.present(new CategoriesViewController);
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "Lights" detail "2 snapshots" disclosure
        subtitle "Security" detail "1 snapshot: Away" disclosure
    )T"));
    harness.tapRow(QStringLiteral("Lights"));
    auto* lights = harness.topAs<CategoryViewController>();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->category(), QStringLiteral("Lights"));
    EXPECT_EQ(lights->title(), QStringLiteral("Lights"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "Evening" detail "Soft light" image snapshot.png disclosure
        subtitle "Morning" detail "1 device" image snapshot.png disclosure
    )T"));
    harness.tapRow(QStringLiteral("Morning"));
    auto* morning = harness.topAs<SnapshotViewController>();
    ASSERT_NE(morning, nullptr);
    // The identifier proves that the tap opened the snapshot of that row and not merely a screen
    // of the right class.
    EXPECT_EQ(morning->snapshot()->identifier(), QStringLiteral("snap-2"));

    harness.present(new SitesViewController);
    // Cabin comes before Home although its snapshot was added last, so the sites are ordered by
    // name and not by arrival.
    EXPECT_EQ(details(harness.topTable()), (QStringList{"1 snapshot: Away", "2 snapshots"}));
    harness.tapRow(QStringLiteral("Cabin"));
    auto* cabin = harness.topAs<SiteViewController>();
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(cabin->title(), QStringLiteral("Cabin"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "Away" detail "2 devices" image snapshot.png disclosure
    )T"));

    harness.present(new AllSnapshotsViewController);
    EXPECT_EQ(harness.topTable()->numberOfRowsInSection(0), 3);
}

TEST_F(SnapshotTriggerScreensTest, SnapshotScreenShowsTargetAndCurrentStates) {
    // 191 / 255 is 0.749, which the Porch row below shows as a current level of 75%.
    model()->addDevice(ModelFixtures::device(R"(<d t="Lamp" i="lamp-1" n="Porch" lv="191"/>)"));
    auto* screen = new SnapshotViewController;
    // The snapshot goes straight to the screen and is not in the model; the lamp is. The entry
    // "gone" matches no device there, so its row takes the name from the snapshot itself and
    // reports the current state as unknown.
    screen->setSnapshot(ModelFixtures::snapshot(
        R"(<s i="snap-1" n="Evening"><d i="lamp-1" n="Porch" d="50%"/><d i="gone" n="Old Lamp" d="Off"/></s>)"));
    harness.present(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("Evening"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        # Actions
        subtitle "Activate Evening" detail "Configures the devices as shown below." image snapshot_activate.png
        # Devices
        subtitle "Porch" detail "50% (Current Level: 75%)"
        subtitle "Old Lamp" detail "Off (Current Unknown)"
    )T"));

    // Without entries: the action alone and an empty "Devices" section.
    screen->setSnapshot(ModelFixtures::snapshot(R"(<s i="snap-2" n="Nothing"/>)"));
    // The screen is still presented and nobody asks for a reload, so setSnapshot by itself must
    // bring the table up to date.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        # Actions
        subtitle "Activate Nothing" detail "Configures the devices as shown below." image snapshot_activate.png
        # Devices
    )T"));
}

TEST_F(SnapshotTriggerScreensTest, ActivateTappedTwiceSendsTwoCommandsToTheSnapshotsSite) {
    // The snapshot has to arrive through the link here. Added directly to the model it would have
    // no site, as snap-9 shows at the end.
    receiveHomeReport();
    // value(0) gives a null pointer when the report added nothing, which the assertion below turns
    // into a clean stop.
    const auto evening = model()->allSnapshots().value(0);
    ASSERT_TRUE(evening);
    auto* screen = new SnapshotViewController;
    screen->setSnapshot(evening);
    harness.present(screen);

    harness.tapRow(IndexPath{SnapshotViewController::ActionsSection, 0});
    EXPECT_FALSE(screen->indexPathForSelectedRow()) << "the highlight is cleared";
    // The repeat is not swallowed: an equal command straight after the first is sent again.
    harness.tapRow(IndexPath{SnapshotViewController::ActionsSection, 0});
    harness.tapRow(IndexPath{SnapshotViewController::DevicesSection, 0}); // a device row sends nothing
    EXPECT_FALSE(screen->indexPathForSelectedRow());
    const QString activate = homeSite + QStringLiteral(" velmo:activateSnapshot(\"snap-1\")");
    EXPECT_EQ(sent(), (QStringList{activate, activate}));

    // A snapshot no site reported goes nowhere.
    harness.siteLink().clear();
    screen->setSnapshot(addSnapshot(R"(<s i="snap-9" n="Orphan"/>)"));
    harness.tapRow(IndexPath{SnapshotViewController::ActionsSection, 0});
    // The link does know the Home site at this point, so an empty list also shows that the command
    // does not fall back on it.
    EXPECT_EQ(sent(), QStringList());
}

TEST_F(SnapshotTriggerScreensTest, FireSendsTheCommandToTheTriggersSiteOnly) {
    receiveHomeReport();
    auto* screen = new TriggerViewController;
    screen->setTrigger(model()->allTriggers().value(0));
    harness.present(screen);
    harness.tapRow(IndexPath{TriggerViewController::ActionsSection, 0});
    // Row 2 is "Last Fired", after Type and Action. It loses its highlight like the action row but
    // adds no request, so the list below still has a single entry.
    harness.tapRow(IndexPath{TriggerViewController::DetailsSection, 2});
    EXPECT_FALSE(screen->indexPathForSelectedRow());
    EXPECT_EQ(sent(), QStringList{homeSite + QStringLiteral(" velmo:fireTrigger(\"trig-1\")")});

    harness.siteLink().clear();
    screen->setTrigger(addTrigger(R"(<t i="trig-9" n="Orphan"/>)"));
    harness.tapRow(IndexPath{TriggerViewController::ActionsSection, 0});
    EXPECT_EQ(sent(), QStringList());
}

TEST_F(SnapshotTriggerScreensTest, TriggerDetailsWithAndWithoutAFiringTime) {
    auto* screen = new TriggerViewController;
    // The firing time 16:52 is expected as 4:52 PM on the same day in the "Last Fired" row.
    screen->setTrigger(ModelFixtures::trigger(R"(<t i="trig-1" n="Porch at Sunset" ty="Sunset"
        a="Turn on the Porch Light" d="Every day at sunset" df="2026-12-14 16:52.00PST"/>)"));
    harness.present(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("Porch at Sunset"));
    // en_US writes a narrow no-break space before "PM".
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        # Actions
        subtitle "Activate Porch at Sunset" detail "Simulates the trigger activation conditions." image snapshot_activate.png
        # Details
        value2 "Type" detail "Sunset"
        value2 "Action" detail "Turn on the Porch Light"
        value2 "Last Fired" detail "December 14, 2026 at 4:52 PM"
        value2 "Conditions" detail "Every day at sunset"
    )T")
                                       .replace(QStringLiteral("4:52 PM"), QStringLiteral("4:52\u202fPM")));

    // With neither a description nor a firing time the rows stay in place and show fallback texts,
    // so the section keeps its four rows.
    screen->setTrigger(ModelFixtures::trigger(R"(<t i="trig-2" n="Door" ty="Device" a="Ring"/>)"));
    EXPECT_EQ(details(screen, TriggerViewController::DetailsSection),
              (QStringList{"Device", "Ring", "Never", "Unknown/No Conditions"}));
    // A default-constructed QDateTime is invalid, and that is the value which has to read as
    // "Never".
    EXPECT_EQ(TriggerViewController::lastFiredText(QDateTime()), QStringLiteral("Never"));
}

TEST_F(SnapshotTriggerScreensTest, TriggerTypesCountTheirTriggersAndReloadOnEveryAppearance) {
    addTrigger(R"(<t i="t-1" n="Sunset" ty="Sunset" d="Every day at sunset"/>)");
    // Added as Coffee, Lights Out, Alarm, but listed further down as Alarm, Coffee, Lights Out:
    // the type screen sorts by name.
    for (const char* xml : {R"(<t i="t-2" n="Coffee" ty="Time" d="Weekdays at 6:45"/>)",
                            R"(<t i="t-3" n="Lights Out" ty="Time"/>)", R"(<t i="t-4" n="Alarm" ty="Time"/>)"})
        addTrigger(xml);
    auto* root = harness.present(new TriggersViewController);
    EXPECT_EQ(root->title(), QStringLiteral("All Triggers"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "Sunset" detail "1 trigger" image trigger.png disclosure
        subtitle "Time" detail "3 triggers" image trigger.png disclosure
    )T"));

    harness.tapRow(QStringLiteral("Time"));
    auto* time = harness.topAs<TriggerTypeViewController>();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->type(), QStringLiteral("Time"));
    EXPECT_EQ(time->title(), QStringLiteral("Time"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"T(
        #
        subtitle "Alarm" detail "Unknown/No Conditions" image trigger.png disclosure
        subtitle "Coffee" detail "Weekdays at 6:45" image trigger.png disclosure
        subtitle "Lights Out" detail "Unknown/No Conditions" image trigger.png disclosure
    )T"));
    harness.tapRow(QStringLiteral("Coffee"));
    auto* coffee = harness.topAs<TriggerViewController>();
    ASSERT_NE(coffee, nullptr);
    EXPECT_EQ(coffee->trigger()->identifier(), QStringLiteral("t-2"));

    // Both lists reload when they come back, and on the three notifications while shown.
    const int typeReloads = time->reloadCount();
    harness.tapBack();
    // Going back to the list is enough for one reload; nothing in the model has changed.
    EXPECT_EQ(time->reloadCount(), typeReloads + 1);
    for (const QString& name :
         {NotificationNames::favoritesChanged, NotificationNames::modelUpdated, NotificationNames::viewRefresh})
        NotificationCenter::defaultCenter().postNotification(name);
    // One reload for the return plus one for each of the three notifications makes four.
    EXPECT_EQ(time->reloadCount(), typeReloads + 4);
    // Read after the notifications, so whatever they did to the covered root does not enter the
    // differences below.
    const int rootReloads = root->reloadCount();
    // This pops the type screen, so the pointers to it and to the trigger screen must not be used
    // from here on.
    harness.tapBack();
    EXPECT_EQ(root->reloadCount(), rootReloads + 1);
    harness.disappear();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh);
    EXPECT_EQ(root->reloadCount(), rootReloads + 1) << "not while hidden";
    harness.appear();
    // The refresh missed while hidden is made up for by the reload on appearing, which brings the
    // count from one to two.
    EXPECT_EQ(root->reloadCount(), rootReloads + 2);
}

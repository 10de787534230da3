// The list-screen base of the browse screens, and observing notifications while visible.
#include "screens/common/ListViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/screens/ScreenTest.h"
#include "ui/TableView.h"

namespace {
// A browse screen over a list the test owns: a "Fruit" section whose rows open a screen for the
// fruit, and a "Plain" section of rows that open nothing.
class FruitListViewController : public ListViewController {
public:
    // Keeps the pointer, not the strings, so the list passed in must outlive the screen. The
    // sections are numbered in the order they are added: 0 is "Fruit", 1 is "Plain". A tapped
    // fruit opens another screen of this same class, titled with the row's name and reading the
    // empty list below.
    explicit FruitListViewController(const QStringList* fruit, const QString& title = QStringLiteral("Fruit")) {
        setListTitle(title);
        addSection(listSection(
            QStringLiteral("Fruit"), [fruit] { return *fruit; },
            [](const QString& name) { return subtitleRow(name, QStringLiteral("fresh"), QStringLiteral("fruit.png")); },
            [](const QString& name) { return new FruitListViewController(&none, name); }));
        // No fourth argument here: without a function that makes a screen, the section's rows show
        // no disclosure and open nothing.
        addSection(listSection(
            QStringLiteral("Plain"), [] { return QStringList{QStringLiteral("Water")}; },
            [](const QString& name) {
                TableCell cell;
                cell.text = name;
                return cell;
            }));
        // One list on show therefore adds one observer to each of these two names, which is what
        // the counts in the tests rely on.
        reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
    }
    using ListViewController::setListTitle;
    using ListViewController::setReloadsOnAppearance;

    // Pushed screens keep a pointer to this list, so it has to be static; a local would be gone by
    // the time their rows are read.
    static inline const QStringList none;
};

class ListViewControllerTest : public ScreenTest {
protected:
    QStringList fruit{QStringLiteral("Apple"), QStringLiteral("Pear")};
};

// Counts the observers of a name across the whole default center, not those of one screen, so a
// list left registered by mistake shows up as an extra one.
int observers(const QString& name) {
    return NotificationCenter::defaultCenter().observerCount(name);
}
} // namespace

TEST_F(ListViewControllerTest, RowsAreReadFromTheListEachTimeTheTableAsks) {
    auto* list = harness.present(new FruitListViewController(&fruit));
    EXPECT_EQ(list->title(), QStringLiteral("Fruit"));
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        # Fruit
        subtitle "Apple" detail "fresh" image fruit.png disclosure
        subtitle "Pear" detail "fresh" image fruit.png disclosure
        # Plain
        default "Water"
    )"));

    fruit.removeFirst(); // no copy is kept
    EXPECT_EQ(list->numberOfRowsInSection(0), 1);
    EXPECT_EQ(list->cell(0, 0).text, QStringLiteral("Pear"));
    EXPECT_EQ(list->cell(0, 5).text, QString()) << "a row past the end is empty, not a crash";
    // The screen has sections 0 and 1 only; asking for one beyond them gives a count of zero.
    EXPECT_EQ(list->numberOfRowsInSection(7), 0);
}

TEST_F(ListViewControllerTest, AListIsReadOncePerReloadNotOncePerPaintedRow) {
    // A long list that is costly to read (a sorted query of the store): rows painted after a
    // reload come from one reading, until the model announces a change.
    QStringList items;
    // Pads the number to three digits, so row 7 reads "Item 007" and the texts sort in row order.
    for (int i = 0; i < 500; ++i)
        items << QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
    int reads = 0;
    class CountingList : public ListViewController {
    public:
        // The lambda copies both pointers, so it sees later changes to the test's list and counts
        // each reading in the test's own variable.
        CountingList(const QStringList* items, int* reads) {
            addSection(listSection(
                {},
                [items, reads] {
                    ++*reads;
                    return *items;
                },
                [](const QString& item) { return subtitleRow(item, {}); }));
        }
    };
    auto* list = harness.present(new CountingList(&items, &reads));
    // Grabbing the viewport paints it, which gets the readings of the first display out of the way
    // before the counter is cleared.
    list->tableView()->viewport()->grab();
    reads = 0;
    list->reloadData();
    // Carries out the reload now instead of at the next turn of the event loop, so that the grab
    // below paints the new rows.
    list->layoutIfNeeded();
    list->tableView()->viewport()->grab();
    int painted = 0;
    for (int row = 0; row < 500; ++row)
        painted += list->tableView()->isRowVisible({0, row}) ? 1 : 0;
    // Guards the check that follows: a single reading proves something only if several rows were
    // painted from it.
    EXPECT_GT(painted, 3);
    EXPECT_EQ(reads, 1) << "one reading for the count and the " << painted << " painted rows";
    EXPECT_EQ(list->cell(0, 7).text, QStringLiteral("Item 007"));
    EXPECT_EQ(reads, 1);

    // Any announcement may mean a changed model: the next row read reads the list again.
    items.removeFirst();
    // Posted after the list has changed, since the announcement is what makes the screen let go of
    // its last reading. The name is not one the screen reloads on. With the first item gone, row 7
    // is now "Item 008".
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("something_changed"));
    EXPECT_EQ(list->cell(0, 7).text, QStringLiteral("Item 008"));
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(list->cell(0, 8).text, QStringLiteral("Item 009"));
    EXPECT_EQ(reads, 2);
}

TEST_F(ListViewControllerTest, SelectingARowPushesItsScreenAndOtherRowsOpenNothing) {
    auto* list = harness.present(new FruitListViewController(&fruit));
    ASSERT_TRUE(harness.tapRow(QStringLiteral("Pear")));
    auto* pear = harness.topAs<FruitListViewController>();
    // The pushed screen has the same class as the one below it, so the type alone would not show
    // that anything was pushed.
    ASSERT_NE(pear, list);
    ASSERT_NE(pear, nullptr);
    EXPECT_EQ(pear->title(), QStringLiteral("Pear"));
    EXPECT_EQ(harness.navigation()->navigationBar()->backTitle(), QStringLiteral("Fruit"));

    harness.tapBack();
    ASSERT_TRUE(harness.tapRow(QStringLiteral("Water")));
    EXPECT_EQ(harness.top(), list);
    fruit.clear();
    harness.tapRow(IndexPath{0, 0}); // the row went away before the touch arrived
    EXPECT_EQ(harness.top(), list);
}

TEST_F(ListViewControllerTest, ReloadsOnItsNotificationsOnlyWhileVisible) {
    auto* list = harness.present(new FruitListViewController(&fruit));
    EXPECT_EQ(observers(NotificationNames::modelUpdated), 1);
    EXPECT_EQ(observers(NotificationNames::viewRefresh), 1);
    // Later checks compare with this starting value, because presenting the screen may already
    // have counted reloads.
    int reloads = list->reloadCount();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh);
    NotificationCenter::defaultCenter().postNotification(NotificationNames::favoritesChanged);
    EXPECT_EQ(list->reloadCount(), reloads + 1) << "only the names it observes";

    // Covered by a pushed screen: not refreshed, and no observation left behind.
    harness.tapRow(QStringLiteral("Apple"));
    // Two lists are on the stack now. A count of 2 would mean that the covered one had kept its
    // observation.
    EXPECT_EQ(observers(NotificationNames::modelUpdated), 1) << "the pushed list's own";
    reloads = list->reloadCount();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    EXPECT_EQ(list->reloadCount(), reloads);

    harness.tapBack();
    EXPECT_EQ(list->reloadCount(), reloads) << "appearing alone does not reload";
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    EXPECT_EQ(list->reloadCount(), reloads + 1);

    harness.dismiss();
    EXPECT_EQ(observers(NotificationNames::modelUpdated), 0) << "a deleted screen observes nothing";
}

TEST_F(ListViewControllerTest, ReloadOnAppearanceAndTheTitleAreSetEachTime) {
    auto* list = new FruitListViewController(&fruit);
    list->setReloadsOnAppearance(true);
    harness.present(list);
    // Taken after the first appearance, so that only the second one is measured.
    const int reloads = list->reloadCount();
    list->setTitle(QStringLiteral("Changed"));
    harness.disappear();
    harness.appear();
    EXPECT_EQ(list->reloadCount(), reloads + 1);
    // Appearing sets the list title again and so replaces the "Changed" given through setTitle.
    EXPECT_EQ(list->title(), QStringLiteral("Fruit"));
}

TEST_F(ListViewControllerTest, ObservationsStartWhenAddedWhileVisibleAndNeverTwice) {
    auto* list = harness.present(new FruitListViewController(&fruit));
    int calls = 0;
    // The screen has already appeared, so waiting for the next appearance would miss the
    // notification posted next.
    list->observeWhileVisible({NotificationNames::locationUpdated}, [&] { ++calls; });
    NotificationCenter::defaultCenter().postNotification(NotificationNames::locationUpdated);
    EXPECT_EQ(calls, 1) << "a visible screen observes at once";

    // The stack shown again while its top is still shown: the screen does not appear twice, so it
    // does not observe twice either.
    harness.appear();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::locationUpdated);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(observers(NotificationNames::modelUpdated), 1);

    harness.disappear();
    // A repeated disappearance must do no harm; the count stays at 2 after it.
    harness.disappear();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::locationUpdated);
    EXPECT_EQ(calls, 2);
}

TEST_F(ListViewControllerTest, OwnObservationsOfTheScreenAreLeftAlone) {
    auto* list = harness.present(new FruitListViewController(&fruit));
    int own = 0;
    // Registered under the same observer object and name as the screen's own reload. If
    // disappearing removed everything registered for the object, this handler would go too and the
    // count would stay 0.
    NotificationCenter::defaultCenter().addObserver(list, NotificationNames::modelUpdated, [&](const auto&) { ++own; });
    harness.disappear();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    EXPECT_EQ(own, 1);
    // The handler refers to a local variable of this test, so it is taken out before that variable
    // ends.
    NotificationCenter::defaultCenter().removeObserver(list);
}

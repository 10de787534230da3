// The screen framework: navigation stacks, table screens drawn from data, switches, tab bar.
#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "support/screens/ScreenTest.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
// A screen that records what the stack and the table tell it.
class ProbeScreen : public TableViewController {
public:
    explicit ProbeScreen(const QString& title) { setTitle(title); }

    int numberOfSections() const override { return 2; }
    // Two plain rows and one switch row, which gives the three rows the touch test asserts.
    int numberOfRowsInSection(int section) const override { return section == 0 ? 2 : 1; }
    // An empty title means no header, so the table has one header for its two sections.
    QString titleForHeaderInSection(int section) const override {
        return section == 1 ? QStringLiteral("Choices") : QString();
    }
    // Builds one cell of each kind the tests need: row 0.0 highlights, row 0.1 does not, and row
    // 1.0 carries a switch.
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        TableCell cell;
        cell.text = QStringLiteral("Row %1.%2").arg(indexPath.section).arg(indexPath.row);
        if (indexPath.section == 0 && indexPath.row == 1)
            cell.selectionStyle = TableCell::SelectionStyle::None;
        if (indexPath.section == 1) {
            TableCell::Switch toggle;
            // Read while the cell is built, so a new value of switchOn shows up only after
            // reloadData.
            toggle.on = switchOn;
            // The method is const but the record has to change. The cast is well defined because
            // the tests create each screen as a non-const object. The callback holds this, so it
            // must not outlive the screen.
            toggle.changed = [this](bool on) { const_cast<ProbeScreen*>(this)->switchChanges.append(on); };
            cell.toggle = toggle;
        }
        return cell;
    }
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override { selected.append(indexPath); }
    // This override and the next do not call the base class; they just note the event, so the list
    // shows exactly how often and in which order the stack told the screen.
    void viewWillAppear(bool) override { events.append(QStringLiteral("appear")); }
    void viewWillDisappear(bool) override { events.append(QStringLiteral("disappear")); }

    bool switchOn = false;
    QList<IndexPath> selected;
    QList<bool> switchChanges;
    QStringList events;
};

// Adds nothing to ScreenTest; it gives these tests a suite name of their own.
class TableFrameworkTest : public ScreenTest {};
} // namespace

// Checks the stack, the bar and the appearance events together after each step, since a change to
// pushing or popping can leave one of them behind the others.
TEST_F(TableFrameworkTest, PushPopAndPopToRootKeepTheStackBarAndAppearanceInStep) {
    auto* root = new ProbeScreen(QStringLiteral("Root"));
    NavigationController navigation(root);
    navigation.resize(320, 460);
    navigation.show();
    // No tab bar surrounds this stack, so the test announces the appearance itself. The exact
    // comparison below means that show() must not add a second event.
    navigation.stackWillAppear();
    EXPECT_EQ(root->events, QStringList{QStringLiteral("appear")});
    EXPECT_FALSE(navigation.navigationBar()->backTitle().has_value());

    auto* second = new ProbeScreen(QStringLiteral("Second"));
    navigation.pushViewController(second, true);
    EXPECT_EQ(navigation.topViewController(), second);
    EXPECT_EQ(second->navigationController(), &navigation);
    EXPECT_EQ(navigation.navigationBar()->title(), QStringLiteral("Second"));
    // The back label is the title of the screen directly beneath the top one.
    EXPECT_EQ(navigation.navigationBar()->backTitle(), QStringLiteral("Root"));
    EXPECT_EQ(root->events.last(), QStringLiteral("disappear"));
    EXPECT_EQ(second->events, QStringList{QStringLiteral("appear")});

    auto* third = new ProbeScreen(QStringLiteral("Third"));
    navigation.pushViewController(third, false);
    // A QPointer turns null when its object is destroyed, so both must be set up before the pop;
    // the raw pointers dangle once the screens are gone.
    QPointer<ProbeScreen> secondAlive(second);
    QPointer<ProbeScreen> thirdAlive(third);
    // Two screens leave at once: the covered second one and the visible third one.
    navigation.popToRootViewController(true);
    EXPECT_EQ(navigation.viewControllers(), QList<ViewController*>{root});
    EXPECT_EQ(root->events.last(), QStringLiteral("appear"));
    // Reading third here relies on popped screens being kept until the animation ends. Deleting
    // them inside the pop would make this an access to a dead object.
    EXPECT_EQ(third->events.last(), QStringLiteral("disappear"));
    EXPECT_EQ(navigation.navigationBar()->title(), QStringLiteral("Root"));
    // Popped screens go once the animation is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondAlive.isNull() && thirdAlive.isNull(); }, 3000));

    EXPECT_EQ(navigation.popViewController(true), nullptr) << "the root stays";
}

TEST_F(TableFrameworkTest, BackButtonAndRightButtonReachTheirActions) {
    auto* root = new ProbeScreen(QStringLiteral("Root"));
    NavigationController navigation(root);
    navigation.resize(320, 460);
    navigation.show();
    auto* second = new ProbeScreen(QStringLiteral("Second"));
    int taps = 0;
    BarButtonItem star;
    star.imageName = QStringLiteral("star-small.png");
    star.action = [&] { ++taps; };
    // Set before the push, so the bar must take the item over when the screen becomes the top one.
    second->setRightBarButtonItem(star);
    navigation.pushViewController(second, false);

    NavigationBar* bar = navigation.navigationBar();
    ASSERT_TRUE(bar->rightItem().has_value());
    // The click position comes from the bar's own rectangle, so the test keeps working if the
    // layout moves the button.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rightButtonRect().center().toPoint());
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->backButtonRect().center().toPoint());
    // Checked without waiting: the stack must already have changed when the click returns,
    // whatever is still being drawn.
    EXPECT_EQ(navigation.topViewController(), root);
}

// Selection reported to the screen and the highlight kept by the table are separate: a row with
// selection style None yields the first without the second.
TEST_F(TableFrameworkTest, TouchingARowSelectsItAndHighlightsOnlyRowsThatHighlight) {
    auto* root = new ProbeScreen(QStringLiteral("Root"));
    NavigationController navigation(root);
    navigation.resize(320, 460);
    navigation.show();
    navigation.stackWillAppear();
    TableView* table = root->tableView();
    ASSERT_EQ(table->rows().size(), 3u);
    ASSERT_EQ(table->headers().size(), 1u);
    EXPECT_EQ(table->headers().front().title, QStringLiteral("Choices"));

    QWidget* content = table->widget();
    // The click goes to the content widget, so rectForRow has to answer in that widget's
    // coordinates.
    QTest::mouseClick(content, Qt::LeftButton, {}, table->rectForRow({0, 0}).center().toPoint());
    EXPECT_EQ(root->selected, (QList<IndexPath>{{0, 0}}));
    EXPECT_EQ(root->indexPathForSelectedRow(), (IndexPath{0, 0}));

    QTest::mouseClick(content, Qt::LeftButton, {}, table->rectForRow({0, 1}).center().toPoint());
    EXPECT_EQ(root->selected.size(), 2) << "rows that do not highlight still reach the screen";
    // Row 0.0 keeps its highlight: touching a row that does not highlight neither moves nor clears
    // it.
    EXPECT_EQ(root->indexPathForSelectedRow(), (IndexPath{0, 0})) << "but are not highlighted";

    root->deselectRowAtIndexPath({0, 0}, true);
    EXPECT_FALSE(root->indexPathForSelectedRow().has_value());
}

TEST_F(TableFrameworkTest, SwitchReportsChangesOfItsValueOnly) {
    auto* root = new ProbeScreen(QStringLiteral("Root"));
    NavigationController navigation(root);
    navigation.resize(320, 460);
    navigation.show();
    auto* toggle = qobject_cast<QAbstractButton*>(root->tableView()->controlForRow({1, 0}));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    // The switch sits at (198, 8) in the row's content area.
    const QRectF content = root->tableView()->contentRectForRow({1, 0});
    EXPECT_EQ(toggle->pos(), (content.topLeft() + QPointF(198, 8)).toPoint());

    // The three steps go from off to on, on to on, and on to off, so the callback runs twice, with
    // true and then false.
    toggle->click();
    toggle->setChecked(true); // no change of value
    toggle->click();
    EXPECT_EQ(root->switchChanges, (QList<bool>{true, false}));

    root->switchOn = true;
    root->reloadData();
    // Asked for again because a reload may replace the row's control, leaving the earlier pointer
    // stale.
    toggle = qobject_cast<QAbstractButton*>(root->tableView()->controlForRow({1, 0}));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    // The size would be three if putting the stored value into the switch ran the callback.
    EXPECT_EQ(root->switchChanges.size(), 2) << "showing a stored value is not a change";
}

// Here the tab bar passes appearances on to its stacks, so the test makes no stackWillAppear call
// of its own.
TEST_F(TableFrameworkTest, TabBarShowsOneStackAtATimeAndTellsItWhenItAppears) {
    TabBarController tabs;
    tabs.resize(320, 460);
    auto* first = new ProbeScreen(QStringLiteral("First"));
    auto* second = new ProbeScreen(QStringLiteral("Second"));
    auto* one = new NavigationController(first);
    auto* two = new NavigationController(second);
    tabs.addTab(one);
    tabs.addTab(two);
    EXPECT_TRUE(first->events.isEmpty()) << "nothing appears before the window is shown";
    tabs.show();
    // Showing the window reaches the selected stack, which is the first one added; the other stays
    // hidden and untold until its tab is clicked.
    EXPECT_EQ(first->events, QStringList{QStringLiteral("appear")});
    EXPECT_TRUE(one->isVisible());
    EXPECT_FALSE(two->isVisible());

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_EQ(first->events.last(), QStringLiteral("disappear"));
    EXPECT_EQ(second->events, QStringList{QStringLiteral("appear")});
    EXPECT_TRUE(two->isVisible());
    EXPECT_FALSE(one->isVisible());
}

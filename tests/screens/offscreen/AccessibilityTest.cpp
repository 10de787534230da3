// What a screen reader finds in the window: every row, header, switch, field, bar button, tab,
// alert and sheet named and of its role, and Press doing what a tap does.
#include <functional>
#include <vector>

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include "model/ApplicationModel.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "screens/shell/StatusBarView.h"
#include "support/screens/ScreenTest.h"
#include "tour/DemoHome.h"
#include "tour/ScreenshotTour.h"
#include "ui/Artwork.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"

namespace {
// Reads and operates the application's window through Qt's accessibility tree, as a screen reader
// would. The fixture loads and shows the main interface; walk() visits what is visible, find()
// picks an object by role and exact name, and press() works it through its action interface, after
// which tests check controllers, settings or the tree again. The keyboard tests send keys and
// compare the reported focus with the outline actually drawn. The last two tests ask about ids and
// child indexes learned before screens were deleted or hidden. Found only borrows its pointer from
// Qt, so look an object up again once its screen may have changed.
struct Found {
    QAccessibleInterface* iface = nullptr;
    explicit operator bool() const { return iface != nullptr; }
    // Does not check for null, so assert on the Found before using it.
    QAccessibleInterface* operator->() const { return iface; }
};

// Every object under `root` that is shown (not invisible), depth first.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    // An invisible object hides its whole subtree, so rows of a hidden screen are not found even
    // if they call themselves visible.
    if (!root || !root->isValid() || root->state().invisible)
        return;
    visit(root);
    // The count is read again on each pass, in case a visit changes the children.
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i), visit);
}

// Each test gets a freshly loaded window of its own, shown and ready to be read.
class AccessibilityTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window.reset(MainInterface::load());
        window->show();
        // Lets the events posted by show() run, so that layout and visibility are settled before
        // the tree is read.
        QCoreApplication::processEvents();
    }
    // Qt caches and owns the interface; callers must not delete it.
    QAccessibleInterface* root() const { return QAccessible::queryAccessibleInterface(window.get()); }
    // Gives the first match in depth-first order, or an empty Found. Names repeat across roles, as
    // with a row and the switch in it, so the role matters.
    Found find(QAccessible::Role role, const QString& name) const {
        Found found;
        walk(root(), [&](QAccessibleInterface* iface) {
            if (!found && iface->role() == role && iface->text(QAccessible::Name) == name)
                found.iface = iface;
        });
        return found;
    }
    // Interactive or readable objects that a screen reader could not name.
    QStringList unnamed() const {
        // Only these roles need a name; containers such as lists may go without one.
        static const QList<QAccessible::Role> named = {
            QAccessible::ListItem,     QAccessible::Heading, QAccessible::Button, QAccessible::CheckBox,
            QAccessible::EditableText, QAccessible::PageTab, QAccessible::Dialog, QAccessible::StaticText};
        QStringList missing;
        walk(root(), [&](QAccessibleInterface* iface) {
            // Each entry tells where the fault is, such as "role 0x22 at QPoint(0,64)" for a list
            // item, so comparing with an empty list prints the culprits.
            if (named.contains(iface->role()) && iface->text(QAccessible::Name).isEmpty())
                missing.append(QStringLiteral("role 0x%1 at %2")
                                   .arg(int(iface->role()), 0, 16)
                                   .arg(QString::fromLatin1(QTest::toString(iface->rect().topLeft()))));
        });
        return missing;
    }
    // A failed ASSERT only leaves this helper and the test runs on, so callers check the outcome
    // of the press themselves.
    static void press(const Found& found) {
        ASSERT_TRUE(found);
        QAccessibleActionInterface* actions = found->actionInterface();
        ASSERT_NE(actions, nullptr);
        // Checked first, since an action the object does not offer could be ignored without a
        // sign.
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    // The navigation stack of the first tab, whichever tab is selected at the time.
    NavigationController* stack() const { return window->tabBarController()->viewControllers().first(); }
    // Presses Tab until `target` has the keyboard (false when the focus chain never reaches it).
    bool tabTo(QWidget* target) {
        // The limit of 40 ends the loop when the focus chain goes round without reaching the
        // target. Keys go to the widget that has focus, or to the window when none has.
        for (int i = 0; i < 40 && !target->hasFocus(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : window.get(), Qt::Key_Tab);
        }
        return target->hasFocus();
    }
    // Qt gives keyboard focus only within the active window, so tests that look at hasFocus() call
    // this first.
    void activate() {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<ApplicationWindow> window;
};
} // namespace

TEST_F(AccessibilityTest, ConsoleSettingsAndAccountCanBeReadAndOperated) {
    // The console: tab, title, rows with their detail lines.
    const Found tab = find(QAccessible::PageTab, QStringLiteral("Console"));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->state().selected);
    EXPECT_TRUE(find(QAccessible::StaticText, QStringLiteral("Velmo Remote")));
    EXPECT_TRUE(find(QAccessible::ListItem, QStringLiteral("Connected Sites")));
    const Found none = find(QAccessible::ListItem, QStringLiteral("None"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(QAccessible::Description), QStringLiteral("No sites connected."));
    // The link is checked in both directions: the row names its list as parent, and the list can
    // find the row among its children.
    EXPECT_EQ(none->parent()->role(), QAccessible::List);
    EXPECT_GE(none->parent()->indexOfChild(none.iface), 0);
    EXPECT_EQ(unnamed(), QStringList());
    // The status bar reads as it shows: the service and the time.
    const Found statusBar = find(QAccessible::StaticText, window->findChild<StatusBarView*>()->shownText());
    ASSERT_TRUE(statusBar);
    // The time changes, so only the fixed start is compared with a literal; the whole text was
    // looked up from the view itself.
    EXPECT_TRUE(statusBar->text(QAccessible::Name).startsWith(QStringLiteral("Velmo, ")));

    press(find(QAccessible::ListItem, QStringLiteral("Preferences & Settings")));
    ASSERT_NE(qobject_cast<SettingsViewController*>(stack()->topViewController()), nullptr);
    QTest::qWait(1); // the push animation may leave the old screen for a moment
    EXPECT_TRUE(find(QAccessible::Button, QStringLiteral("Velmo Remote"))) << "back, named with its title";
    for (const char* row :
         {"Velmo Online Settings", "Display Settings", "Privacy Settings", "Send Feedback", "About Velmo Remote"})
        EXPECT_TRUE(find(QAccessible::ListItem, QString::fromLatin1(row))) << row;
    EXPECT_EQ(unnamed(), QStringList());

    // Display settings: the switches are check boxes named with their rows.
    press(find(QAccessible::ListItem, QStringLiteral("Display Settings")));
    const Found controls = find(QAccessible::CheckBox, QStringLiteral("Show Controls:"));
    ASSERT_TRUE(controls);
    EXPECT_TRUE(controls->state().checked);
    const Found mobile = find(QAccessible::CheckBox, QStringLiteral("Show Mobile Clients:"));
    ASSERT_TRUE(mobile);
    EXPECT_FALSE(mobile->state().checked);
    const Found row = find(QAccessible::ListItem, QStringLiteral("Show Controls:"));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 1) << "the row holds its switch";
    // Row and tree must lead to the same underlying object, not merely to two with the same name.
    EXPECT_EQ(row->child(0)->object(), controls->object());
    // The switch was checked above, so one toggle turns it off, and the stored setting has to
    // follow.
    controls->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::showControls), false);
    EXPECT_EQ(unnamed(), QStringList());

    // The back button carries the title of the screen it leads to, here the settings list.
    press(find(QAccessible::Button, QStringLiteral("Settings")));
    ASSERT_NE(qobject_cast<SettingsViewController*>(stack()->topViewController()), nullptr);

    // The account screen: fields named with their placeholders.
    press(find(QAccessible::ListItem, QStringLiteral("Velmo Online Settings")));
    ASSERT_NE(qobject_cast<OnlineViewController*>(stack()->topViewController()), nullptr);
    for (const char* field : {"Username", "Password", "Device Name"})
        EXPECT_TRUE(find(QAccessible::EditableText, QString::fromLatin1(field))) << field;
    EXPECT_TRUE(find(QAccessible::ListItem, QStringLiteral("Connect to Velmo Online")));
    EXPECT_EQ(unnamed(), QStringList());
}

TEST_F(AccessibilityTest, AlertsAndSheetsAreDialogsWithLabelsAndPushButtons) {
    window->showAlert(QStringLiteral("Restart Velmo Remote"),
                      QStringLiteral("Please restart Velmo Remote for these changes to take effect."),
                      QStringLiteral("Ok"));
    const Found alert = find(QAccessible::Dialog, QStringLiteral("Restart Velmo Remote"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(
        find(QAccessible::StaticText, QStringLiteral("Please restart Velmo Remote for these changes to take effect.")));
    EXPECT_EQ(unnamed(), QStringList());
    // Qt's buttons press with a short animation.
    press(find(QAccessible::Button, QStringLiteral("Ok")));
    // The press completes only after the animation, so the alert is still there for a moment and
    // has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->overlays().isEmpty(); }, 3000));

    QString chosen;
    ActionSheet sheet;
    sheet.title = QStringLiteral("Velmo News");
    sheet.cancelButtonTitle = QStringLiteral("Cancel");
    sheet.otherButtonTitles = QStringList{QStringLiteral("Launch in Safari")};
    // Holds a reference to the local chosen, so the test waits for the callback before it leaves
    // this scope.
    sheet.dismissed = [&](const QString& title) { chosen = title; };
    window->showActionSheet(sheet);
    EXPECT_TRUE(find(QAccessible::Dialog, QStringLiteral("Velmo News")));
    EXPECT_TRUE(find(QAccessible::Button, QStringLiteral("Cancel")));
    // The callback receives the title of the pressed button, which tells this choice from Cancel.
    press(find(QAccessible::Button, QStringLiteral("Launch in Safari")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen == QLatin1String("Launch in Safari"); }, 3000));
}

TEST_F(AccessibilityTest, TheFavouriteStarIsACheckableButtonNamedFavorite) {
    int taps = 0;
    BarButtonItem star;
    star.imageName = QStringLiteral("star-small.png");
    star.accessibilityLabel = QStringLiteral("Favorite");
    star.checkable = true;
    star.checked = true;
    star.action = [&] { ++taps; };
    // Set on the first tab's root screen, which is the one showing, so the button is in the
    // visible tree at once.
    stack()->rootViewController()->setRightBarButtonItem(star);
    const Found button = find(QAccessible::Button, QStringLiteral("Favorite"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->state().checkable);
    EXPECT_TRUE(button->state().checked);
    press(button);
    // Exactly one: a press must run the action, and must not run it twice.
    EXPECT_EQ(taps, 1);
}

namespace {
// Tells whether the area holds at least one pixel near the focus colour. The area is in image
// pixels, which equal the widget coordinates callers pass while the device pixel ratio is 1, and
// it must lie within the image.
bool hasFocusColour(const QImage& image, const QRect& area) {
    const QColor mark = Artwork::keyboardFocusColor();
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be up to 39 off, so blended edges of the outline still count: for a
            // red of 100, 61 to 139 passes.
            if (qAbs(c.red() - mark.red()) < 40 && qAbs(c.green() - mark.green()) < 40 &&
                qAbs(c.blue() - mark.blue()) < 40)
                return true;
        }
    }
    return false;
}
} // namespace

TEST_F(AccessibilityTest, TabReachesTheBackButtonAndReturnGoesBack) {
    activate();
    press(find(QAccessible::ListItem, QStringLiteral("Preferences & Settings")));
    ASSERT_EQ(stack()->viewControllers().size(), 2);
    NavigationBar* bar = stack()->navigationBar();
    ASSERT_TRUE(tabTo(bar));
    // Tabbing into the bar has to land on a button, not just on the bar as a whole.
    EXPECT_EQ(bar->focusedButton(), NavigationBar::Button::Back);
    const Found back = find(QAccessible::Button, QStringLiteral("Velmo Remote"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->state().focusable);
    EXPECT_TRUE(back->state().focused);
    // A client may also ask the bar which child has focus; that answer must agree with the
    // button's own state.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->focusChild()->text(QAccessible::Name),
              QStringLiteral("Velmo Remote"));

    // The outline shows where the keyboard is.
    const QRect button = bar->backButtonRect().toAlignedRect().adjusted(-3, -3, 3, 3);
    // The top four rows of the button's rectangle after it was grown by 3 on each side: a button
    // starting at y = 10 is looked at from 7 to 10. The rest is left out, so colours inside the
    // button cannot pass for the outline.
    const QRect edge(button.left(), button.top(), button.width(), 4);
    EXPECT_TRUE(hasFocusColour(bar->grab().toImage(), edge));

    // Right has nowhere to go on a bar with only a back button; Return goes back.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->focusedButton(), NavigationBar::Button::Back);
    QTest::keyClick(bar, Qt::Key_Return);
    // Only the root is left, so the pushed screen was really removed.
    EXPECT_EQ(stack()->viewControllers().size(), 1);
    EXPECT_FALSE(bar->hasFocus()) << "the root's bar has no buttons to stay on";
    EXPECT_EQ(bar->focusedButton(), NavigationBar::Button::None);

    // Escape on a pushed screen goes back too.
    press(find(QAccessible::ListItem, QStringLiteral("Preferences & Settings")));
    auto* settings = qobject_cast<SettingsViewController*>(stack()->topViewController());
    ASSERT_NE(settings, nullptr);
    // Moves the keyboard into the table, so Escape is tried from the screen's content and not from
    // the bar.
    settings->tableView()->widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settings->tableView()->widget(), Qt::Key_Escape);
    EXPECT_EQ(stack()->viewControllers().size(), 1);
}

TEST_F(AccessibilityTest, TabReachesTheTabsRightMovesAndSpaceShowsTheTab) {
    auto* second = new NavigationController(new SettingsViewController);
    second->setTabTitle(QStringLiteral("Settings"));
    TabBarController* tabs = window->tabBarController();
    tabs->addTab(second);
    activate();
    ASSERT_TRUE(tabTo(tabs));
    EXPECT_EQ(tabs->focusedTab(), 0) << "the keyboard starts on the tab shown";
    QTest::keyClick(tabs, Qt::Key_Left);
    // Left on the first tab stays there; the focus does not wrap round to the last one.
    EXPECT_EQ(tabs->focusedTab(), 0);
    // The added tab is the last one: move there.
    const int added = int(tabs->viewControllers().size()) - 1;
    // Focus starts on tab 0, so the index of the added tab is also the number of steps: with five
    // tabs there before, added is 5 and Right is pressed five times.
    for (int i = 0; i < added; ++i)
        QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->focusedTab(), added);
    // Focus and selection are separate: the arrows move only the focus, and Space selects.
    EXPECT_EQ(tabs->selectedIndex(), 0) << "moving does not show the tab";
    const Found tab = find(QAccessible::PageTab, QStringLiteral("Settings"));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->state().focused);
    EXPECT_FALSE(find(QAccessible::PageTab, QStringLiteral("Console"))->state().focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tabs)->focusChild()->text(QAccessible::Name),
              QStringLiteral("Settings"));

    const QRect focused = tabs->tabRect(added);
    // The top five rows of the tab, where the outline runs; the same strip is checked again after
    // the click.
    EXPECT_TRUE(hasFocusColour(tabs->grab().toImage(), QRect(focused.left(), focused.top(), focused.width(), 5)));

    QTest::keyClick(tabs, Qt::Key_Space);
    EXPECT_EQ(tabs->selectedIndex(), added);
    // The interface found earlier is asked again, so it has to report the current state and not
    // the one it was found in.
    EXPECT_TRUE(tab->state().selected);

    // A click hides the outline until the keyboard is used again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Same strip as before, now without the colour, although the tab itself is still there.
    EXPECT_FALSE(hasFocusColour(tabs->grab().toImage(), QRect(focused.left(), focused.top(), focused.width(), 5)));
}

TEST_F(AccessibilityTest, SnapshotTriggerAndFavoriteTabsCanBeReadAndOperated) {
    // Starts from an empty model, so the counts below come from the demo home alone. The window is
    // already up and has to take the new content in.
    ApplicationModel::resetSharedForTesting();
    ASSERT_TRUE(DemoHome::load());
    TabBarController* tabs = window->tabBarController();
    for (const char* title : {"Console", "Devices", "Snapshots", "Triggers", "Favorites"})
        EXPECT_TRUE(find(QAccessible::PageTab, QString::fromLatin1(title))) << title;

    // Snapshots: the options with their count lines, then a snapshot's screen with its star.
    press(find(QAccessible::PageTab, QStringLiteral("Snapshots")));
    // Pressing a tab through accessibility selects it, unlike moving the focus with the arrows.
    EXPECT_EQ(tabs->selectedIndex(), 2);
    const Found all = find(QAccessible::ListItem, QStringLiteral("All Snapshots"));
    ASSERT_TRUE(all);
    // The number comes from the demo home, as do the names below, so a change there has to be
    // carried over here.
    EXPECT_EQ(all->text(QAccessible::Description), QStringLiteral("7 snapshots"));
    press(all);
    // Lets the event loop run once after the push, so that the old screen can leave before the
    // next lookup.
    QTest::qWait(1);
    press(find(QAccessible::ListItem, QStringLiteral("Good Night")));
    QTest::qWait(1);
    EXPECT_TRUE(find(QAccessible::Heading, QStringLiteral("Actions")));
    EXPECT_TRUE(find(QAccessible::Heading, QStringLiteral("Devices")));
    const Found activate = find(QAccessible::ListItem, QStringLiteral("Activate Good Night"));
    ASSERT_TRUE(activate);
    EXPECT_EQ(activate->text(QAccessible::Description), QStringLiteral("Configures the devices as shown below."));
    const Found star = find(QAccessible::Button, QStringLiteral("Favorite"));
    ASSERT_TRUE(star);
    EXPECT_TRUE(star->state().checkable);
    EXPECT_FALSE(star->state().checked);
    // Marks the snapshot as a favourite, which the Favorites tab is checked for at the end.
    press(star);
    // Looked up anew, since the bar may have made another button for the changed state.
    EXPECT_TRUE(find(QAccessible::Button, QStringLiteral("Favorite"))->state().checked);
    EXPECT_EQ(unnamed(), QStringList());

    // Triggers: the types, a type, a trigger's details.
    press(find(QAccessible::PageTab, QStringLiteral("Triggers")));
    const Found time = find(QAccessible::ListItem, QStringLiteral("Time"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->text(QAccessible::Description), QStringLiteral("2 triggers"));
    press(time);
    QTest::qWait(1);
    press(find(QAccessible::ListItem, QStringLiteral("Lights Out")));
    QTest::qWait(1);
    const Found lastFired = find(QAccessible::ListItem, QStringLiteral("Last Fired"));
    ASSERT_TRUE(lastFired);
    // Nothing has fired this trigger since the demo home was loaded, so the row has to say so in
    // words and not be left empty.
    EXPECT_EQ(lastFired->text(QAccessible::Description), QStringLiteral("Never"));
    EXPECT_EQ(unnamed(), QStringList());

    // Favorites: the snapshot marked above, under its heading.
    press(find(QAccessible::PageTab, QStringLiteral("Favorites")));
    // These headings are there together, though the test itself marked only a snapshot.
    for (const char* heading : {"Devices", "Snapshots", "Triggers"})
        EXPECT_TRUE(find(QAccessible::Heading, QString::fromLatin1(heading))) << heading;
    EXPECT_TRUE(find(QAccessible::ListItem, QStringLiteral("Good Night")));
    EXPECT_EQ(unnamed(), QStringList());
    // The model is shared by the whole process, so the demo home must not stay behind for later
    // tests.
    ApplicationModel::resetSharedForTesting();
}

namespace {
// Everything a client learns about `iface` in one request: its neighbours, relations and focus.
void askAbout(QAccessibleInterface* iface) {
    // An id whose object is gone may give null or an interface that is no longer valid; both are
    // proper answers and end the questions here.
    if (!iface || !iface->isValid())
        return;
    (void)iface->text(QAccessible::Name);
    (void)iface->state();
    (void)iface->rect();
    // The answers are thrown away throughout: what counts is that asking does not reach into a
    // deleted object.
    if (QAccessibleInterface* parent = iface->parent())
        (void)parent->indexOfChild(iface);
    for (int i = 0; i < iface->childCount(); ++i) {
        // A child can be null even below the count, for instance when it went away in between.
        if (QAccessibleInterface* child = iface->child(i))
            (void)child->role();
    }
    if (QAccessibleInterface* focused = iface->focusChild())
        (void)focused->role();
    for (const auto& relation : iface->relations())
        (void)relation.first->role();
}
} // namespace

// A screen reader keeps the ids of objects it was told about and asks about them later, after the
// screens that held them were popped and deleted: each id then answers nothing or a live object.
TEST_F(AccessibilityTest, IdsOfPoppedScreensStaySafeToAsk) {
    activate();
    // Ids and not pointers, because an id can still be looked up after its interface has been
    // deleted.
    std::vector<QAccessible::Id> seen;
    // Collects the ids of visible objects, of their relations' targets and of focused children,
    // asking about each visited object on the way. Ids may come in more than once, which only
    // repeats the question later.
    const auto remember = [&] {
        walk(root(), [&](QAccessibleInterface* iface) {
            seen.push_back(QAccessible::uniqueId(iface));
            askAbout(iface);
            for (const auto& relation : iface->relations())
                seen.push_back(QAccessible::uniqueId(relation.first));
            if (QAccessibleInterface* focused = iface->focusChild())
                seen.push_back(QAccessible::uniqueId(focused));
        });
    };
    remember();
    press(find(QAccessible::ListItem, QStringLiteral("Preferences & Settings")));
    // Waits out the push animation with 50 ms to spare, so the walk sees the new screen in its
    // place.
    QTest::qWait(NavigationController::animationMilliseconds + 50);
    remember();
    press(find(QAccessible::ListItem, QStringLiteral("Display Settings")));
    QTest::qWait(NavigationController::animationMilliseconds + 50);
    auto* controls = find(QAccessible::CheckBox, QStringLiteral("Show Controls:")).iface;
    ASSERT_NE(controls, nullptr);
    // Puts the focus on a switch that is about to be deleted, so that the focused child is among
    // the remembered ids.
    qobject_cast<QWidget*>(controls->object())->setFocus(Qt::TabFocusReason);
    remember();

    // Without animation, so both pushed screens leave the stack at once.
    stack()->popToRootViewController(false);
    // Qt holds deleteLater() back until control returns to the event loop; sending the events by
    // hand makes sure the popped screens are destroyed before the ids are asked about.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(stack()->viewControllers().size(), 1);
    // The lookup gives null for an id that is no longer registered, which askAbout() accepts.
    for (QAccessible::Id id : seen)
        askAbout(QAccessible::accessibleInterface(id));
    // The tree that is left must also be walkable, with no relation or focus leading to a popped
    // screen.
    remember();
}

// A client counts a long table's children (its viewport and its scroll bar), the screen goes
// behind another tab, which hides the scroll bar, and the client asks for the children it
// counted: each index answers nothing or a live child of the table.
TEST_F(AccessibilityTest, ChildIndexesCountedBeforeTheScrollBarHidStaySafeToAsk) {
    TableView* table = nullptr;
    for (auto* shown : window->findChildren<TableView*>()) {
        // Tables on the other tabs exist too but are hidden; only the one on show can be given a
        // visible scroll bar.
        if (shown->isVisible())
            table = shown;
    }
    ASSERT_NE(table, nullptr);
    // Content four times as high as the viewport cannot fit, which forces the scroll bar to
    // appear.
    table->widget()->resize(table->widget()->width(), table->viewport()->height() * 4);
    QCoreApplication::processEvents();
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(iface, nullptr);
    // Counted while the scroll bar is visible; the loop below goes on using this old count after
    // the bar is gone.
    const int counted = iface->childCount();
    ASSERT_GE(counted, 2);

    // Selecting another tab hides the whole table, and its scroll bar with it.
    press(find(QAccessible::PageTab, QStringLiteral("Favorites")));
    QCoreApplication::processEvents();
    ASSERT_FALSE(table->verticalScrollBar()->isVisible());
    // Starts below zero and runs past the old count: with 2 children counted, it asks for -1 to 3.
    for (int i = -1; i <= counted + 1; ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child) {
            // Null is right only for an index outside the present count; within it, a child must
            // be given.
            EXPECT_TRUE(i < 0 || i >= iface->childCount()) << i;
            continue;
        }
        EXPECT_TRUE(child->isValid()) << i;
        EXPECT_EQ(child->parent(), iface) << i;
        // The index has to survive the round trip, or a client would take one child for another.
        EXPECT_EQ(iface->indexOfChild(child), i) << i;
    }
}

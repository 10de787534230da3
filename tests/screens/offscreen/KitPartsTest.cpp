// Kit parts the object screens share: the favourite star, the navigation bar's style per screen,
// the destructive button of action sheets and the sheet presenter every tab's stack gets; and the
// plain home screen.
#include <QPushButton>
#include <QTest>

#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/common/FavoriteStar.h"
#include "screens/common/ListViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/HomeViewController.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"
#include "ui/ActionSheetView.h"
#include "ui/NavigationBar.h"
#include "ui/TabBarController.h"

namespace {
// Tests shared interface parts with two minimal screens: one with nothing but a title, and one
// that also puts up the favourite star. Presented or pushed through the harness, they show what
// the navigation bar takes from the screen on top. A tap on the star goes to FavoritesManager and
// then out as notifications, which the test records. The action sheet and the tab stacks are built
// directly, without the harness, and checked for their callbacks and their presenters.
class EmptyScreen : public ListViewController {
public:
    explicit EmptyScreen(const QString& title) { setListTitle(title); }
};

// A snapshot's screen as far as the star goes: the star is put up each time it appears.
class StarredScreen : public EmptyScreen {
public:
    // The base class is initialised before the member, so the name is read while the pointer is
    // still valid; the move comes after.
    explicit StarredScreen(std::shared_ptr<Snapshot> snapshot)
        : EmptyScreen(snapshot->name())
        , m_snapshot(std::move(snapshot)) {}
    void viewWillAppear(bool animated) override {
        EmptyScreen::viewWillAppear(animated);
        // The last argument names the notification to post after favoritesChanged when the mark
        // flips.
        FavoriteStar::install(this, m_snapshot, NotificationNames::modelUpdated);
    }

private:
    std::shared_ptr<Snapshot> m_snapshot;
};

class KitPartsTest : public ScreenTest {};
} // namespace

TEST_F(KitPartsTest, FavoriteStarShowsAndFlipsTheMarkThenPostsWhatTheScreenAsks) {
    // Never added to the ApplicationModel. The mark can still be recorded by identifier, but the
    // model's list of favourite snapshots stays empty.
    auto evening = ModelFixtures::snapshot("<s i='snap-1' n='Evening' c='Lights'/>");
    QStringList posted;
    // Kept only to compare identity with the screen; it is never dereferenced.
    const void* modelUpdatedBy = nullptr;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::favoritesChanged, [&](const auto& note) { posted << note.name; });
    center.addObserver(this, NotificationNames::modelUpdated, [&](const auto& note) {
        posted << note.name;
        modelUpdatedBy = note.object;
    });

    auto* screen = harness.present(new StarredScreen(evening));
    // Copies the bar's right item on each call, so a check after a tap sees the new state. There
    // must be a button, as the item is dereferenced unchecked.
    auto star = [&] { return *harness.navigation()->navigationBar()->rightItem(); };
    EXPECT_EQ(star().imageName, QStringLiteral("star-small.png"));
    EXPECT_EQ(star().title, QStringLiteral("Favorite")) << "its name for assistive tools";
    EXPECT_TRUE(star().checkable);
    EXPECT_FALSE(star().checked);
    EXPECT_FALSE(star().showsTitle()) << "the image is drawn, not the title";

    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("snap-1")));
    EXPECT_EQ(star().imageName, QStringLiteral("star-small-yellow.png"));
    EXPECT_TRUE(star().checked);
    EXPECT_EQ(posted, (QStringList{NotificationNames::favoritesChanged, NotificationNames::modelUpdated}));
    // The sender is the screen, not the star or the snapshot.
    EXPECT_EQ(modelUpdatedBy, screen);
    EXPECT_EQ(ApplicationModel::sharedModel()->favoriteSnapshots().size(), 0) << "not in the store";

    // The second tap undoes the first, so a third is needed below to have a mark to persist.
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_FALSE(FavoritesManager::sharedManager()->isFavorite(QStringLiteral("snap-1")));
    EXPECT_EQ(star().imageName, QStringLiteral("star-small.png"));

    // The mark persists: a relaunch shows the star yellow.
    harness.tapRightButton();
    relaunchSettings();
    harness.present(new StarredScreen(evening));
    // A new screen over the same snapshot: its star can be lit only from the stored mark.
    EXPECT_TRUE(star().checked);
    // One call ends both observations, before the locals they write to go out of scope.
    center.removeObserver(this);
}

TEST_F(KitPartsTest, NavigationBarTakesTheStyleOfTheScreenOnTop) {
    harness.present(new EmptyScreen(QStringLiteral("Cameras")));
    NavigationBar* bar = harness.navigation()->navigationBar();
    EXPECT_EQ(bar->style(), NavigationBar::Style::Default);
    // Sampled near the corner, away from the middle of the bar where a title would be.
    const QColor standard = bar->grab().toImage().pixelColor(2, 2);

    auto* photo = new EmptyScreen(QStringLiteral("Photo"));
    // Set before the push, so the bar takes the style as the screen arrives; further down it is
    // set on a screen already on top.
    photo->setNavigationBarStyle(NavigationBar::Style::Black);
    harness.push(photo);
    EXPECT_EQ(bar->style(), NavigationBar::Style::Black);
    const QColor black = bar->grab().toImage().pixelColor(2, 2);
    // Lightness runs from 0 to 255. The gap between 110 and 150 keeps the two styles clearly apart
    // without fixing exact colours.
    EXPECT_LT(black.lightness(), 110);
    EXPECT_GT(standard.lightness(), 150);
    EXPECT_LT(qAbs(black.red() - black.blue()), 8) << "grey, not blue";

    harness.tapBack();
    // The style belongs to the screen and not the bar, so going back restores the one below.
    EXPECT_EQ(bar->style(), NavigationBar::Style::Default);

    // A screen on top that changes its style changes the bar at once.
    photo = harness.push(new EmptyScreen(QStringLiteral("Photo")));
    photo->setNavigationBarStyle(NavigationBar::Style::Black);
    EXPECT_EQ(bar->style(), NavigationBar::Style::Black);
}

TEST_F(KitPartsTest, HomeScreenIsTitledWithTheApplicationsNameWhenItShows) {
    auto* home = new HomeViewController;
    // The title is empty after construction and is filled in by the time the screen has been
    // presented.
    EXPECT_TRUE(home->title().isEmpty());
    harness.present(home);
    EXPECT_EQ(home->title(), QStringLiteral("Velmo Remote"));
    NavigationBar* bar = harness.navigation()->navigationBar();
    EXPECT_EQ(bar->title(), QStringLiteral("Velmo Remote"));

    // Back on top after another screen, it still reads so; it adds no button of its own.
    harness.push(new EmptyScreen(QStringLiteral("Cameras")));
    EXPECT_EQ(bar->title(), QStringLiteral("Cameras"));
    harness.tapBack();
    EXPECT_EQ(bar->title(), QStringLiteral("Velmo Remote"));
    EXPECT_FALSE(home->rightBarButtonItem().has_value());
}

TEST_F(KitPartsTest, ActionSheetTellsWhichButtonByTitleWithTheDestructiveOneFirst) {
    // Parent of both sheet views, which therefore need no delete here.
    QWidget window;
    window.resize(320, 480);
    window.show();
    QStringList chosen;
    ActionSheet sheet;
    sheet.title = QStringLiteral("Porch Camera");
    sheet.destructiveButtonTitle = QStringLiteral("Delete Photo");
    sheet.otherButtonTitles = QStringList{QStringLiteral("Take Photo")};
    sheet.cancelButtonTitle = QStringLiteral("Cancel");
    sheet.dismissed = [&](const QString& title) { chosen << title; };
    // The order is destructive, others, cancel, whatever order the fields were set in. The view
    // must show its buttons in the same order, so index 0 below is the destructive one.
    EXPECT_EQ(sheet.buttonTitles(),
              (QStringList{QStringLiteral("Delete Photo"), QStringLiteral("Take Photo"), QStringLiteral("Cancel")}));

    auto* view = new ActionSheetView(sheet, &window);
    const auto buttons = view->buttons();
    ASSERT_EQ(buttons.size(), 3);
    QStringList shown;
    for (QPushButton* button : buttons)
        shown << button->text();
    EXPECT_EQ(shown, sheet.buttonTitles());
    const QImage destructive = buttons.at(0)->grab().toImage();
    // Halfway across but only 6 pixels down, to hit the fill and not the label. Red must exceed
    // green by more than 60, which a grey or white button cannot do.
    const QColor fill = destructive.pixelColor(destructive.width() / 2, 6);
    EXPECT_GT(fill.red(), fill.green() + 60) << "the destructive button is red";

    buttons.at(0)->click();
    buttons.at(1)->click(); // the sheet has gone: a second touch reaches nothing
    // Two clicks, one entry: the sheet reports a choice once and then ignores its other buttons.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Delete Photo")});

    // The first view is used up, so cancelling needs a new one. It reports the cancel button's
    // title through the same callback as a press.
    auto* other = new ActionSheetView(sheet, &window);
    other->cancel();
    EXPECT_EQ(chosen.last(), QStringLiteral("Cancel"));
}

TEST_F(KitPartsTest, EveryTabsStackGetsTheWindowsSheetPresenter) {
    ApplicationWindow window;
    auto* tabs = new TabBarController;
    auto* first = new NavigationController(new EmptyScreen(QStringLiteral("First")));
    tabs->addTab(first);
    // Comes between the first and second tabs on purpose: stacks already there and stacks added
    // later must both get the presenter.
    window.setTabBarController(tabs);
    auto* second = new NavigationController(new EmptyScreen(QStringLiteral("Second")));
    tabs->addTab(second);
    auto* own = new NavigationController(new EmptyScreen(QStringLiteral("Own")));
    // Set before the stack joins the tabs, so adding it has something to overwrite and must not.
    own->setActionSheetPresenter(&recorded);
    tabs->addTab(own);

    EXPECT_EQ(first->actionSheetPresenter(), &window) << "added before the window took the tabs";
    EXPECT_EQ(second->actionSheetPresenter(), &window) << "added after";
    EXPECT_EQ(own->actionSheetPresenter(), &recorded) << "a stack's own presenter stays";
    // Asked for its presenter, the root screen answers with the one its stack was given.
    EXPECT_EQ(second->rootViewController()->actionSheetPresenter(), &window);
}

// Launch: the delegate's window, and a first launch without an account.
#include <QTest>

#include "app/Velmo_RemoteAppDelegate.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "screens/shell/StatusBarView.h"
#include "support/screens/ScreenTest.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace {
class LaunchTest : public ScreenTest {};
} // namespace

TEST_F(LaunchTest, WindowIsAPhoneWithTheConsoleInTheFirstTab) {
    // The delegate is driven directly, without a running application around it. The window and tab
    // bar it hands out are raw pointers reached through it, so it stays in scope for the whole
    // test.
    Velmo_RemoteAppDelegate delegate;
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions());
    ApplicationWindow* window = delegate.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(320, 480));
    TabBarController* tabs = delegate.tabBarController();
    ASSERT_NE(tabs, nullptr);
    // Checked with ASSERT because first() on an empty list is undefined, and a failed EXPECT would
    // carry on into it.
    ASSERT_FALSE(tabs->viewControllers().isEmpty());
    NavigationController* first = tabs->viewControllers().first();
    EXPECT_EQ(first->tabTitle(), QStringLiteral("Console"));
    // The cast gives null when the tab's root is some other screen, so this checks the type as
    // well as presence.
    EXPECT_NE(qobject_cast<ConsoleViewController*>(first->rootViewController()), nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(first->rootViewController()->isVisible());
    EXPECT_EQ(first->rootViewController()->title(), QStringLiteral("Velmo Remote"));

    // The window's top bar shows the network-activity indicator.
    NetworkActivityIndicator::shared()->setVisible(true);
    EXPECT_TRUE(window->statusBar()->activityShown());
}

TEST_F(LaunchTest, FirstLaunchAsksForCredentialsAndOpensTheAccountScreen) {
    Velmo_RemoteAppDelegate delegate; // installs the window's alerts in place of the recorder
    delegate.applicationDidFinishLaunchingWithOptions();
    ApplicationWindow* window = delegate.window();
    QList<AlertView*> shown;
    // The overlays are plain widgets of several possible kinds, so alerts are picked out by type
    // before they are counted.
    for (QWidget* overlay : window->overlays()) {
        if (auto* alert = qobject_cast<AlertView*>(overlay))
            shown.append(alert);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->title(), QStringLiteral("Credentials Required"));

    NavigationController* console = delegate.tabBarController()->viewControllers().first();
    EXPECT_EQ(console->viewControllers().size(), 1) << "the account screen comes half a second later";
    // Waiting runs the event loop, without which the delayed push could not happen. The 3000 ms
    // are an upper limit; the wait ends as soon as the account screen is on top.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<OnlineViewController*>(console->topViewController()) != nullptr; }, 3000));
    // The console's root stays below: one screen before the push, two after it.
    EXPECT_EQ(console->viewControllers().size(), 2);
    window->dismissOverlays();
    EXPECT_TRUE(window->overlays().isEmpty());
}

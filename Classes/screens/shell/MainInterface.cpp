/*
 * Builds the window and a navigation stack for each root screen, then hands the tab controller to
 * the window. The order of the addTab() calls matters: console() looks for the console at the root
 * of the first stack, and the screenshot tour picks tabs by index, from 0 for Console to 4 for
 * Favorites.
 */
#include "screens/shell/MainInterface.h"

#include "screens/browse/DevicesViewController.h"
#include "screens/browse/FavoritesViewController.h"
#include "screens/browse/SnapshotsViewController.h"
#include "screens/browse/TriggersViewController.h"
#include "screens/console/ConsoleViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

ApplicationWindow* MainInterface::load() {
    auto* window = new ApplicationWindow;
    auto* tabs = new TabBarController;
    tabs->setActionSheetPresenter(window);

    auto* console = new NavigationController(new ConsoleViewController);
    console->setTabTitle(QStringLiteral("Console"));
    console->setTabImageName(QStringLiteral("tab_console.png"));
    tabs->addTab(console);

    auto* devices = new NavigationController(new DevicesViewController);
    devices->setTabTitle(QStringLiteral("Devices"));
    devices->setTabImageName(QStringLiteral("tab_devices.png"));
    devices->setActionSheetPresenter(window);
    tabs->addTab(devices);

    auto* snapshots = new NavigationController(new SnapshotsViewController);
    snapshots->setTabTitle(QStringLiteral("Snapshots"));
    snapshots->setTabImageName(QStringLiteral("tab_snapshots.png"));
    tabs->addTab(snapshots);

    auto* triggers = new NavigationController(new TriggersViewController);
    triggers->setTabTitle(QStringLiteral("Triggers"));
    triggers->setTabImageName(QStringLiteral("tab_triggers.png"));
    tabs->addTab(triggers);

    auto* favorites = new NavigationController(new FavoritesViewController);
    favorites->setTabTitle(QStringLiteral("Favorites"));
    favorites->setTabImageName(QStringLiteral("tab_favorites.png"));
    tabs->addTab(favorites);

    // The tabs get the window as their parent here, so a caller that deletes the returned window,
    // which has no parent itself, frees both.
    window->setTabBarController(tabs);
    return window;
}

ConsoleViewController* MainInterface::console(ApplicationWindow* window) {
    // Null for a null window, one without a tab controller or one without tabs; the cast below
    // also gives null when the first root is another kind of screen.
    if (!window || !window->tabBarController() || window->tabBarController()->viewControllers().isEmpty())
        return nullptr;
    return qobject_cast<ConsoleViewController*>(
        window->tabBarController()->viewControllers().first()->rootViewController());
}

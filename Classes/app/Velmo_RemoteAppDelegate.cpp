/*
 * Builds the main window and connects it to the model, the connection, the tray and the desktop
 * notifier. The constructor loads the window and makes it the place for alerts.
 * applicationDidFinishLaunchingWithOptions() then starts the session and creates the tray icon and
 * the notifier, whose signals come back to showWindow(), showDevice() and showTrigger().
 */
#include "app/Velmo_RemoteAppDelegate.h"

#include <QApplication>

#include "app/WindowKeeper.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/Trigger.h"
#include "platform/AlertPresenter.h"
#include "screens/browse/TriggerViewController.h"
#include "screens/desktop/DesktopNotifier.h"
#include "screens/desktop/TrayIcon.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/shell/ApplicationWindow.h"
#include "screens/shell/MainInterface.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

// Members are initialised in the order the header declares them, so m_window must stay declared
// before the two that are made from it.
Velmo_RemoteAppDelegate::Velmo_RemoteAppDelegate()
    : m_window(MainInterface::load())
    , m_tabBarController(m_window->tabBarController())
    , m_windowKeeper(new WindowKeeper(m_window.get())) {
    // Alerts of every layer appear over the window.
    AlertPresenter::setCurrent(m_window.get());
}

// Runs before the members are destroyed, so the presenter is cleared while the window still
// exists.
Velmo_RemoteAppDelegate::~Velmo_RemoteAppDelegate() {
    AlertPresenter::setCurrent(nullptr);
}

void Velmo_RemoteAppDelegate::showWindow() {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// The window comes up even when the identifier is unknown or no tab is selected; only the push is
// skipped.
void Velmo_RemoteAppDelegate::showDevice(const QString& identifier) {
    showWindow();
    const auto device = ApplicationModel::sharedModel()->deviceForIdentifier(identifier);
    NavigationController* navigation = m_tabBarController ? m_tabBarController->selectedViewController() : nullptr;
    if (device && navigation)
        navigation->pushViewController(DeviceViewController::controllerForDevice(device), true);
}

void Velmo_RemoteAppDelegate::showTrigger(const QString& identifier) {
    showWindow();
    NavigationController* navigation = m_tabBarController ? m_tabBarController->selectedViewController() : nullptr;
    const TriggerList triggers = ApplicationModel::sharedModel()->allTriggers();
    for (const auto& trigger : triggers) {
        if (trigger->identifier() == identifier && navigation) {
            // Created only once a trigger has matched, and given that trigger before it is pushed.
            // The return stops at the first match.
            auto* screen = new TriggerViewController;
            screen->setTrigger(trigger);
            navigation->pushViewController(screen, true);
            return;
        }
    }
}

bool Velmo_RemoteAppDelegate::applicationDidFinishLaunchingWithOptions() {
    // Called for its effect alone: the shared model is there before the connection starts to
    // report.
    ApplicationModel::sharedModel();
    XMPPManager::sharedManager()->go();
    m_window->setTabBarController(m_tabBarController);
    // Done before showWindow() below, so the window opens in its old place instead of moving
    // there.
    m_windowKeeper->restoreGeometry();
    // Where the desktop has a tray, the application lives there as well; closing the window
    // then hides it (the setting permitting), and the tray's Quit ends the application.
    if (TrayIcon::isAvailable()) {
        m_trayIcon = std::make_unique<TrayIcon>();
        QObject::connect(m_trayIcon.get(), &TrayIcon::showRequested, [this] { showWindow(); });
        QObject::connect(m_trayIcon.get(), &TrayIcon::quitRequested, [this] { m_windowKeeper->quit(); });
        m_trayIcon->show();
        m_windowKeeper->setTrayPresent(true);
        // Belongs with the tray: without this, closing the last window could end the application
        // while its icon should remain. Without a tray the default stays, and closing the window
        // ends the application.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    m_notifier = std::make_unique<DesktopNotifier>(XMPPManager::sharedManager());
    QObject::connect(m_notifier.get(), &DesktopNotifier::showWindow, [this] { showWindow(); });
    QObject::connect(m_notifier.get(), &DesktopNotifier::showDevice,
                     [this](const QString& identifier) { showDevice(identifier); });
    QObject::connect(m_notifier.get(), &DesktopNotifier::showTrigger,
                     [this](const QString& identifier) { showTrigger(identifier); });
    showWindow();
    return true;
}

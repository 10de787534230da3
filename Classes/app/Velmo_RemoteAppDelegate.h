#pragma once

#include <memory>

#include <QString>

class ApplicationWindow;
class DesktopNotifier;
class TrayIcon;
class TabBarController;
class WindowKeeper;

// Launches the application: loads the window, creates the home model store and the connection
// manager, starts signing in and shows the window.
class Velmo_RemoteAppDelegate {
public:
    Velmo_RemoteAppDelegate();
    ~Velmo_RemoteAppDelegate();

    bool applicationDidFinishLaunchingWithOptions();

    ApplicationWindow* window() const { return m_window.get(); }
    TabBarController* tabBarController() const { return m_tabBarController; }
    WindowKeeper* windowKeeper() const { return m_windowKeeper; }
    TrayIcon* trayIcon() const { return m_trayIcon.get(); }
    DesktopNotifier* notifier() const { return m_notifier.get(); }

    // Brings the window up (from the tray, or hidden behind others).
    void showWindow();
    // The window on the screen of this device (or trigger), pushed on the selected tab.
    void showDevice(const QString& identifier);
    void showTrigger(const QString& identifier);

private:
    std::unique_ptr<ApplicationWindow> m_window;
    TabBarController* m_tabBarController = nullptr;
    WindowKeeper* m_windowKeeper = nullptr; // owned by the window
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

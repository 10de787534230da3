#pragma once

#include <memory>

class ApplicationWindow;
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

private:
    std::unique_ptr<ApplicationWindow> m_window;
    TabBarController* m_tabBarController = nullptr;
    WindowKeeper* m_windowKeeper = nullptr; // owned by the window
};

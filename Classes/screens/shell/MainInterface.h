#pragma once

class ApplicationWindow;
class ConsoleViewController;

// The application's window as it is loaded at launch: the phone-shaped window whose tab bar holds
// one navigation stack per root screen: Console, Devices, Snapshots, Triggers and Favorites.
class MainInterface {
public:
    static ApplicationWindow* load();
    // The console of a window made by load().
    static ConsoleViewController* console(ApplicationWindow* window);
};

#pragma once

class TableViewController;

// The look the console and the settings screens share: the "cloth.png" tile behind the whole
// navigation stack and the screen's table clear over it. Applied each time such a screen is about
// to appear (another screen of the stack may have changed the background meanwhile).
class SettingsLook {
public:
    static void apply(TableViewController* screen);
};

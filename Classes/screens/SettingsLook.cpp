/*
 * Puts the cloth picture behind the screen's table and stops the table from painting its own
 * background over it.
 */
#include "screens/SettingsLook.h"

#include "screens/NavigationController.h"
#include "screens/TableViewController.h"

void SettingsLook::apply(TableViewController* screen) {
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBackgroundImageName(QStringLiteral("cloth.png"));
    screen->setBackgroundTransparent(true);
}

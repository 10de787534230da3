/*
 * Gives a screen the shared background; outside a navigation stack only its table is made
 * transparent.
 */
#include "screens/common/SettingsLook.h"

#include "ui/NavigationController.h"
#include "ui/TableViewController.h"

void SettingsLook::apply(TableViewController* screen) {
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBackgroundImageName(QStringLiteral("cloth.png"));
    screen->setBackgroundTransparent(true);
}

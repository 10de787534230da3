/*
 * Sets its title before the base class handles the appearance.
 */
#include "screens/shell/HomeViewController.h"

void HomeViewController::viewWillAppear(bool animated) {
    setTitle(QStringLiteral("Velmo Remote"));
    ViewController::viewWillAppear(animated);
}

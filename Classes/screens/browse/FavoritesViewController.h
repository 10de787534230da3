#pragma once

#include "screens/browse/HomeObjectsViewController.h"

// The root of the Favorites tab: the devices, snapshots and triggers the user marked, read again
// each time the screen appears (a mark may have been taken off on a screen it opened).
class FavoritesViewController : public HomeObjectsViewController {
    Q_OBJECT
public:
    explicit FavoritesViewController(QObject* parent = nullptr);
};

/*
 * Hands the base class three callbacks that ask the shared model for the marked objects, so a
 * changed mark shows at the next reload.
 */
#include "screens/browse/FavoritesViewController.h"

#include "model/ApplicationModel.h"

FavoritesViewController::FavoritesViewController(QObject* parent)
    : HomeObjectsViewController([] { return ApplicationModel::sharedModel()->favoriteDevices(); },
                                [] { return ApplicationModel::sharedModel()->favoriteSnapshots(); },
                                [] { return ApplicationModel::sharedModel()->favoriteTriggers(); }, parent) {
    setListTitle(QStringLiteral("Favorites"));
    setReloadsOnAppearance(true);
}

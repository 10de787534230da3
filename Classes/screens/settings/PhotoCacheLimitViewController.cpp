/*
 * Lists the sizes PhotoCache offers and passes the chosen one back to it. PhotoCache supplies the
 * choices, their texts and the current limit, so the screen has no state of its own to keep in
 * step.
 */
#include "screens/settings/PhotoCacheLimitViewController.h"

#include "model/PhotoCache.h"
#include "screens/common/SettingsLook.h"
#include "ui/NavigationController.h"

namespace {
const QString limitScreenTitle = QStringLiteral("Camera Cache Size");
}

PhotoCacheLimitViewController::PhotoCacheLimitViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(limitScreenTitle);
}

int PhotoCacheLimitViewController::numberOfRowsInSection(int) const {
    return int(PhotoCache::limitChoicesMegabytes().size());
}

TableCell PhotoCacheLimitViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.reuseIdentifier = QStringLiteral("PhotoCacheLimitCell");
    const QList<int> choices = PhotoCache::limitChoicesMegabytes();
    // at() needs a valid index, so a row outside the choices gets a cell without text.
    if (indexPath.row < 0 || indexPath.row >= choices.size())
        return cell;
    const int megabytes = choices.at(indexPath.row);
    cell.text = PhotoCache::limitText(megabytes);
    // A current limit that is not among the choices leaves all rows unchecked.
    if (megabytes == PhotoCache::limitMegabytes())
        cell.accessory = TableCell::Accessory::Checkmark;
    return cell;
}

void PhotoCacheLimitViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // The list is fetched again here, so a row means the size that was drawn only as long as
    // PhotoCache returns the choices in the same order.
    const QList<int> choices = PhotoCache::limitChoicesMegabytes();
    if (indexPath.row < 0 || indexPath.row >= choices.size())
        return;
    PhotoCache::setLimitMegabytes(choices.at(indexPath.row));
    // Moves the check mark to the new size, which also keeps the table right when there is no
    // navigation controller and the screen stays open.
    reloadData();
    if (navigationController())
        navigationController()->popViewController(true);
}

void PhotoCacheLimitViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(limitScreenTitle);
    SettingsLook::apply(this);
    reloadData();
}

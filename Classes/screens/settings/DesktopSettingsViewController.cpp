/*
 * Shows a switch for the tray and a pair of rows for notifications, both backed by the standard
 * SettingsStore. The screen keeps no copy of either value: cells read the store while they are
 * built, so a change made by selection shows up through a reload. The switch reports through its
 * callback, the notification rows through didSelectRowAtIndexPath().
 */
#include "screens/settings/DesktopSettingsViewController.h"

#include <iterator>

#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/SettingsLook.h"

namespace {
// The rows of the notifications section: their text and the stored value.
struct Choice {
    const char* text;
    const char* value;
};
// The order here is the order of the rows, and a row's index is used directly to find the value to
// store.
constexpr Choice notificationChoices[] = {{"Off", "off"}, {"Favorites", "favorites"}};

// With nothing stored the answer is "favorites", so the second row is checked at first. A stored
// value that is neither "off" nor "favorites" leaves both rows unchecked.
QString storedNotifications() {
    return SettingsStore::standard()->stringForKey(SettingsKeys::notifications).value_or(QStringLiteral("favorites"));
}
} // namespace

DesktopSettingsViewController::DesktopSettingsViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Desktop Settings"));
}

int DesktopSettingsViewController::numberOfRowsInSection(int section) const {
    return section == traySection ? 1 : int(std::size(notificationChoices));
}

QString DesktopSettingsViewController::titleForHeaderInSection(int section) const {
    return section == notificationsSection ? QStringLiteral("Notifications") : QString();
}

TableCell DesktopSettingsViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    if (indexPath.section == traySection) {
        cell.text = QStringLiteral("Keep Running in Tray:");
        cell.selectionStyle = TableCell::SelectionStyle::None;
        TableCell::Switch toggle;
        toggle.on = SettingsStore::standard()->boolForKey(SettingsKeys::keepRunningInTray).value_or(true);
        // Cells are built in a const method, yet the switch has to call a non-const one, hence the
        // cast. The callback holds a bare pointer, so it must not run after the screen is gone.
        toggle.changed = [self = const_cast<DesktopSettingsViewController*>(this)](bool on) {
            self->keepRunningInTrayChanged(on);
        };
        cell.toggle = toggle;
        return cell;
    }
    // Row 5, for example, is clamped to 1 and reads "Favorites". The upper bound is the last index
    // of notificationChoices and has to follow its length.
    const Choice& choice = notificationChoices[qBound(0, indexPath.row, 1)];
    cell.text = QString::fromLatin1(choice.text);
    if (storedNotifications() == QLatin1String(choice.value))
        cell.accessory = TableCell::Accessory::Checkmark;
    return cell;
}

void DesktopSettingsViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // The row is checked before it indexes the array; a tap in the tray section stores nothing and
    // is merely deselected below.
    if (indexPath.section == notificationsSection && indexPath.row >= 0 &&
        indexPath.row < int(std::size(notificationChoices))) {
        SettingsStore::standard()->setStringForKey(QString::fromLatin1(notificationChoices[indexPath.row].value),
                                                   SettingsKeys::notifications);
        SettingsStore::standard()->synchronize();
        // The check mark is worked out from the stored value as a cell is built, so the rows are
        // rebuilt after the write to move it.
        reloadData();
    }
    deselectRowAtIndexPath(indexPath, true);
}

void DesktopSettingsViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Desktop Settings"));
    SettingsLook::apply(this);
    reloadData();
}

void DesktopSettingsViewController::keepRunningInTrayChanged(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::keepRunningInTray);
    SettingsStore::standard()->synchronize();
}

/*
 * Offers two switches whose positions are read from the standard SettingsStore as the cells are
 * built and written back by their callbacks. The screen holds no copy of the values, and each
 * change is synchronized at once instead of when the screen closes.
 */
#include "screens/settings/DisplaySettingsViewController.h"

#include "platform/AlertPresenter.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/SettingsLook.h"

DisplaySettingsViewController::DisplaySettingsViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Display Settings"));
}

int DisplaySettingsViewController::numberOfRowsInSection(int) const {
    return 2;
}

TableCell DisplaySettingsViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    // The callbacks below write settings through non-const methods, while this method is const.
    // They capture this bare pointer, so they may be called only while the screen exists.
    auto* self = const_cast<DisplaySettingsViewController*>(this);
    SettingsStore* settings = SettingsStore::standard();
    TableCell cell;
    cell.selectionStyle = TableCell::SelectionStyle::None;
    TableCell::Switch toggle;
    if (indexPath.row == 0) {
        cell.text = QStringLiteral("Show Controls:");
        // The default applies only while the key has no value: an unset switch is on here and off
        // for the mobile clients below, but a stored false stays false in both.
        toggle.on = settings->boolForKey(SettingsKeys::showControls).value_or(true);
        toggle.changed = [self](bool on) { self->showControlsChanged(on); };
    } else {
        cell.text = QStringLiteral("Show Mobile Clients:");
        toggle.on = settings->boolForKey(SettingsKeys::showMobileClients).value_or(false);
        toggle.changed = [self](bool on) { self->showMobileClientsChanged(on); };
    }
    cell.toggle = toggle;
    return cell;
}

void DisplaySettingsViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Display Settings"));
    SettingsLook::apply(this);
    // Rebuilds the cells so that the switches follow values changed while the screen was out of
    // view.
    reloadData();
}

void DisplaySettingsViewController::showControlsChanged(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::showControls);
    SettingsStore::standard()->synchronize();
}

void DisplaySettingsViewController::showMobileClientsChanged(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::showMobileClients);
    SettingsStore::standard()->synchronize();
    // Shown after the value has been stored and synchronized, so the restart it asks for comes
    // after the write. It appears whether the switch was turned on or off.
    AlertPresenter::current().showAlert(QStringLiteral("Restart Velmo Remote"),
                                        QStringLiteral("Please restart Velmo Remote for these changes to take effect."),
                                        QStringLiteral("Ok"));
}

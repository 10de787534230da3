/*
 * Combines a switch for reporting the location with two rows for the cameras' photos: one clears
 * them, the other opens the screen that limits their size. The switch acts through its callback
 * and the two rows through didSelectRowAtIndexPath(). Values are read as cells are built, so the
 * reload on each appearance brings them up to date.
 */
#include "screens/settings/PrivacySettingsViewController.h"

#include "model/ApplicationModel.h"
#include "model/Camera.h"
#include "model/LocationManager.h"
#include "model/PhotoCache.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/SettingsLook.h"
#include "screens/settings/PhotoCacheLimitViewController.h"
#include "ui/NavigationController.h"

PrivacySettingsViewController::PrivacySettingsViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Privacy Settings"));
}

int PrivacySettingsViewController::numberOfRowsInSection(int section) const {
    return section == 1 ? 2 : 1;
}

TableCell PrivacySettingsViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    if (indexPath.section == 0) {
        auto* self = const_cast<PrivacySettingsViewController*>(this);
        cell.text = QStringLiteral("Report Location:");
        cell.selectionStyle = TableCell::SelectionStyle::None;
        TableCell::Switch toggle;
        // The position comes from LocationManager, while a change is written to the SettingsStore
        // by reportLocationChanged().
        toggle.on = LocationManager::sharedManager()->reportsLocation();
        toggle.changed = [self](bool on) { self->reportLocationChanged(on); };
        cell.toggle = toggle;
    } else if (indexPath.row == 0) {
        cell.text = QStringLiteral("Clear Camera Caches");
        cell.textAlignment = Qt::AlignHCenter;
    } else {
        // Named by its text, the size read as its value.
        cell.style = TableCell::Style::Value1;
        cell.text = QStringLiteral("Camera Cache Size");
        // Read again on the reload in viewWillAppear(), so a limit chosen on the pushed screen
        // shows here after going back.
        cell.detail = PhotoCache::limitText(PhotoCache::limitMegabytes());
        cell.accessory = TableCell::Accessory::DisclosureIndicator;
    }
    return cell;
}

void PrivacySettingsViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Privacy Settings"));
    SettingsLook::apply(this);
    reloadData();
}

void PrivacySettingsViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // This row has to be tested before the section is: it lies in section 1 too, and without the
    // early return, opening the size screen would also clear the photos.
    if (indexPath == IndexPath{1, 1}) {
        deselectRowAtIndexPath(indexPath, true);
        if (navigationController())
            navigationController()->pushViewController(new PhotoCacheLimitViewController, true);
        return;
    }
    // With the size row handled above, what is left of section 1 is row 0, the clear button. It
    // clears at once, without asking first.
    if (indexPath.section == 1)
        clearCameraCaches();
    deselectRowAtIndexPath(indexPath, true);
}

// Stores the choice and nothing more; LocationManager is not called from here.
void PrivacySettingsViewController::reportLocationChanged(bool on) {
    SettingsStore::standard()->setBoolForKey(on, SettingsKeys::reportLocation);
    SettingsStore::standard()->synchronize();
}

void PrivacySettingsViewController::clearCameraCaches() {
    const auto devices = ApplicationModel::sharedModel()->allDevices();
    for (const auto& device : devices) {
        // The cast gives null for a device that is not a camera, so those are skipped. With a
        // lock, a camera and a thermostat in the model, clearPhotos() runs once.
        if (auto camera = std::dynamic_pointer_cast<Camera>(device))
            camera->clearPhotos();
    }
}

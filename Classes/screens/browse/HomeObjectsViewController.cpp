/*
 * Lays out the three-section table that derived screens fill by passing one callback per kind of
 * object. The callbacks are moved into the sections, and the row classes supply the cells and the
 * screens they open.
 */
#include "screens/browse/HomeObjectsViewController.h"

#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"
#include "screens/browse/SnapshotRow.h"
#include "screens/browse/TriggerRow.h"

HomeObjectsViewController::HomeObjectsViewController(std::function<DeviceList()> devices,
                                                     std::function<SnapshotList()> snapshots,
                                                     std::function<TriggerList()> triggers, QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    // The order of the three calls must match the Section enum: devices 0, snapshots 1, triggers
    // 2.
    addSection(listSection(QStringLiteral("Devices"), std::move(devices), &DeviceRow::cell, &DeviceRow::screen));
    addSection(
        listSection(QStringLiteral("Snapshots"), std::move(snapshots), &SnapshotRow::cell, &SnapshotRow::screen));
    addSection(listSection(QStringLiteral("Triggers"), std::move(triggers), &TriggerRow::cell, &TriggerRow::screen));
    reloadWhileVisibleOn(
        {NotificationNames::favoritesChanged, NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

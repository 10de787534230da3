/*
 * Fills a plain list from the shared model's devices, with DeviceRow supplying both the row and
 * the screen it opens, and reloads on model updates and view refreshes while visible.
 */
#include "screens/browse/AllDevicesViewController.h"

#include "model/ApplicationModel.h"
#include "platform/NotificationNames.h"
#include "screens/browse/DeviceRow.h"

AllDevicesViewController::AllDevicesViewController(QObject* parent)
    : ListViewController(TableStyle::Plain, parent) {
    setListTitle(QStringLiteral("All Devices"));
    addSection(listSection(
        {}, [] { return ApplicationModel::sharedModel()->allDevices(); }, &DeviceRow::cell, &DeviceRow::screen));
    reloadWhileVisibleOn({NotificationNames::modelUpdated, NotificationNames::viewRefresh});
}

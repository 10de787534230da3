/*
 * Builds the device row that the browse lists share, picks the screen behind it and words a device
 * count.
 */
#include "screens/browse/DeviceRow.h"

#include "screens/common/ListViewController.h"
#include "screens/devices/DeviceViewController.h"

TableCell DeviceRow::cell(const std::shared_ptr<Device>& device) {
    TableCell cell;
    cell.style = TableCell::Style::Subtitle;
    cell.accessory = TableCell::Accessory::DisclosureIndicator;
    // A null device still yields a row with its style and arrow, but no text or image.
    if (!device)
        return cell;
    cell.text = device->name();
    cell.detail = device->description();
    cell.image = device->statusImage();
    return cell;
}

ViewController* DeviceRow::screen(const std::shared_ptr<Device>& device) {
    // The chooser hands the device to every screen that shows one.
    return DeviceViewController::controllerForDevice(device);
}

QString DeviceRow::countPhrase(const DeviceList& devices) {
    // The name is fetched only for a list of exactly one, since first() must not be called on an
    // empty list.
    return ListViewController::countPhrase(devices.size(), devices.size() == 1 ? devices.first()->name() : QString(),
                                           QStringLiteral("device"));
}

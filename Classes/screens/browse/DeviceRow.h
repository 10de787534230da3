#pragma once

#include <memory>

#include <QString>

#include "model/Device.h"
#include "ui/TableCell.h"

class ViewController;

// The row every list of devices shows (name, description, status disc), the screen it opens, and
// the phrase that counts a list of devices.
class DeviceRow {
public:
    static TableCell cell(const std::shared_ptr<Device>& device);
    // The device's own screen, with the device handed over (nullptr for no device).
    static ViewController* screen(const std::shared_ptr<Device>& device);
    // "1 device: Porch", or "%d devices".
    static QString countPhrase(const DeviceList& devices);
};

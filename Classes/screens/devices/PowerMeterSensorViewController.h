#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of a power meter (the chooser leaves meters on the generic screen): the device screen as it is,
// with no controls.
class PowerMeterSensorViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;
};

#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of a motion sensor: the device screen as it is, with no controls.
class MotionSensorViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;
};

#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of a controller (the interface between the site and a home-automation network): the device
// screen as it is, with no controls.
class ControllerViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;
};

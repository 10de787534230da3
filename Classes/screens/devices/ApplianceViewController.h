#pragma once

#include "screens/devices/DeviceViewController.h"

class SliderControl;

// The screen of an appliance: its panel's slider switches it on or off.
class ApplianceViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;

    // The slider was released: snap it to off (below 128) or on, store the level and send the
    // command.
    virtual void update(SliderControl* sender);

protected:
    DeviceControllerView* makeControls() override;
};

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
    // The distance between the levels the device takes, which the slider's keys step by: off and
    // on only.
    virtual int levelStep() const { return 255; }

protected:
    DeviceControllerView* makeControls() override;
};

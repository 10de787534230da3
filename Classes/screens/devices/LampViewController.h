#pragma once

#include "screens/devices/ApplianceViewController.h"

// The screen of a lamp: its panel's slider dims it in steps of 32.
class LampViewController : public ApplianceViewController {
    Q_OBJECT
public:
    using ApplianceViewController::ApplianceViewController;

    // The level a released slider value stands for: the nearest step of 32 (255 at the top), or
    // off/full for a lamp that only switches.
    static int levelForSliderValue(double value, bool unidirectional);

    // The slider was released: snap it to its level, store it and send the level to the site.
    void update(SliderControl* sender) override;
    // Steps of 32, or off and full for a lamp that only switches (255 is reached from 224).
    int levelStep() const override;

protected:
    DeviceControllerView* makeControls() override;
};

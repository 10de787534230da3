#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of a chime: its panel's button rings it.
class ChimeViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;

    void ring();

protected:
    DeviceControllerView* makeControls() override;
};

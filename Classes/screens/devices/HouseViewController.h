#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of an X10 house code: switches all lights or all units of the code at once.
class HouseViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;

    void lightsOn();
    void lightsOff();
    void allOff();

protected:
    DeviceControllerView* makeControls() override;
};

#pragma once

#include "screens/devices/DeviceViewController.h"

// The screen of a thermostat: its panel's buttons open the screens that set the heat and cool
// points, the mode and the fan.
class ThermostatViewController : public DeviceViewController {
    Q_OBJECT
public:
    using DeviceViewController::DeviceViewController;

    void promptForHeatPoint();
    void promptForCoolPoint();
    void promptForMode();
    void toggleFan();

    // The panel gets its thermostat before it first shows (it builds its buttons only for one).
    void viewWillAppear(bool animated) override;

protected:
    DeviceControllerView* makeControls() override;
};

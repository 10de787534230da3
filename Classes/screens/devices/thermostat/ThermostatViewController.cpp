/*
 * Creates the thermostat's control panel, hands it the device at each appearance and opens the
 * setting screens through one template. The four methods that open a screen differ only in the
 * type they name, and that type needs a default constructor and setThermostat().
 */
#include "screens/devices/thermostat/ThermostatViewController.h"

#include "model/Thermostat.h"
#include "screens/devices/thermostat/ThermostatControllerView.h"
#include "screens/devices/thermostat/ThermostatCoolPointViewController.h"
#include "screens/devices/thermostat/ThermostatFanModeViewController.h"
#include "screens/devices/thermostat/ThermostatHeatPointViewController.h"
#include "screens/devices/thermostat/ThermostatModeViewController.h"
#include "ui/NavigationController.h"

namespace {
// Opens nothing when the device is missing or is no Thermostat, or when there is no navigation
// controller. The screen gets its thermostat before the push, so it has one by the time it
// appears.
template <typename Screen> void pushSetting(ThermostatViewController* from) {
    auto thermostat = std::dynamic_pointer_cast<Thermostat>(from->device());
    if (!thermostat || !from->navigationController())
        return;
    auto* screen = new Screen;
    screen->setThermostat(thermostat);
    from->navigationController()->pushViewController(screen, true);
}
} // namespace

DeviceControllerView* ThermostatViewController::makeControls() {
    return new ThermostatControllerView;
}

void ThermostatViewController::viewWillAppear(bool animated) {
    if (DeviceControllerView* panel = controls())
        panel->setDevice(device());
    DeviceViewController::viewWillAppear(animated);
}

void ThermostatViewController::promptForHeatPoint() {
    pushSetting<ThermostatHeatPointViewController>(this);
}

void ThermostatViewController::promptForCoolPoint() {
    pushSetting<ThermostatCoolPointViewController>(this);
}

void ThermostatViewController::promptForMode() {
    pushSetting<ThermostatModeViewController>(this);
}

// Changes nothing on the fan itself: the choice is made on the screen this opens.
void ThermostatViewController::toggleFan() {
    pushSetting<ThermostatFanModeViewController>(this);
}

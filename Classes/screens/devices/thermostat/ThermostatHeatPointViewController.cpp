/*
 * Reads and sets a thermostat's heat point, the counterpart of the same two methods on the cool
 * point screen.
 */
#include "screens/devices/thermostat/ThermostatHeatPointViewController.h"

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Thermostat.h"

QVariant ThermostatHeatPointViewController::point(const Thermostat& thermostat) const {
    return thermostat.heatPoint();
}

// Stores the degrees under the heat point's own key first, then sends the site the matching
// command for this thermostat's identifier.
void ThermostatHeatPointViewController::sendPoint(const std::shared_ptr<Thermostat>& thermostat, int degrees) {
    thermostat->setObjectForKey(degrees, QStringLiteral("thermostat_heat_point"));
    ApplicationModel::siteCommands().sendCommandForDevice(
        ScriptCommand::setHeatPointForThermostat(degrees, thermostat->identifier()), thermostat);
}

/*
 * Ties the entry of a temperature to the thermostat's heat point, both for reading the value and
 * for sending a new one.
 */
#include "screens/ThermostatHeatPointViewController.h"

#include "link/ScriptCommand.h"
#include "link/XMPPManager.h"
#include "model/Thermostat.h"

QVariant ThermostatHeatPointViewController::point(const Thermostat& thermostat) const {
    return thermostat.heatPoint();
}

void ThermostatHeatPointViewController::sendPoint(const std::shared_ptr<Thermostat>& thermostat,
                                                  int degrees) {
    // The model takes the new value before the command is sent, without waiting for an answer.
    thermostat->setObjectForKey(degrees, QStringLiteral("thermostat_heat_point"));
    XMPPManager::sharedManager()->sendCommandForDevice(
        ScriptCommand::setHeatPointForThermostat(degrees, thermostat->identifier()), thermostat);
}

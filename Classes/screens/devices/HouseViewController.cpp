/*
 * Supplies the house panel and turns its three button actions into script commands, which the base
 * class sends for the device's identifier.
 */
#include "screens/devices/HouseViewController.h"

#include "model/ScriptCommand.h"
#include "screens/devices/HouseControllerView.h"

DeviceControllerView* HouseViewController::makeControls() {
    return new HouseControllerView;
}

void HouseViewController::lightsOn() {
    sendCommand(&ScriptCommand::lightsOnForHouse);
}

void HouseViewController::lightsOff() {
    sendCommand(&ScriptCommand::lightsOffForHouse);
}

void HouseViewController::allOff() {
    sendCommand(&ScriptCommand::allOffForHouse);
}

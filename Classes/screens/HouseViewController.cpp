/*
 * Turns three house-wide actions, lights on, lights off and everything off, into script commands
 * sent through the shared XMPPManager. Each builds its command from the current device's
 * identifier and passes the device along; with no device set, nothing is sent. The control panel
 * is a HouseControllerView, created anew by makeControls.
 */
#include "screens/HouseViewController.h"

#include "link/ScriptCommand.h"
#include "link/XMPPManager.h"
#include "model/Device.h"
#include "screens/HouseControllerView.h"

DeviceControllerView* HouseViewController::makeControls() {
    return new HouseControllerView;
}

void HouseViewController::lightsOn() {
    if (device())
        XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::lightsOnForHouse(device()->identifier()),
                                                           device());
}

void HouseViewController::lightsOff() {
    if (device())
        XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::lightsOffForHouse(device()->identifier()),
                                                           device());
}

void HouseViewController::allOff() {
    if (device())
        XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::allOffForHouse(device()->identifier()),
                                                           device());
}

/*
 * Supplies the chime's panel and sends the ring command, storing nothing in the model.
 */
#include "screens/devices/ChimeViewController.h"

#include "model/ScriptCommand.h"
#include "screens/devices/ChimeControllerView.h"

DeviceControllerView* ChimeViewController::makeControls() {
    return new ChimeControllerView;
}

void ChimeViewController::ring() {
    sendCommand(&ScriptCommand::ringDevice);
}

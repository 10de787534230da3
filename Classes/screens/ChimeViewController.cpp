/*
 * Supplies the chime screen's controls and turns their ring request into a ringDevice command.
 */
#include "screens/ChimeViewController.h"

#include "model/ScriptCommand.h"
#include "screens/ChimeControllerView.h"

DeviceControllerView* ChimeViewController::makeControls() {
    return new ChimeControllerView;
}

void ChimeViewController::ring() {
    sendCommand(&ScriptCommand::ringDevice);
}

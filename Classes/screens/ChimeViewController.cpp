#include "screens/ChimeViewController.h"

#include "link/ScriptCommand.h"
#include "screens/ChimeControllerView.h"

DeviceControllerView* ChimeViewController::makeControls() {
    return new ChimeControllerView;
}

void ChimeViewController::ring() {
    sendCommand(&ScriptCommand::ringDevice);
}

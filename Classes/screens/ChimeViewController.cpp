#include "screens/ChimeViewController.h"

#include "link/ScriptCommand.h"
#include "link/XMPPManager.h"
#include "model/Device.h"
#include "screens/ChimeControllerView.h"

DeviceControllerView* ChimeViewController::makeControls() {
    return new ChimeControllerView;
}

void ChimeViewController::ring() {
    if (device())
        XMPPManager::sharedManager()->sendCommandForDevice(ScriptCommand::ringDevice(device()->identifier()),
                                                           device());
}

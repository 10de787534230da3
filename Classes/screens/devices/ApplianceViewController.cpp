/*
 * Supplies the appliance's panel and turns its slider into an on/off switch, storing the level in
 * the model before the command is sent.
 */
#include "screens/devices/ApplianceViewController.h"

#include "model/Appliance.h"
#include "model/ScriptCommand.h"
#include "screens/devices/ApplianceControllerView.h"
#include "ui/SliderControl.h"

DeviceControllerView* ApplianceViewController::makeControls() {
    return new ApplianceControllerView;
}

void ApplianceViewController::update(SliderControl* sender) {
    auto appliance = std::dynamic_pointer_cast<Appliance>(device());
    if (!sender || !appliance)
        return;
    // Only the two ends are accepted: 127 becomes 0 and 128 becomes 255.
    const int level = sender->value() < 128 ? 0 : 255;
    sender->setValue(level, true);
    appliance->setLevel(level);
    sendCommand(level == 0 ? &ScriptCommand::deactivateDevice : &ScriptCommand::activateDevice);
}

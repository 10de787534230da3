/*
 * Turns the position of a released slider into a lamp level by snapping, storing and sending it,
 * while the panel and the remaining behaviour come from the appliance screen.
 */
#include "screens/devices/LampViewController.h"

#include "model/ApplicationModel.h"
#include "model/Lamp.h"
#include "model/ScriptCommand.h"
#include "screens/devices/LampControllerView.h"
#include "ui/SliderControl.h"

DeviceControllerView* LampViewController::makeControls() {
    return new LampControllerView;
}

int LampViewController::levelForSliderValue(double value, bool unidirectional) {
    if (unidirectional)
        return value < 128 ? 0 : 255;
    const int n = int(value);
    // The remainder decides the rounding: 47 leaves 15 and drops to 32, 48 leaves 16 and rises to
    // 64. From 240 up the result is 256, which the bound brings back to 255.
    const int r = n % 32;
    const int level = r <= 15 ? n - r : n - r + 32;
    return qBound(0, level, 255);
}

int LampViewController::levelStep() const {
    auto lamp = std::dynamic_pointer_cast<Appliance>(device());
    return lamp && lamp->unidirectional() ? 255 : 32;
}

void LampViewController::update(SliderControl* sender) {
    auto lamp = std::dynamic_pointer_cast<Appliance>(device());
    if (!sender || !lamp)
        return;
    const int level = levelForSliderValue(sender->value(), lamp->unidirectional());
    sender->setValue(level, true);
    lamp->setLevel(level);
    ApplicationModel::siteCommands().sendCommandForDevice(
        ScriptCommand::setLevelForDevice(level / 255.0, lamp->identifier()), lamp);
}

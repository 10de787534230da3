/*
 * Stacks three buttons up from the bottom of the panel's body, each tied to an action of
 * HouseViewController.
 */
#include "screens/devices/HouseControllerView.h"

#include "model/House.h"
#include "screens/devices/HouseViewController.h"

void HouseControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<House>(device()))
        return;
    const QRectF area = mutableArea();
    // Each step of 47 is a button 37 high and a gap of 10; the lowest ends 20 above the body's
    // bottom.
    const qreal a = area.y() + area.height();
    addButton(QStringLiteral("All Units Off"), {20, a - 57, 280, 37}, &HouseViewController::allOff);
    addButton(QStringLiteral("All Lights On"), {20, a - 104, 280, 37}, &HouseViewController::lightsOn);
    addButton(QStringLiteral("All Lights Off"), {20, a - 151, 280, 37}, &HouseViewController::lightsOff);
}

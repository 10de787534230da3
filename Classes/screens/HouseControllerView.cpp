/*
 * Builds three whole-house buttons for a House device, each forwarding its click to a method of
 * the owning screen. Other devices get no controls.
 */
#include "screens/HouseControllerView.h"

#include "model/House.h"
#include "screens/HouseViewController.h"
#include "screens/RoundedButton.h"

void HouseControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<House>(device()))
        return;
    const QRectF area = mutableArea();
    const qreal a = area.y() + area.height();
    auto button = [this](const QString& title, const QRectF& frame, void (HouseViewController::*action)()) {
        auto* made = new RoundedButton(title, this);
        made->setGeometry(frame.toRect());
        made->show();
        connect(made, &QPushButton::clicked, this, [this, action] {
            // The screen is looked up at click time; if it is not a HouseViewController, the click
            // does nothing.
            if (auto* screen = qobject_cast<HouseViewController*>(parentController()))
                (screen->*action)();
        });
    };
    // Stacked upwards from the bottom in steps of 47: a height of 37 plus a gap of 10.
    button(QStringLiteral("All Units Off"), {20, a - 57, 280, 37}, &HouseViewController::allOff);
    button(QStringLiteral("All Lights On"), {20, a - 104, 280, 37}, &HouseViewController::lightsOn);
    button(QStringLiteral("All Lights Off"), {20, a - 151, 280, 37}, &HouseViewController::lightsOff);
}

/*
 * Adds a ring button for a Chime device and passes its clicks to the owning screen; other devices
 * get no controls.
 */
#include "screens/ChimeControllerView.h"

#include "model/Chime.h"
#include "screens/ChimeViewController.h"
#include "screens/RoundedButton.h"

void ChimeControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<Chime>(device()))
        return;
    const QRectF area = mutableArea();
    const qreal a = area.y() + area.height();
    auto* ring = new RoundedButton(QStringLiteral("Ring Chime"), this);
    // The button ends 20 above the area's bottom: 57 - 37 = 20.
    ring->setGeometry(QRectF(20, a - 57, 280, 37).toRect());
    ring->show();
    connect(ring, &QPushButton::clicked, this, [this] {
        if (auto* screen = qobject_cast<ChimeViewController*>(parentController()))
            screen->ring();
    });
}

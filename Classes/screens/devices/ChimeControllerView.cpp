/*
 * Builds a single button wired to ChimeViewController::ring, or no button if the device is not a
 * Chime.
 */
#include "screens/devices/ChimeControllerView.h"

#include "model/Chime.h"
#include "screens/devices/ChimeViewController.h"

void ChimeControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<Chime>(device()))
        return;
    const QRectF area = mutableArea();
    const qreal a = area.y() + area.height();
    addButton(QStringLiteral("Ring Chime"), {20, a - 57, 280, 37}, &ChimeViewController::ring);
}

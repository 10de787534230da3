/*
 * Holds the device weakly for the area under the panel and schedules a repaint when it is set; the
 * base paints plain black.
 */
#include "screens/devices/DeviceWidgetView.h"

#include <QPainter>

DeviceWidgetView::DeviceWidgetView(QWidget* parent)
    : QWidget(parent) {}

void DeviceWidgetView::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
    update();
}

void DeviceWidgetView::refresh() {
    update();
}

void DeviceWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

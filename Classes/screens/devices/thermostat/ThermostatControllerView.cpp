/*
 * Builds a thermostat's four buttons and keeps their titles in step with its readings.
 * buildControls() places them untitled and ties each to a method of ThermostatViewController;
 * setNeedsDisplay() writes the titles at every redraw.
 */
#include "screens/devices/thermostat/ThermostatControllerView.h"

#include "model/Thermostat.h"
#include "screens/devices/thermostat/ThermostatViewController.h"

namespace {
QString pointTitle(const QString& name, const QVariant& point) {
    if (!point.isValid())
        return name + QStringLiteral(": Unknown");
    return QStringLiteral("%1: %2°").arg(name, point.toString());
}
} // namespace

void ThermostatControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<Thermostat>(device()))
        return;
    const QRectF area = mutableArea();
    // Rows are measured up from the bottom edge of the area. They are 47 apart and 37 high,
    // leaving gaps of 10: with the edge at 181, the heat button is at 124, the cool button at 77,
    // and mode and fan share the row at 30.
    const qreal a = area.y() + area.height();
    // Titles come with the first redraw.
    m_heatButton = addButton({}, {20, a - 57, 280, 37}, &ThermostatViewController::promptForHeatPoint);
    m_coolButton = addButton({}, {20, a - 104, 280, 37}, &ThermostatViewController::promptForCoolPoint);
    m_modeButton = addButton({}, {20, a - 151, 136, 37}, &ThermostatViewController::promptForMode);
    m_fanButton = addButton({}, {166, a - 151, 136, 37}, &ThermostatViewController::toggleFan);
}

void ThermostatControllerView::setNeedsDisplay() {
    auto thermostat = std::dynamic_pointer_cast<Thermostat>(device());
    // The buttons are missing until buildControls() has run for a thermostat. It creates all four
    // together, so checking one covers the rest.
    if (thermostat && m_heatButton) {
        m_heatButton->setText(pointTitle(QStringLiteral("Heat Point"), thermostat->heatPoint()));
        m_coolButton->setText(pointTitle(QStringLiteral("Cool Point"), thermostat->coolPoint()));
        m_modeButton->setText(QStringLiteral("Mode: %1").arg(thermostat->mode()));
        m_fanButton->setText(thermostat->fanActive() ? QStringLiteral("Fan: On") : QStringLiteral("Fan: Off"));
    }
    DeviceControllerView::setNeedsDisplay();
}

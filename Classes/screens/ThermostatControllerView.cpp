/*
 * Adds four buttons to the device panel of a thermostat and keeps their texts in step with its
 * state. A click is passed on to the parent ThermostatViewController, which handles the points,
 * the mode and the fan. For another kind of device no buttons are made and the texts are skipped.
 */
#include "screens/ThermostatControllerView.h"

#include "model/Thermostat.h"
#include "screens/RoundedButton.h"
#include "screens/ThermostatViewController.h"

namespace {
QString pointTitle(const QString& name, const QVariant& point) {
    // An invalid value means the point is not known, which is not the same as zero: that reads
    // "Heat Point: 0°".
    if (!point.isValid())
        return name + QStringLiteral(": Unknown");
    return QStringLiteral("%1: %2°").arg(name, point.toString());
}
} // namespace

void ThermostatControllerView::buildControls() {
    if (!std::dynamic_pointer_cast<Thermostat>(device()))
        return;
    const QRectF area = mutableArea();
    // The buttons are placed upwards from the bottom edge of the area, in rows 47 apart; at a
    // height of 37 that leaves gaps of 10.
    const qreal a = area.y() + area.height();
    auto button = [this](const QRectF& frame, void (ThermostatViewController::*action)()) {
        auto* made = new RoundedButton(QString(), this);
        made->setGeometry(frame.toRect());
        made->show();
        connect(made, &QPushButton::clicked, this, [this, action] {
            // The parent is looked up at each click, and a parent of another type makes the click
            // do nothing.
            if (auto* screen = qobject_cast<ThermostatViewController*>(parentController()))
                (screen->*action)();
        });
        return made;
    };
    m_heatButton = button({20, a - 57, 280, 37}, &ThermostatViewController::promptForHeatPoint);
    m_coolButton = button({20, a - 104, 280, 37}, &ThermostatViewController::promptForCoolPoint);
    m_modeButton = button({20, a - 151, 136, 37}, &ThermostatViewController::promptForMode);
    m_fanButton = button({166, a - 151, 136, 37}, &ThermostatViewController::toggleFan);
}

void ThermostatControllerView::setNeedsDisplay() {
    auto thermostat = std::dynamic_pointer_cast<Thermostat>(device());
    // Testing one button is enough, because buildControls makes all four or none.
    if (thermostat && m_heatButton) {
        m_heatButton->setText(pointTitle(QStringLiteral("Heat Point"), thermostat->heatPoint()));
        m_coolButton->setText(pointTitle(QStringLiteral("Cool Point"), thermostat->coolPoint()));
        m_modeButton->setText(QStringLiteral("Mode: %1").arg(thermostat->mode()));
        m_fanButton->setText(thermostat->fanActive() ? QStringLiteral("Fan: On") : QStringLiteral("Fan: Off"));
    }
    DeviceControllerView::setNeedsDisplay();
}

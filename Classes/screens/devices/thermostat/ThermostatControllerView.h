#pragma once

#include <QPointer>

#include "screens/devices/DeviceControllerView.h"

// The panel of a thermostat: buttons showing the heat and cool points, the mode and the fan, each
// opening the screen that sets it.
class ThermostatControllerView : public DeviceControllerView {
    Q_OBJECT
public:
    using DeviceControllerView::DeviceControllerView;

    RoundedButton* heatButton() const { return m_heatButton; }
    RoundedButton* coolButton() const { return m_coolButton; }
    RoundedButton* modeButton() const { return m_modeButton; }
    RoundedButton* fanButton() const { return m_fanButton; }

    QSizeF fullSize() const override { return {qreal(width()), 181}; }
    // Shows the thermostat's readings on the buttons, then redraws.
    void setNeedsDisplay() override;

protected:
    void buildControls() override;

private:
    QPointer<RoundedButton> m_heatButton;
    QPointer<RoundedButton> m_coolButton;
    QPointer<RoundedButton> m_modeButton;
    QPointer<RoundedButton> m_fanButton;
};

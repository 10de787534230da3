#pragma once

#include "screens/devices/thermostat/ThermostatModeViewController.h"

// Switches a thermostat's fan: the rows "On" and "Off", the current state checked. Choosing a row
// stores the state, sends it to the site and goes back.
class ThermostatFanModeViewController : public ThermostatModeViewController {
    Q_OBJECT
public:
    explicit ThermostatFanModeViewController(QObject* parent = nullptr);

protected:
    QString currentOption() const override;
    void choose(const QString& option) override;
    QString screenTitle() const override { return QStringLiteral("Fan State"); }
};

#pragma once

#include "screens/devices/thermostat/ThermostatCoolPointViewController.h"

// Sets a thermostat's heat point, as the cool point screen does the cool point.
class ThermostatHeatPointViewController : public ThermostatCoolPointViewController {
    Q_OBJECT
public:
    using ThermostatCoolPointViewController::ThermostatCoolPointViewController;

protected:
    QString screenTitle() const override { return QStringLiteral("Set Heat Point"); }
    QString invalidTitle() const override { return QStringLiteral("Invalid Heat Point"); }
    QVariant point(const Thermostat& thermostat) const override;
    void sendPoint(const std::shared_ptr<Thermostat>& thermostat, int degrees) override;
};

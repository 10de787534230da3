/*
 * Offers the fan's two states as options of the mode screen. The constructor fills m_options,
 * currentOption() names the state the thermostat holds, and choose() stores and sends the new one.
 * The strings "On" and "Off" link the three, so they must stay identical.
 */
#include "screens/devices/thermostat/ThermostatFanModeViewController.h"

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Thermostat.h"
#include "ui/NavigationController.h"

ThermostatFanModeViewController::ThermostatFanModeViewController(QObject* parent)
    : ThermostatModeViewController(parent) {
    m_options = QStringList{QStringLiteral("On"), QStringLiteral("Off")};
}

QString ThermostatFanModeViewController::currentOption() const {
    const auto shown = thermostat();
    // With the thermostat gone the result is empty and matches neither option.
    if (!shown)
        return {};
    return shown->fanActive() ? QStringLiteral("On") : QStringLiteral("Off");
}

void ThermostatFanModeViewController::choose(const QString& option) {
    const auto chosen = thermostat();
    // Without a thermostat nothing is sent and the screen stays open.
    if (!chosen)
        return;
    // Any option other than "On" counts as off. The state is stored as 1 or 0 before the matching
    // command goes out.
    const bool on = option == QLatin1String("On");
    chosen->setObjectForKey(on ? 1 : 0, QStringLiteral("thermostat_fan_active"));
    const QString command = on ? ScriptCommand::activateFanForThermostat(chosen->identifier())
                               : ScriptCommand::deactivateFanForThermostat(chosen->identifier());
    ApplicationModel::siteCommands().sendCommandForDevice(command, chosen);
    if (navigationController())
        navigationController()->popViewController(true);
}

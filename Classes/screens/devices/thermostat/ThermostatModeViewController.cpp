/*
 * Fills a grouped table from m_options, checks the row whose text equals currentOption() and hands
 * the text of a chosen row to choose(). The thermostat is locked anew at each use, so a screen
 * that outlives it shows no check and ignores a choice. An option's text is at once the row's
 * label, the value stored and the value sent, so rewording a label changes the command too.
 */
#include "screens/devices/thermostat/ThermostatModeViewController.h"

#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "model/Thermostat.h"
#include "ui/NavigationController.h"

ThermostatModeViewController::ThermostatModeViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent)
    , m_options{QStringLiteral("Off"), QStringLiteral("Auto"), QStringLiteral("Heat"), QStringLiteral("Cool")} {}

int ThermostatModeViewController::numberOfRowsInSection(int) const {
    return int(m_options.size());
}

TableCell ThermostatModeViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    cell.reuseIdentifier = QStringLiteral("ThermostatModeCell");
    cell.text = m_options.value(indexPath.row);
    // A row outside the list has an empty text and so does currentOption() without a thermostat;
    // the two would match, so empty texts are ruled out first.
    if (!cell.text.isEmpty() && cell.text == currentOption())
        cell.accessory = TableCell::Accessory::Checkmark;
    return cell;
}

QString ThermostatModeViewController::currentOption() const {
    const auto shown = thermostat();
    return shown ? shown->mode() : QString();
}

void ThermostatModeViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= m_options.size())
        return;
    choose(m_options.at(indexPath.row));
}

void ThermostatModeViewController::choose(const QString& option) {
    const auto chosen = thermostat();
    if (!chosen)
        return;
    chosen->setObjectForKey(option, QStringLiteral("thermostat_mode"));
    // The pop comes before the send; `chosen` shares ownership, so the thermostat stays alive
    // until the command has been handed over.
    if (navigationController())
        navigationController()->popViewController(true);
    ApplicationModel::siteCommands().sendCommandForDevice(
        ScriptCommand::setModeForThermostat(option, chosen->identifier()), chosen);
}

void ThermostatModeViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    setTitle(screenTitle());
    if (navigationController())
        navigationController()->setBackgroundImageName(QStringLiteral("cloth.png"));
    setBackgroundTransparent(true);
}

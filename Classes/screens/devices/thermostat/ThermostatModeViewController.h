#pragma once

#include <memory>

#include <QStringList>

#include "ui/TableViewController.h"

class Thermostat;

// Chooses a thermostat's mode: one row per mode, the current one checked. Choosing a row stores
// the mode, goes back and sends it to the site.
class ThermostatModeViewController : public TableViewController {
    Q_OBJECT
public:
    explicit ThermostatModeViewController(QObject* parent = nullptr);

    std::shared_ptr<Thermostat> thermostat() const { return m_thermostat.lock(); }
    void setThermostat(const std::shared_ptr<Thermostat>& thermostat) { m_thermostat = thermostat; }
    QStringList options() const { return m_options; }

    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

protected:
    // The option the thermostat is in now (checked), or an empty text for none.
    virtual QString currentOption() const;
    virtual void choose(const QString& option);
    virtual QString screenTitle() const { return QStringLiteral("Thermostat Mode"); }

    QStringList m_options;

private:
    std::weak_ptr<Thermostat> m_thermostat;
};

#pragma once

#include <memory>

#include <QPointer>
#include <QVariant>

#include "ui/ViewController.h"

class PickerView;
class QLabel;
class Thermostat;

// Sets a thermostat's cool point on a picker wheel of the temperatures 0 to 127 (and "Unknown"
// while the thermostat has reported none). Each time the user's turn of the wheel comes to rest
// on a temperature, it is stored and sent to the site; the screen stays open.
class ThermostatCoolPointViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int temperatureRows = 128;

    explicit ThermostatCoolPointViewController(QObject* parent = nullptr);

    std::shared_ptr<Thermostat> thermostat() const { return m_thermostat.lock(); }
    void setThermostat(const std::shared_ptr<Thermostat>& thermostat) { m_thermostat = thermostat; }
    PickerView* picker();
    QLabel* currentPoint();

    // The wheel came to rest on `row`.
    void didSelectRow(int row);

    void viewWillAppear(bool animated) override;

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual QString screenTitle() const { return QStringLiteral("Set Cool Point"); }
    virtual QString invalidTitle() const { return QStringLiteral("Invalid Cool Point"); }
    virtual QVariant point(const Thermostat& thermostat) const;
    virtual void sendPoint(const std::shared_ptr<Thermostat>& thermostat, int degrees);

private:
    void layoutView();

    std::weak_ptr<Thermostat> m_thermostat;
    QPointer<PickerView> m_picker;
    QPointer<QLabel> m_currentPoint;
};

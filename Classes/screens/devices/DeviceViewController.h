#pragma once

#include <memory>

#include <QPointer>

#include "ui/ViewController.h"

class Device;
class DeviceControllerView;
class DeviceWidgetView;

// The screen of one device: its name as the title, a favourite star, the history chart over the
// whole screen and, for kinds that can be controlled, the control panel over the chart at the top.
// Kinds with controls derive from it and make their panel (makeControls) and receive its actions.
class DeviceViewController : public ViewController {
    Q_OBJECT
public:
    // The panel's frame height: the screen's content height on the phone, enough for every kind.
    static constexpr int panelHeight = 367;

    // A new screen for the device's kind, its panel state decided and the device handed over (a
    // phone line's screen gets it too, so callers need not). The caller owns it.
    static ViewController* controllerForDevice(const std::shared_ptr<Device>& device);

    explicit DeviceViewController(QObject* parent = nullptr);
    ~DeviceViewController() override;

    std::shared_ptr<Device> device() const { return m_device; }
    virtual void setDevice(const std::shared_ptr<Device>& device);

    DeviceWidgetView* widget();
    // The panel, or nullptr on screens of kinds without controls.
    DeviceControllerView* controls();

    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool visible) { m_controlsVisible = visible; }

    // On "view_refresh": the screen, the chart and the panel redraw.
    void refresh();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The kind's panel (nullptr: none) and chart; made with the view.
    virtual DeviceControllerView* makeControls() { return nullptr; }
    virtual DeviceWidgetView* makeWidget();
    // Sends the command made for the device's identifier to the device's site.
    void sendCommand(QString (*command)(const QString& identifier));

private:
    void layoutView();

    std::shared_ptr<Device> m_device;
    QPointer<DeviceWidgetView> m_widget;
    QPointer<DeviceControllerView> m_controls;
    bool m_controlsVisible = false;
};

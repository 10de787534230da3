#pragma once

#include <memory>

#include <QWidget>

class Device;

// The area of a device screen under the control panel, where the device's history is drawn.
// This base fills it with black; the chart derives from it.
class DeviceWidgetView : public QWidget {
    Q_OBJECT
public:
    explicit DeviceWidgetView(QWidget* parent = nullptr);

    // Not owned: the screen holds the device.
    std::shared_ptr<Device> device() const { return m_device.lock(); }
    virtual void setDevice(const std::shared_ptr<Device>& device);
    // Asks for a redraw.
    virtual void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<Device> m_device;
};

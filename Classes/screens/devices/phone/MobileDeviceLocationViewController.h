#pragma once

#include <map>
#include <memory>

#include <QGeoCoordinate>
#include <QPointer>
#include <QString>

#include "screens/devices/phone/MapView.h"
#include "ui/ViewController.h"

class DictionaryAnnotation;
class MobileDevice;

// The device map: every mobile device of the home with a usable position as a pin (name and
// model), the phone's own position, the region around all of them centred on the chosen device,
// whose pin is selected half a second after the pins appear and whose position updates the map
// follows.
class MobileDeviceLocationViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int selectionDelayMs = 500;

    // A position is usable when both coordinates are defined and further than 0.0001 degrees
    // from 0: a device that never reported one reads (0, 0).
    static bool isUsablePosition(double latitude, double longitude);

    explicit MobileDeviceLocationViewController(QObject* parent = nullptr);
    ~MobileDeviceLocationViewController() override;

    std::shared_ptr<MobileDevice> device() const { return m_device; }
    void setDevice(const std::shared_ptr<MobileDevice>& device);

    MapView* mapView();
    // The pins by device identifier, the screen's own device included.
    const std::map<QString, std::shared_ptr<DictionaryAnnotation>>& otherDevices() const { return m_otherDevices; }

    // The device's position when it has a latitude and a longitude; else the phone's own
    // position (invalid while unknown).
    QGeoCoordinate coordinate();

    // Makes the pins and sets the region (see the source for the region without a usable
    // position of the device).
    void viewWillAppear(bool animated) override;
    // The map's location client stops while the map is not shown (another screen or tab on top,
    // the window hidden) and starts again when it comes back.
    void viewWillDisappear(bool animated) override;

    // The device moved ("location_updated" from it): the pins are re-read and the map centres on
    // it, animated.
    void locationUpdated();
    // Selects the device's pin, opening its callout.
    void selectDeviceAnnotation();

protected:
    QWidget* loadView() override;

private:
    void prepareMap();
    void mapDidAddAnnotationViews();

    std::shared_ptr<MobileDevice> m_device;
    std::map<QString, std::shared_ptr<DictionaryAnnotation>> m_otherDevices;
    QPointer<MapView> m_mapView;
};

/*
 * Shows the mobile devices on a MapView and keeps the chosen one in focus. Each appearance runs
 * prepareMap(), which makes the pins, measures the box around them, sets the region and registers
 * for location updates. The map's report of added pins then starts a timer that ends in
 * selectDeviceAnnotation(). Later updates from the chosen device go to locationUpdated(), which
 * has the pins read again and moves the centre. The map runs its own position source only between
 * appearing and disappearing.
 */
#include "screens/devices/phone/MobileDeviceLocationViewController.h"

#include <cmath>

#include <QTimer>

#include "model/ApplicationModel.h"
#include "model/MobileDevice.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/devices/phone/DictionaryAnnotation.h"

// Each coordinate is tested alone, so (0.00005, 12) is not usable although only its latitude is
// near 0.
bool MobileDeviceLocationViewController::isUsablePosition(double latitude, double longitude) {
    return !std::isnan(latitude) && !std::isnan(longitude) && std::fabs(latitude) > 0.0001 &&
           std::fabs(longitude) > 0.0001;
}

MobileDeviceLocationViewController::MobileDeviceLocationViewController(QObject* parent)
    : ViewController(parent) {
    setTitle(QStringLiteral("Device Map"));
}

MobileDeviceLocationViewController::~MobileDeviceLocationViewController() {
    // The observer added in prepareMap() captures this, so it must not outlast the screen.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MobileDeviceLocationViewController::setDevice(const std::shared_ptr<MobileDevice>& device) {
    // Pins and region follow at the next viewWillAppear(); the location observer reads m_device
    // when it fires, so it follows the new device at once.
    m_device = device;
}

QWidget* MobileDeviceLocationViewController::loadView() {
    auto* map = new MapView;
    map->resize(320, 411);
    connect(map, &MapView::didAddAnnotationViews, this, &MobileDeviceLocationViewController::mapDidAddAnnotationViews);
    m_mapView = map;
    return map;
}

MapView* MobileDeviceLocationViewController::mapView() {
    // Asked for first because m_mapView is set in loadView().
    view();
    return m_mapView;
}

QGeoCoordinate MobileDeviceLocationViewController::coordinate() {
    if (m_device && m_device->hasPosition())
        return QGeoCoordinate(m_device->latitude(), m_device->longitude());
    return mapView()->userLocation().value_or(QGeoCoordinate());
}

void MobileDeviceLocationViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    prepareMap();
}

void MobileDeviceLocationViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Tests the pointer instead of calling mapView(), which asks for the view and could build a
    // map only to stop it.
    if (m_mapView)
        m_mapView->setShowsUserLocation(false);
}

void MobileDeviceLocationViewController::prepareMap() {
    MapView* map = mapView();
    // The box starts inside out so that the first usable pin sets all four edges: a single pin at
    // (50, 8) gives 50 to 50 and 8 to 8, a span of 0.
    double minimumLatitude = 90;
    double maximumLatitude = -90;
    double minimumLongitude = 180;
    double maximumLongitude = -180;

    // Pins are made afresh each time the screen is about to be shown; the map holds only these.
    map->removeAllAnnotations();
    const DeviceList devices = ApplicationModel::sharedModel()->allDevices();
    for (const auto& device : devices) {
        const auto phone = std::dynamic_pointer_cast<MobileDevice>(device);
        if (!phone || !phone->hasPosition())
            continue;
        const double latitude = phone->latitude();
        const double longitude = phone->longitude();
        if (!isUsablePosition(latitude, longitude))
            continue;
        minimumLatitude = std::min(minimumLatitude, latitude);
        maximumLatitude = std::max(maximumLatitude, latitude);
        minimumLongitude = std::min(minimumLongitude, longitude);
        maximumLongitude = std::max(maximumLongitude, longitude);
        m_otherDevices[phone->identifier()] = std::make_shared<DictionaryAnnotation>(phone);
    }

    QGeoCoordinate center(minimumLatitude + (maximumLatitude - minimumLatitude) * 0.5,
                          minimumLongitude + (maximumLongitude - minimumLongitude) * 0.5);
    const QString chosen = m_device ? m_device->identifier() : QString();
    for (const auto& [identifier, pin] : m_otherDevices) {
        if (identifier == chosen)
            center = pin->coordinate();
        map->addAnnotation(pin);
    }
    map->setShowsUserLocation(true);

    // A quarter wider than the box each way, within the whole world.
    MapView::Region region;
    // Latitudes from 50 to 52 give 2 * 1.25 = 2.5 degrees. The untouched box of no pins gives 180
    // * 1.25 = 225 and 360 * 1.25 = 450, cut to 180 and 360.
    region.latitudeDelta = std::min(std::fabs(maximumLatitude - minimumLatitude) * 1.25, 180.0);
    region.longitudeDelta = std::min(std::fabs(maximumLongitude - minimumLongitude) * 1.25, 360.0);

    const bool positioned = m_device && m_device->hasPosition();
    const double latitude = positioned ? m_device->latitude() : 0;
    const double longitude = positioned ? m_device->longitude() : 0;
    // hasPosition() alone is not enough: a device whose record reads (0, 0) must take the other
    // branch.
    if (positioned && isUsablePosition(latitude, longitude)) {
        region.center = QGeoCoordinate(latitude, longitude);
        map->setCenterCoordinate(region.center, false);
        map->setRegion(region, false);
    } else {
        // The device has no usable position: the map still gets a valid region. With other pins
        // it is their box (its centre, a quarter wider); with none the empty box's formulas give
        // the whole world around (0, 0): 180 by 360 degrees.
        region.center = center.isValid() ? center : QGeoCoordinate(0, 0);
        map->setRegion(region, false);
    }

    // Follows the chosen device only; registered once for the life of the screen.
    NotificationCenter& notifications = NotificationCenter::defaultCenter();
    // This runs on each appearance, so the earlier observer goes first; otherwise observers could
    // pile up and one update be handled several times.
    notifications.removeObserver(this, NotificationNames::locationUpdated);
    notifications.addObserver(this, NotificationNames::locationUpdated,
                              [this](const NotificationCenter::Notification& notification) {
                                  if (m_device && notification.object == static_cast<const void*>(m_device.get()))
                                      locationUpdated();
                              });
    setTitle(QStringLiteral("Device Map"));
}

void MobileDeviceLocationViewController::mapDidAddAnnotationViews() {
    QTimer::singleShot(selectionDelayMs, this, &MobileDeviceLocationViewController::selectDeviceAnnotation);
}

void MobileDeviceLocationViewController::selectDeviceAnnotation() {
    // Runs after the delay, when the device may have been replaced or the map deleted. The pin is
    // looked up only now, and selectAnnotation() ignores one the map does not hold.
    if (!m_device || !m_mapView)
        return;
    const auto found = m_otherDevices.find(m_device->identifier());
    if (found != m_otherDevices.end())
        m_mapView->selectAnnotation(found->second, true);
}

void MobileDeviceLocationViewController::locationUpdated() {
    MapView* map = mapView();
    // The pins read their device live, so they only need announcing. The centre then moves while
    // the span stays; an invalid coordinate() leaves the map where it is.
    for (const auto& [identifier, pin] : m_otherDevices)
        map->annotationCoordinateChanged(pin);
    map->setCenterCoordinate(coordinate(), true);
}

/*
 * Keeps the state of a map in plain members and tells whoever draws it, by signals, to read that
 * state again. Setters check their input, write the members and only then emit, so a slot that
 * reads back finds the new values. Added pins are reported in batches through a zero timer. The
 * phone's own position comes from a source that exists only while the position is shown, with
 * LocationManager's as the fallback. Drawing is left to a separate surface, and the rest works
 * without one.
 */
#include "screens/devices/phone/MapView.h"

#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QTimer>
#include <QVariantMap>

#include "model/LocationManager.h"
#include "platform/ModuleLoader.h"
#include "screens/devices/phone/DictionaryAnnotation.h"
#include "screens/devices/phone/MapSurfaceFactory.h"

namespace {
bool platformHasOpenGL() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

MapView::MapView(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xe9, 0xe5, 0xdc));
    setPalette(background);
    // LocationManager's position counts only until the map's own source delivers: once
    // m_ownPosition is set, userLocation() returns that, and a change here alters nothing shown.
    connect(LocationManager::sharedManager(), &LocationManager::positionChanged, this, [this] {
        if (m_showsUserLocation && !m_ownPosition)
            emit userLocationChanged();
    });
    if (!platformHasOpenGL())
        return;
    // QtQuick, QML and QtLocation come with the map module, loaded with the first map.
    if (auto* factory = ModuleLoader::load<MapSurfaceFactory>(QStringLiteral("velmo-map"))) {
        m_surface = factory->createMapSurface(this, this);
        m_surface->setGeometry(rect());
    }
}

MapView::~MapView() {
    // The QML map goes first, while the state its bindings read is still here.
    delete m_surface;
    m_surface = nullptr;
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_surface)
        m_surface->setGeometry(rect());
}

void MapView::setRegion(const Region& region, bool animated) {
    if (!region.center.isValid())
        return;
    m_region.center = region.center;
    // A latitude span of 200 is kept as 180 and a negative one as 0. An invalid centre has already
    // dropped the whole call, spans included.
    m_region.latitudeDelta = qBound(0.0, region.latitudeDelta, 180.0);
    m_region.longitudeDelta = qBound(0.0, region.longitudeDelta, 360.0);
    m_animated = animated;
    emit regionChanged();
    emit centerChanged();
}

void MapView::setCenterCoordinate(const QGeoCoordinate& center, bool animated) {
    if (!center.isValid())
        return;
    m_region.center = center;
    m_animated = animated;
    emit centerChanged();
}

void MapView::addAnnotation(const std::shared_ptr<DictionaryAnnotation>& annotation) {
    if (!annotation || m_annotations.contains(annotation))
        return;
    m_annotations.append(annotation);
    emit pinsChanged();
    // Only the first pin of a batch starts the timer: three pins added in one turn take the count
    // from 0 to 3 and give one didAddAnnotationViews(3).
    if (m_pendingAddedViews++ == 0)
        QTimer::singleShot(0, this, &MapView::reportAddedViews);
}

void MapView::reportAddedViews() {
    const int added = m_pendingAddedViews;
    m_pendingAddedViews = 0;
    // The count can be 0 here: removeAllAnnotations() resets it without stopping the timer, and
    // pins added afterwards start a second one, so the first to fire reports them all.
    if (added > 0)
        emit didAddAnnotationViews(added);
}

void MapView::removeAllAnnotations() {
    if (m_annotations.isEmpty())
        return;
    m_annotations.clear();
    // The selection holds only pins of the map, so it is emptied with them.
    m_selected.clear();
    m_pendingAddedViews = 0;
    emit pinsChanged();
}

void MapView::annotationCoordinateChanged(const std::shared_ptr<DictionaryAnnotation>& annotation) {
    if (m_annotations.contains(annotation))
        emit pinsChanged();
}

void MapView::selectAnnotation(const std::shared_ptr<DictionaryAnnotation>& annotation, bool) {
    if (!m_annotations.contains(annotation) || m_selected.contains(annotation))
        return;
    // One callout at a time, as on the phone.
    m_selected = {annotation};
    emit pinsChanged();
}

QVariantList MapView::pins() const {
    QVariantList pins;
    for (const auto& annotation : m_annotations) {
        // Read from the device on each call, which is why emitting pinsChanged is enough to move a
        // pin.
        const QGeoCoordinate coordinate = annotation->coordinate();
        pins.append(QVariantMap{{QStringLiteral("latitude"), coordinate.latitude()},
                                {QStringLiteral("longitude"), coordinate.longitude()},
                                {QStringLiteral("title"), annotation->title()},
                                {QStringLiteral("subtitle"), annotation->subtitle()},
                                {QStringLiteral("selected"), m_selected.contains(annotation)}});
    }
    return pins;
}

void MapView::setShowsUserLocation(bool shows) {
    if (m_showsUserLocation == shows)
        return;
    // Set before the source starts: startOwnPosition() may emit at once, and userLocation() gives
    // nothing while the flag is false.
    m_showsUserLocation = shows;
    if (shows)
        startOwnPosition();
    else
        stopOwnPosition();
    emit userLocationChanged();
}

std::optional<QGeoCoordinate> MapView::userLocation() const {
    if (!m_showsUserLocation)
        return std::nullopt;
    if (m_ownPosition)
        return m_ownPosition;
    return LocationManager::sharedManager()->currentPosition();
}

void MapView::startOwnPosition() {
    m_positionSource = LocationManager::createPositionSource(this);
    if (!m_positionSource)
        return; // no location service: the reporter's position, if any, is all there is
    connect(m_positionSource, &QGeoPositionInfoSource::positionUpdated, this, &MapView::ownPositionDelivered);
    // Offers a position before the first update; ownPositionDelivered() drops it when it is
    // invalid.
    ownPositionDelivered(m_positionSource->lastKnownPosition());
    m_positionSource->startUpdates();
}

void MapView::stopOwnPosition() {
    if (m_positionSource) {
        // Disconnected first so that no late update sets m_ownPosition again after it is reset
        // below.
        m_positionSource->disconnect(this);
        m_positionSource->stopUpdates();
        m_positionSource->deleteLater();
        m_positionSource = nullptr;
    }
    m_ownPosition.reset();
}

void MapView::ownPositionDelivered(const QGeoPositionInfo& position) {
    if (!position.coordinate().isValid())
        return;
    m_ownPosition = position.coordinate();
    emit userLocationChanged();
}

#pragma once

#include <memory>
#include <optional>

#include <QGeoCoordinate>
#include <QList>
#include <QVariantList>
#include <QWidget>

class DictionaryAnnotation;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

// A map with pins, the phone's own position and a region shown. What it shows is kept here, in
// C++ (region, centre, pins, selection), and drawn by QtLocation's QML Map with the offline
// "itemsoverlay" plugin (no tiles, no network) where the platform has OpenGL: a surface made by
// the map module (MapSurfaceFactory), loaded with the first map. On the offscreen platform, or
// without the module, nothing is drawn but the state behaves the same.
class MapView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate center READ centerCoordinate NOTIFY centerChanged)
    Q_PROPERTY(double latitudeDelta READ latitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(double longitudeDelta READ longitudeDelta NOTIFY regionChanged)
    Q_PROPERTY(bool animated READ lastChangeAnimated NOTIFY centerChanged)
    Q_PROPERTY(QVariantList pins READ pins NOTIFY pinsChanged)
    Q_PROPERTY(bool showsUserLocation READ showsUserLocation NOTIFY userLocationChanged)
    Q_PROPERTY(QGeoCoordinate userLocation READ userLocationCoordinate NOTIFY userLocationChanged)
public:
    // A centre and the extent shown around it, in degrees.
    struct Region {
        QGeoCoordinate center;
        double latitudeDelta = 0;
        double longitudeDelta = 0;
    };
    // The QML map never shows less than this many degrees either way (a region of one pin has a
    // span of 0); the region kept here is the one asked for.
    static constexpr double minimumShownDelta = 0.005;

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    Region region() const { return m_region; }
    void setRegion(const Region& region, bool animated);
    QGeoCoordinate centerCoordinate() const { return m_region.center; }
    // Moves the centre, keeping the span.
    void setCenterCoordinate(const QGeoCoordinate& center, bool animated);
    double latitudeDelta() const { return m_region.latitudeDelta; }
    double longitudeDelta() const { return m_region.longitudeDelta; }
    bool lastChangeAnimated() const { return m_animated; }

    // Pins. Adding schedules didAddAnnotationViews for the next turn of the event loop.
    void addAnnotation(const std::shared_ptr<DictionaryAnnotation>& annotation);
    void removeAllAnnotations();
    QList<std::shared_ptr<DictionaryAnnotation>> annotations() const { return m_annotations; }
    // The pin's device moved: the pins are read again.
    void annotationCoordinateChanged(const std::shared_ptr<DictionaryAnnotation>& annotation);
    void selectAnnotation(const std::shared_ptr<DictionaryAnnotation>& annotation, bool animated);
    QList<std::shared_ptr<DictionaryAnnotation>> selectedAnnotations() const { return m_selected; }
    // Every pin for the QML map: latitude, longitude, title, subtitle, selected.
    QVariantList pins() const;

    // The phone's own position, whenever the platform has one: while shown, the map runs a
    // location client of its own (whether or not the position is reported to the sites); until
    // that client delivers, the reporter's last position stands in.
    void setShowsUserLocation(bool shows);
    bool showsUserLocation() const { return m_showsUserLocation; }
    std::optional<QGeoCoordinate> userLocation() const;
    QGeoCoordinate userLocationCoordinate() const { return userLocation().value_or(QGeoCoordinate()); }

    // The QML map (a QQuickWidget), or nullptr on a platform without OpenGL or without the module.
    QWidget* mapSurface() const { return m_surface; }

signals:
    void regionChanged();
    void centerChanged();
    void pinsChanged();
    void userLocationChanged();
    // The views of the pins added since the last report were added.
    void didAddAnnotationViews(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reportAddedViews();
    void startOwnPosition();
    void stopOwnPosition();
    void ownPositionDelivered(const QGeoPositionInfo& position);

    Region m_region{QGeoCoordinate(0, 0), 180, 360};
    bool m_animated = false;
    QList<std::shared_ptr<DictionaryAnnotation>> m_annotations;
    QList<std::shared_ptr<DictionaryAnnotation>> m_selected;
    int m_pendingAddedViews = 0;
    bool m_showsUserLocation = false;
    QGeoPositionInfoSource* m_positionSource = nullptr; // a child, while the position is shown
    std::optional<QGeoCoordinate> m_ownPosition;
    QWidget* m_surface = nullptr; // a child, deleted with the view
};

#pragma once

#include <QtPlugin>

class QObject;
class QWidget;

// What the map module (Classes/modules/map, loaded with the first map by ModuleLoader) offers: the
// surface that draws a MapView's state with QtLocation's QML map. The surface reads the state
// through the view's properties and signals (the QML context property "mapView"), so the
// application links no QtQuick code and a launch does not load QtQuick, QML or QtLocation.
class MapSurfaceFactory {
public:
    virtual ~MapSurfaceFactory() = default;
    // A child of `parent` drawing `mapView`'s region, pins and the phone's own position.
    virtual QWidget* createMapSurface(QObject* mapView, QWidget* parent) = 0;
};

#define MapSurfaceFactory_iid "online.velmo.Remote.MapSurfaceFactory/1"
Q_DECLARE_INTERFACE(MapSurfaceFactory, MapSurfaceFactory_iid)

#pragma once

#include <QObject>

#include "screens/devices/phone/MapSurfaceFactory.h"

// The map module: QtLocation's QML Map in a QQuickWidget, with the offline "itemsoverlay" plugin
// (pins on a plain background, no tiles, no network).
class QuickMapSurfaceFactory : public QObject, public MapSurfaceFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MapSurfaceFactory_iid)
    Q_INTERFACES(MapSurfaceFactory)
public:
    QWidget* createMapSurface(QObject* mapView, QWidget* parent) override;
};

#include "modules/map/QuickMapSurfaceFactory.h"

#include <QQmlContext>
#include <QQuickWidget>

QWidget* QuickMapSurfaceFactory::createMapSurface(QObject* mapView, QWidget* parent) {
    // The QML is compiled into this module (map.qrc), registered when the module is loaded.
    auto* quick = new QQuickWidget(parent);
    quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    quick->rootContext()->setContextProperty(QStringLiteral("mapView"), mapView);
    quick->setSource(QUrl(QStringLiteral("qrc:/map/DeviceMap.qml")));
    return quick;
}

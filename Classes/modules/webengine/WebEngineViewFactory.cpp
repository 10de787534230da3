#include "modules/webengine/WebEngineViewFactory.h"

#include <QWebEngineView>

QWidget* WebEngineViewFactory::createWebView(QWidget* parent) {
    return new QWebEngineView(parent);
}

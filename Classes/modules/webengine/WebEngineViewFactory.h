#pragma once

#include <QObject>

#include "screens/console/WebViewFactory.h"

// The web engine module: makes Qt WebEngine's web views for the web screen.
class WebEngineViewFactory : public QObject, public WebViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewFactory_iid)
    Q_INTERFACES(WebViewFactory)
public:
    QWidget* createWebView(QWidget* parent) override;
};

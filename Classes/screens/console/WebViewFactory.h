#pragma once

#include <QtPlugin>

class QWidget;

// What the web engine module (Classes/modules/webengine, loaded on first use by ModuleLoader) offers:
// a web view. The view is the engine's own widget, driven through its properties and signals
// ("url", "title", loadStarted(), loadFinished(bool)), so the application links no engine code
// and a launch does not load the engine's libraries.
class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual QWidget* createWebView(QWidget* parent) = 0;
};

#define WebViewFactory_iid "online.velmo.Remote.WebViewFactory/1"
Q_DECLARE_INTERFACE(WebViewFactory, WebViewFactory_iid)

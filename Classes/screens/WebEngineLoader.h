#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class WebViewFactory;

// Loads the web engine module the first time a web view is wanted. The module lives in
// "velmo-remote" beside the application's libraries (`../lib/velmo-remote` from the program, or the
// installed library folder), or in the folder named by VELMO_MODULE_DIR (the build tree's tests).
class WebEngineLoader {
public:
    // The module's web view, or null (with the reason logged) when the module cannot be loaded.
    static QWidget* createWebView(QWidget* parent);
    // The folders searched, in order.
    static QStringList moduleDirectories();

private:
    static WebViewFactory* factory();
};

/*
 * Makes a web view whose page is a WebEnginePage owned by the view.
 */
#include "modules/webengine/WebEngineViewFactory.h"

#include <QWebEngineView>

#include "modules/webengine/WebEnginePage.h"

QWidget* WebEngineViewFactory::createWebView(QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    view->setPage(new WebEnginePage(view));
    return view;
}

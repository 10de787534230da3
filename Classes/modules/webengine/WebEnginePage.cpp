#include "modules/webengine/WebEnginePage.h"

#include <QLoggingCategory>
#include <QWebEngineSettings>

#include "screens/common/ScreensLog.h"

namespace {
// What the engine loads itself: web pages, and the blank, inline and script-made documents pages
// use inside them.
bool isLoadedByTheEngine(const QString& scheme) {
    for (const char* loaded : {"http", "https", "about", "data", "blob"})
        if (scheme == QLatin1String(loaded))
            return true;
    return false;
}
} // namespace

WebEnginePage::WebEnginePage(QObject* parent)
    : QWebEnginePage(parent) {
    // The engine refuses a page's own moves to such an address by itself, without a word; one the
    // user clicked it puts to acceptNavigationRequest before handing it on.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

bool WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isLoadedByTheEngine(url.scheme().toLower()))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    qCWarning(lcScreens).noquote() << "page link not followed: the scheme" << url.scheme().left(32)
                                   << "is neither loaded here nor handed to the desktop";
    return false;
}

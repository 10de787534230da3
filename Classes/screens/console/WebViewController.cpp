/*
 * Shows one web address in an engine widget that is obtained through a factory and known here only
 * as a QWidget. The view is built on first demand by loadView(), and viewWillAppear() then hands
 * it the address by setting a property, so the address has to be set before the screen appears.
 * The engine's load signals come back to two slots that drive the shared network indicator.
 * Loading and handing on to the browser both go through canOpenUrlString().
 */
#include "screens/console/WebViewController.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QUrl>

#include "platform/ModuleLoader.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/UrlOpener.h"
#include "screens/common/ScreensLog.h"
#include "screens/console/WebViewFactory.h"
#include "ui/ActionSheetPresenter.h"

WebViewController::WebViewController(QObject* parent)
    : ViewController(parent) {}

WebViewController::~WebViewController() {
    // A screen closed in the middle of a load gets no pageLoadFinished() any more, so the
    // indicator would stay on.
    if (m_loading)
        NetworkActivityIndicator::shared()->setVisible(false);
}

void WebViewController::prepareWebEngine() {
    // The engine is loaded as a module, after the application object exists; it needs OpenGL
    // contexts shared from the start (else it warns, and its context creation may fail).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Flags already present in the environment are left alone, so they can still be chosen from
    // outside.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

// Surrounding blanks are ignored, and a host is required, so a "file:" path or a "mailto:" link
// fails. Code that opens an accepted string has to trim it and parse it strictly in the same way,
// or it could open something other than what was checked.
bool WebViewController::canOpenUrlString(const QString& urlString) {
    const QUrl url(urlString.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QWidget* WebViewController::loadView() {
    // The engine comes from a module of its own, loaded with the first web screen.
    auto* engine = ModuleLoader::load<WebViewFactory>(QStringLiteral("velmo-webengine"));
    QWidget* view = engine ? engine->createWebView(nullptr) : nullptr;
    if (!view) {
        // The label takes the view's place but m_webView stays null, which tells pageUrl(),
        // pageTitle() and viewWillAppear() that there is no page to drive.
        auto* unavailable = new QLabel(QStringLiteral("This page cannot be shown."));
        unavailable->setAlignment(Qt::AlignCenter);
        return unavailable;
    }
    m_webView = view;
    // The engine's view is driven through its signals and properties (see WebViewFactory).
    connect(view, SIGNAL(loadStarted()), this, SLOT(pageLoadStarted()));
    // The signals are connected by text because the widget's class is unknown here. A renamed slot
    // or changed parameter would still compile and fail only when connecting.
    connect(view, SIGNAL(loadFinished(bool)), this, SLOT(pageLoadFinished(bool)));
    return view;
}

void WebViewController::pageLoadStarted() {
    setLoading(true);
}

void WebViewController::pageLoadFinished(bool ok) {
    // A failed load shows nothing more than the page the engine shows.
    if (!ok)
        qCInfo(lcScreens) << "page did not load";
    setLoading(false);
}

QWidget* WebViewController::webView() {
    // Called for its effect: it has loadView() run if the view does not exist yet, and that is
    // what sets m_webView.
    view();
    return m_webView;
}

QUrl WebViewController::pageUrl() {
    QWidget* web = webView();
    return web ? web->property("url").toUrl() : QUrl();
}

QString WebViewController::pageTitle() {
    QWidget* web = webView();
    return web ? web->property("title").toString() : QString();
}

void WebViewController::viewWillAppear(bool animated) {
    // A refused address is only logged, and webView() is then not called, so the engine is not
    // loaded on its account. The action button is set either way.
    ViewController::viewWillAppear(animated);
    if (!canOpenUrlString(m_urlString))
        qCWarning(lcScreens) << "not opening a page that is not an http or https address";
    else if (QWidget* web = webView())
        web->setProperty("url", QUrl(m_urlString.trimmed(), QUrl::StrictMode));
    BarButtonItem action;
    action.systemItem = BarButtonItem::SystemItem::Action;
    action.action = [this] { webActions(); };
    setRightBarButtonItem(action);
}

void WebViewController::webActions() {
    ActionSheetPresenter* presenter = actionSheetPresenter();
    if (!presenter)
        return;
    ActionSheet sheet;
    sheet.title = title();
    sheet.cancelButtonTitle = QStringLiteral("Cancel");
    const QString launch = QStringLiteral("Launch in Safari");
    sheet.otherButtonTitles = QStringList{launch};
    const QString urlString = m_urlString;
    // The lambda holds copies and not this, so the sheet may be dismissed after the screen has
    // gone. The button is recognised by its title, so any other one, such as Cancel, does nothing.
    sheet.dismissed = [urlString, launch](const QString& buttonTitle) {
        if (buttonTitle != launch || !canOpenUrlString(urlString))
            return;
        UrlOpener::openUrl(QUrl(urlString.trimmed(), QUrl::StrictMode));
    };
    presenter->showActionSheet(sheet);
}

void WebViewController::setLoading(bool loading) {
    // Only a change reaches the shared indicator. A finish without a start, or a repeated start,
    // would otherwise switch it when this screen has no load of its own to report.
    if (m_loading == loading)
        return;
    m_loading = loading;
    NetworkActivityIndicator::shared()->setVisible(loading);
}

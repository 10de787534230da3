/*
 * Shows one web page in a Qt WebEngine view and mirrors its load state to the shared network
 * indicator. An appearance checks the stored address, loads it if it passes and puts up the action
 * button, whose sheet hands the address to the system's opener after the same check.
 * prepareWebEngine() has to run before the application object is created, since Qt needs the
 * context sharing attribute by then.
 */
#include "screens/WebViewController.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebEngineView>

#include "platform/NetworkActivityIndicator.h"
#include "platform/UrlOpener.h"
#include "screens/ActionSheetPresenter.h"

Q_LOGGING_CATEGORY(lcWeb, "velmo.screens")

WebViewController::WebViewController(QObject* parent)
    : ViewController(parent) {}

WebViewController::~WebViewController() {
    // The indicator is shared and outlives this screen, so a page closed in mid-load has to switch
    // it off here.
    if (m_loading)
        NetworkActivityIndicator::shared()->setVisible(false);
}

void WebViewController::prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Flags already present in the environment win, even when empty, as only their presence is
    // tested.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

bool WebViewController::canOpenUrlString(const QString& urlString) {
    const QUrl url(urlString.trimmed(), QUrl::StrictMode);
    // A bare "news/today" parses as a valid relative URL without a host, and is refused here
    // before its scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QWidget* WebViewController::loadView() {
    auto* view = new QWebEngineView;
    connect(view, &QWebEngineView::loadStarted, this, [this] { setLoading(true); });
    connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A failed load shows nothing more than the page the engine shows.
        if (!ok)
            qCInfo(lcWeb) << "page did not load";
        setLoading(false);
    });
    return view;
}

QWebEngineView* WebViewController::webView() {
    // The unchecked cast relies on loadView() making a QWebEngineView; a change of type there must
    // be matched here.
    return static_cast<QWebEngineView*>(view());
}

void WebViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (canOpenUrlString(m_urlString))
        webView()->load(QUrl(m_urlString.trimmed(), QUrl::StrictMode));
    else
        qCWarning(lcWeb) << "not opening a page that is not an http or https address";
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
    // The closure copies the address and the label instead of capturing this, so it does not
    // depend on the screen still existing when a button is chosen.
    const QString urlString = m_urlString;
    sheet.dismissed = [urlString, launch](const QString& buttonTitle) {
        if (buttonTitle != launch || !canOpenUrlString(urlString))
            return;
        UrlOpener::openUrl(QUrl(urlString.trimmed(), QUrl::StrictMode));
    };
    presenter->showActionSheet(sheet);
}

void WebViewController::setLoading(bool loading) {
    // A repeat of the current state stops here, so the indicator is told only of changes.
    if (m_loading == loading)
        return;
    m_loading = loading;
    NetworkActivityIndicator::shared()->setVisible(loading);
}

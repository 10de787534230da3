#pragma once

#include <QString>

#include "ui/ViewController.h"

#include <QPointer>
#include <QUrl>

// A web page of the news feed, full screen, with an action button that offers to open it in the
// system's browser. Only http and https addresses are loaded or handed on: feed links come from
// outside and may name anything.
class WebViewController : public ViewController {
    Q_OBJECT
public:
    explicit WebViewController(QObject* parent = nullptr);
    ~WebViewController() override;

    static bool canOpenUrlString(const QString& urlString);
    // Before the application object exists: as root (where Chromium refuses its sandbox) the web
    // engine runs without sandbox and GPU. The engine itself loads with the first web screen.
    static void prepareWebEngine();

    QString urlString() const { return m_urlString; }
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    // The engine's web view; null when the web engine module cannot be loaded (the screen then
    // says the page cannot be shown).
    QWidget* webView();
    // The address and title of the page shown.
    QUrl pageUrl();
    QString pageTitle();
    bool isLoading() const { return m_loading; }

    void viewWillAppear(bool animated) override;
    void webActions();

protected:
    QWidget* loadView() override;

private slots:
    void pageLoadStarted();
    void pageLoadFinished(bool ok);

private:
    void setLoading(bool loading);

    QString m_urlString;
    bool m_loading = false;
    QPointer<QWidget> m_webView;
};

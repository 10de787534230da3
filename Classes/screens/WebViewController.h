#pragma once

#include <QString>

#include "screens/ViewController.h"

class QWebEngineView;

// A web page of the news feed, full screen, with an action button that offers to open it in the
// system's browser. Only http and https addresses are loaded or handed on: feed links come from
// outside and may name anything.
class WebViewController : public ViewController {
    Q_OBJECT
public:
    explicit WebViewController(QObject* parent = nullptr);
    ~WebViewController() override;

    static bool canOpenUrlString(const QString& urlString);
    // Before the application object exists: the web engine shares OpenGL contexts, and as root
    // (where Chromium refuses its sandbox) runs without sandbox and GPU.
    static void prepareWebEngine();

    QString urlString() const { return m_urlString; }
    void setUrlString(const QString& urlString) { m_urlString = urlString; }
    QWebEngineView* webView();
    bool isLoading() const { return m_loading; }

    void viewWillAppear(bool animated) override;
    void webActions();

protected:
    QWidget* loadView() override;

private:
    void setLoading(bool loading);

    QString m_urlString;
    bool m_loading = false;
};

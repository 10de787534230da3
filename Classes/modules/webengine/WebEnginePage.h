#pragma once

#include <QWebEnginePage>

// A page of the news feed. The engine loads web addresses itself and, by default, hands an address
// of any other scheme (a program's own, "mailto:", "tel:") to the desktop when the user clicks it;
// feed pages come from outside, so such links are refused with a log line, never handed on.
class WebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebEnginePage(QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

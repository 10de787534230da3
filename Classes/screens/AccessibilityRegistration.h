#pragma once

#include <QObject>

class QTimer;

// Makes sure screen readers can find the application. Qt announces the application to the AT-SPI
// registry once, when its accessibility bus connection comes up; if the registry was not reachable
// at that moment (a desktop whose accessibility bus was already running when the application
// started), the application stays unknown to every screen reader. For the first minute this looks
// at the registry's list of applications now and then and announces the application again when
// it is missing.
class AccessibilityRegistration : public QObject {
    Q_OBJECT
public:
    // Starts the checks once per process.
    static void watch();

private:
    explicit AccessibilityRegistration(QObject* parent);
    void check();
    void announce();

    QTimer* m_timer;
    int m_checks = 0;
    bool m_busy = false;
};

/*
 * Watches the application's events for the first paint inside one window, then queues the end of
 * the event loop.
 */
#include "app/FirstPaintQuitter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstPaintQuitter::FirstPaintQuitter(QWidget* window)
    : QObject(window)
    , m_window(window) {
    // Installed on the application rather than the window, because a filter on the window alone
    // would miss paint events sent to its child widgets.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintQuitter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_window) {
        m_painted = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Keeps the window's geometry between runs and holds back the end of the process while commands
 * are still queued. A Close event and quit() both save the geometry, and both drain the queue
 * unless the close merely hides the window in the tray. m_quitting marks an exit under way, so
 * that a Close event arriving during it is not turned into hiding.
 */
#include "app/WindowKeeper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "link/XMPPManager.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

Q_LOGGING_CATEGORY(lcApp, "velmo.app")

namespace {
const QString geometryKey = QStringLiteral("geometry");
constexpr int drainPollMs = 20;
} // namespace

WindowKeeper::WindowKeeper(QWidget* window, std::chrono::milliseconds drainLimit)
    : QObject(window)
    , m_window(window)
    , m_drainLimit(drainLimit) {
    window->installEventFilter(this);
}

QString WindowKeeper::geometryFile() {
    return SettingsStore::storageDirectory() + QStringLiteral("/window.ini");
}

// With no file or no stored value the array is empty, and the window keeps its present geometry
// without a warning.
void WindowKeeper::restoreGeometry() {
    const QSettings settings(geometryFile(), QSettings::IniFormat);
    const QByteArray geometry = settings.value(geometryKey).toByteArray();
    // restoreGeometry() checks the data and keeps the window on a screen that exists now.
    if (!geometry.isEmpty() && !m_window->restoreGeometry(geometry))
        qCWarning(lcApp) << "Ignoring an unreadable window geometry in" << geometryFile();
}

void WindowKeeper::saveGeometry() const {
    QSettings settings(geometryFile(), QSettings::IniFormat);
    settings.setValue(geometryKey, m_window->saveGeometry());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcApp) << "Could not save the window geometry to" << geometryFile();
}

int WindowKeeper::drainQueue() const {
    const XMPPManager* manager = XMPPManager::sharedManager();
    const auto waiting = manager->pendingIqs().size();
    if (waiting == 0)
        return 0;
    qCInfo(lcApp, "Closing with %d queued command(s); waiting up to %lld ms for them to be sent.", int(waiting),
           static_cast<long long>(m_drainLimit.count()));
    // The queue keeps its own pace; this only keeps the event loop turning for it.
    const QDeadlineTimer deadline(m_drainLimit);
    // A nested loop lets the queue go on sending while this method waits. The poll looks every 20
    // ms, so the wait ends shortly after the queue empties or the limit passes, 1000 ms by
    // default.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(drainPollMs);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (manager->pendingIqs().empty() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    // With a limit of 0 the deadline has already expired and the loop is skipped. User input is
    // held back during the wait, so clicks and keys cannot start new work while closing.
    if (!deadline.hasExpired())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Lets the last request leave the socket.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int left = int(manager->pendingIqs().size());
    if (left > 0)
        qCWarning(lcApp, "Closing: %d queued command(s) were not sent.", left);
    else
        qCInfo(lcApp, "Closing: the queued commands were sent.");
    return left;
}

bool WindowKeeper::keepsRunningInTray() const {
    // A setting that was never stored counts as on.
    return m_trayPresent && SettingsStore::standard()->boolForKey(SettingsKeys::keepRunningInTray).value_or(true);
}

void WindowKeeper::quit() {
    // Set before drainQueue(), which runs an event loop: a Close event handled there or during the
    // final quit must go through instead of hiding the window.
    m_quitting = true;
    saveGeometry();
    drainQueue();
    // The window may be hidden already: its close would not end the event loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        // Saved before the window can be hidden, so both outcomes keep the place it had on screen.
        saveGeometry();
        if (!m_quitting && keepsRunningInTray()) {
            qCInfo(lcApp, "Closing the window; Velmo Remote keeps running in the tray.");
            // ignore() refuses the close and returning true stops the event here, so the window is
            // hidden but not closed.
            event->ignore();
            m_window->hide();
            return true;
        }
        drainQueue();
        // With a tray, the last window closing does not end the application by itself.
        if (m_trayPresent && !m_quitting) {
            // Reached when a tray exists but the setting is off. The flag keeps a second Close
            // event from queueing another quit.
            m_quitting = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
    return QObject::eventFilter(watched, event);
}

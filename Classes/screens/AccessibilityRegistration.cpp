/*
 * Asks the accessibility registry on a timer whether this process is among its children, and sends
 * Embed when it is not. A single object owned by the application does this, with one question in
 * flight at a time. Finding the process listed stops the timer, and so does running out of checks.
 * All bus calls are asynchronous, so the interface never waits for the registry.
 */
#include "screens/AccessibilityRegistration.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(registrationLog, "velmo.accessibility")

// Qt's platform bridge names its connection to the accessibility bus "a11y".
const QString accessibilityConnection = QStringLiteral("a11y");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Milliseconds, used both between checks and as the timeout of each call; 30 checks make about one
// minute.
constexpr int checkInterval = 2000;
constexpr int maximumChecks = 30;
} // namespace

void AccessibilityRegistration::watch() {
    static bool started = false;
    // An early call, before the application object exists, leaves `started` false, so a later one
    // can still begin the checks.
    if (started || !QCoreApplication::instance())
        return;
    started = true;
    new AccessibilityRegistration(QCoreApplication::instance());
}

AccessibilityRegistration::AccessibilityRegistration(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(checkInterval);
    connect(m_timer, &QTimer::timeout, this, &AccessibilityRegistration::check);
    m_timer->start();
}

void AccessibilityRegistration::check() {
    // Ticks count even when the bus is down or a reply is pending, which bounds the whole effort;
    // the 31st tick stops the timer.
    if (++m_checks > maximumChecks) {
        m_timer->stop();
        return;
    }
    // Attaches to the connection of that name and opens none itself; without one, isConnected() is
    // false and the next tick tries again.
    QDBusConnection bus(accessibilityConnection);
    if (m_busy || !bus.isConnected())
        return;
    // The timer keeps running during the call, so this flag stops a slow reply from overlapping
    // the next question. The reply handler clears it before any of its returns.
    m_busy = true;
    const QDBusMessage children =
        QDBusMessage::createMethodCall(registryService, rootPath, QStringLiteral("org.a11y.atspi.Accessible"),
                                       QStringLiteral("GetChildren"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(children, checkInterval), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, bus] {
        // Deferred because the watcher is still emitting the signal being handled.
        watcher->deleteLater();
        m_busy = false;
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return; // no registry yet: look again later
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        bool known = false;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            // Entries carry unique bus names, so comparing with this connection's own identifies
            // the process. The loop reads on after a match to reach the array's end before
            // endArray().
            known = known || service == bus.baseService();
        }
        list.endArray();
        if (known) {
            m_timer->stop();
            return;
        }
        // The timer is left running, so the next check confirms the announcement or repeats it.
        announce();
    });
}

void AccessibilityRegistration::announce() {
    QDBusConnection bus(accessibilityConnection);
    QDBusMessage embed = QDBusMessage::createMethodCall(registryService, rootPath,
                                                        QStringLiteral("org.a11y.atspi.Socket"),
                                                        QStringLiteral("Embed"));
    // Embed takes one structure of bus name and object path, the same shape as the entries read in
    // check().
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(rootPath);
    reference.endStructure();
    embed << QVariant::fromValue(reference);
    qCInfo(registrationLog) << "announcing the application to the accessibility registry again";
    // The reply is ignored; a later GetChildren shows whether it worked.
    bus.asyncCall(embed, checkInterval);
}

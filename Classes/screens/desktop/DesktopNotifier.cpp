/*
 * Turns events of favourite devices and triggers, and a lasting loss of connection, into desktop
 * notifications over D-Bus. Each object has a slot in m_slots, and notify() either shows a notice
 * at once or holds it there while the slot's window runs. show() starts that window and waits, the
 * first time, until the service has said whether it reads markup; send() then makes the call and
 * records the returned id. m_shown maps such ids back to objects, so that a click can be answered
 * with the right signal.
 */
#include "screens/desktop/DesktopNotifier.h"

#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include "link/XMPPManager.h"
#include "model/Device.h"
#include "model/Trigger.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/ShortText.h"
#include "screens/common/ScreensLog.h"

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The key the notification service reports when the notification itself is clicked. send() offers
// it and actionInvoked() accepts no other.
const QString defaultAction = QStringLiteral("default");
} // namespace

DesktopNotifier::DesktopNotifier(XMPPManager* manager, const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {
    m_lostTimer = new QTimer(this);
    m_lostTimer->setSingleShot(true);
    m_lostTimer->setInterval(lostNoticeDelay);
    connect(m_lostTimer, &QTimer::timeout, this, [this] {
        notify(QStringLiteral("Velmo Online"),
               QStringLiteral("The connection to Velmo Online was lost a minute ago and is not back."), Target::Window,
               QString());
    });
    if (manager) {
        // A session that returns within the delay stops the timer, so short interruptions pass
        // without a notice. A further loss while it runs starts the delay again.
        connect(manager, &XMPPManager::sessionLost, m_lostTimer, qOverload<>(&QTimer::start));
        connect(manager, &XMPPManager::sessionEstablished, m_lostTimer, &QTimer::stop);
        connect(manager, &XMPPManager::siteEventApplied, this, &DesktopNotifier::deviceChangedBySite);
        connect(manager, &XMPPManager::triggerFiredBySite, this, &DesktopNotifier::triggerFiredBySite);
    }
    // The slots are matched by text, so their names and parameter types must agree with the D-Bus
    // signals; a mismatch shows up only at run time.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifier::enabled() {
    // With nothing stored the value is "favorites", so notices are on until "off" is chosen. The
    // setting is read at each call, so a change applies to the next notice.
    return SettingsStore::standard()->stringForKey(SettingsKeys::notifications).value_or(QStringLiteral("favorites")) !=
           QStringLiteral("off");
}

void DesktopNotifier::setLostNoticeDelay(std::chrono::milliseconds delay) {
    m_lostTimer->setInterval(delay);
}

void DesktopNotifier::setCoalescingWindow(std::chrono::milliseconds window) {
    // Slots that get their timer later take the window from here; the timers that already exist
    // are changed one by one below.
    m_coalescingWindow = window;
    for (const Slot& slot : std::as_const(m_slots))
        if (slot.window)
            slot.window->setInterval(window);
}

// The target's number in front keeps a device and a trigger with the same identifier in separate
// slots.
QString DesktopNotifier::slotKey(Target target, const QString& identifier) {
    return QString::number(int(target)) + QLatin1Char(':') + identifier;
}

void DesktopNotifier::deviceChangedBySite(const std::shared_ptr<Device>& device, const QString& previousDescription) {
    if (!device || !device->favorite())
        return;
    // The device already carries its new state here; the old one survives only in the text passed
    // along.
    const QString now = device->description();
    // An event that repeats the state (a sensor's heartbeat) is no news.
    if (now == previousDescription)
        return;
    notify(QStringLiteral("%1: %2").arg(device->site(), device->name()), now, Target::Device, device->identifier());
}

void DesktopNotifier::triggerFiredBySite(const std::shared_ptr<Trigger>& trigger) {
    if (!trigger || !trigger->favorite())
        return;
    notify(QStringLiteral("%1: %2").arg(trigger->site(), trigger->name()), QStringLiteral("The trigger fired."),
           Target::Trigger, trigger->identifier());
}

void DesktopNotifier::notify(const QString& summary, const QString& body, Target target, const QString& identifier) {
    if (!enabled())
        return;
    const Notice notice{ShortText::cut(summary, maximumSummaryLength), ShortText::cut(body, maximumBodyLength)};
    Slot& slot = m_slots[slotKey(target, identifier)];
    // Only the newest notice is held. With a window of five seconds and notices at 0, 1 and 2
    // seconds, the first is shown at once, the second is overwritten, and the third is shown at 5
    // seconds.
    if (slot.window && slot.window->isActive()) {
        slot.held = notice;
        return;
    }
    show(target, identifier, notice);
}

void DesktopNotifier::show(Target target, const QString& identifier, const Notice& notice) {
    Slot& slot = m_slots[slotKey(target, identifier)];
    if (!slot.window) {
        slot.window = new QTimer(this);
        slot.window->setSingleShot(true);
        slot.window->setInterval(m_coalescingWindow);
        // The slot is looked up again by its key when the timer fires, so no reference to an entry
        // has to outlive later changes to m_slots.
        connect(slot.window, &QTimer::timeout, this, [this, target, identifier] {
            Slot& ended = m_slots[slotKey(target, identifier)];
            if (!ended.held)
                return;
            const Notice latest = *ended.held;
            // Emptied before show(), which starts the window again; a notice left in place would
            // be repeated at the end of each window. The setting is asked once more because it may
            // have been switched off meanwhile.
            ended.held.reset();
            if (enabled())
                show(target, identifier, latest);
        });
    }
    slot.window->start();

    // This asks whether the answer is known, not what it is: a known "no markup" also goes
    // straight to send().
    if (m_bodyMarkup) {
        send(target, identifier, notice);
        return;
    }
    // Until the answer comes, notices queue here in order. The first one asks the service, and the
    // later ones find m_askingCapabilities set and just wait.
    m_waitingForCapabilities.append([this, target, identifier, notice] { send(target, identifier, notice); });
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher](QDBusPendingCallWatcher*) {
        watcher->deleteLater();
        // An error counts as an answer too: m_bodyMarkup becomes false, the queue is sent, and the
        // question is not put again.
        const QDBusPendingReply<QStringList> reply = *watcher;
        // Without an answer the notices go as plain text; Notify then says what is wrong.
        m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        m_askingCapabilities = false;
        // The list is emptied before the calls run, so the loop works on a list of its own.
        const QList<std::function<void()>> waiting = std::exchange(m_waitingForCapabilities, {});
        for (const auto& sendNow : waiting)
            sendNow();
    });
}

void DesktopNotifier::send(Target target, const QString& identifier, const Notice& notice) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Actions go in pairs, the key and then its label.
    const QStringList actions{defaultAction, QStringLiteral("Show")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("online.velmo.Remote"));
    // Markup, where the service reads it, is only ever ours: "&", "<" and ">" from a site are text.
    const QString body = m_bodyMarkup.value_or(false) ? notice.body.toHtmlEscaped() : notice.body;
    const QString key = slotKey(target, identifier);
    // The arguments must keep the order and types of Notify. The second is the id to replace: a
    // slot's earlier id updates that notification in place, while 0 asks for a new one. The -1 at
    // the end leaves the display time to the service.
    call << QStringLiteral("Velmo Remote") << m_slots.value(key).id << QStringLiteral("online.velmo.Remote")
         << notice.summary << body << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, target, identifier, key](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    qCWarning(lcScreens).noquote() << "desktop notification not shown:" << reply.error().message();
                    return;
                }
                const uint id = reply.value();
                const auto slot = m_slots.find(key);
                // The service may answer with another id than the one to be replaced. The old id
                // is then dropped from m_shown, so that an object is not listed under both.
                if (slot != m_slots.end() && slot->id != id) {
                    m_shown.remove(slot->id);
                    slot->id = id;
                }
                m_shown.insert(id, {target, identifier});
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString& actionKey) {
    // Ids not listed in m_shown are ignored, since the signal can also concern notifications of
    // other programs.
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd() || actionKey != defaultAction)
        return;
    // Copied out before emitting, so a receiver that leads to a change in m_shown cannot
    // invalidate the values in use.
    const auto [target, identifier] = shown.value();
    switch (target) {
    case Target::Device:
        emit showDevice(identifier);
        break;
    case Target::Trigger:
        emit showTrigger(identifier);
        break;
    case Target::Window:
        emit showWindow();
        break;
    }
}

// The slot itself stays and only its id returns to 0, so a window still running goes on holding
// notices after the user has closed the notification.
void DesktopNotifier::notificationClosed(uint id, uint) {
    m_shown.remove(id);
    // The next notice of that object is a new notification.
    for (Slot& slot : m_slots)
        if (slot.id == id)
            slot.id = 0;
}

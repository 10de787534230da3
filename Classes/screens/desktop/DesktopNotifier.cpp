#include "screens/desktop/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QTimer>
#include <QVariantMap>

#include "link/XMPPManager.h"
#include "model/Device.h"
#include "model/Trigger.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/common/ScreensLog.h"

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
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
        connect(manager, &XMPPManager::sessionLost, m_lostTimer, qOverload<>(&QTimer::start));
        connect(manager, &XMPPManager::sessionEstablished, m_lostTimer, &QTimer::stop);
        connect(manager, &XMPPManager::siteEventApplied, this, &DesktopNotifier::deviceChangedBySite);
        connect(manager, &XMPPManager::triggerFiredBySite, this, &DesktopNotifier::triggerFiredBySite);
    }
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifier::enabled() {
    return SettingsStore::standard()->stringForKey(SettingsKeys::notifications).value_or(QStringLiteral("favorites")) !=
           QStringLiteral("off");
}

void DesktopNotifier::setLostNoticeDelay(std::chrono::milliseconds delay) {
    m_lostTimer->setInterval(delay);
}

void DesktopNotifier::deviceChangedBySite(const std::shared_ptr<Device>& device, const QString& previousDescription) {
    if (!device || !device->favorite())
        return;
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
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QStringList actions{defaultAction, QStringLiteral("Show")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("online.velmo.Remote"));
    call << QStringLiteral("Velmo Remote") << uint(0) << QStringLiteral("online.velmo.Remote") << summary << body
         << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, target, identifier](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    qCWarning(lcScreens).noquote() << "desktop notification not shown:" << reply.error().message();
                    return;
                }
                m_shown.insert(reply.value(), {target, identifier});
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString& actionKey) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd() || actionKey != defaultAction)
        return;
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

void DesktopNotifier::notificationClosed(uint id, uint) {
    m_shown.remove(id);
}

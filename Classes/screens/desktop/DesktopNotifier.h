#pragma once

#include <chrono>
#include <memory>

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class Device;
class QTimer;
class Trigger;
class XMPPManager;

// Desktop notifications through org.freedesktop.Notifications: a favourite device whose state a
// site's event changed (a door opens, a lock unlocks), a favourite trigger a site fired, and a
// connection lost and not back within a minute. The "notifications" setting turns them off.
// Each names the site and the device (or trigger); activating it asks for the window on that
// device's screen (showDevice) or, for the connection, the window itself (showWindow).
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds lostNoticeDelay{60000};

    explicit DesktopNotifier(XMPPManager* manager, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // "favorites" (the default) or "off".
    static bool enabled();
    // Test support: a shorter wait before a lost connection is told.
    void setLostNoticeDelay(std::chrono::milliseconds delay);

    void deviceChangedBySite(const std::shared_ptr<Device>& device, const QString& previousDescription);
    void triggerFiredBySite(const std::shared_ptr<Trigger>& trigger);

Q_SIGNALS:
    void showDevice(const QString& identifier);
    void showTrigger(const QString& identifier);
    void showWindow();

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    enum class Target { Window, Device, Trigger };
    void notify(const QString& summary, const QString& body, Target target, const QString& identifier);

    QDBusConnection m_bus;
    QTimer* m_lostTimer = nullptr;
    // Notification ids the service gave, with what activating each shows.
    QHash<uint, std::pair<Target, QString>> m_shown;
};

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QHash>
#include <QList>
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
//
// One notification per object: a new one replaces the one shown before (Notify's replaces_id),
// and an object is told at most once per coalescing window; what it reports meanwhile is held,
// and its latest state is told when the window ends. Texts come from sites: they are cut to a
// notification's length, and escaped where the service reads markup in the body.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds lostNoticeDelay{60000};
    static constexpr std::chrono::milliseconds coalescingWindow{5000};
    static constexpr qsizetype maximumSummaryLength = 120; // characters
    static constexpr qsizetype maximumBodyLength = 400;

    explicit DesktopNotifier(XMPPManager* manager, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // "favorites" (the default) or "off".
    static bool enabled();
    // Test support: a shorter wait before a lost connection is told.
    void setLostNoticeDelay(std::chrono::milliseconds delay);
    // Test support: a shorter coalescing window.
    void setCoalescingWindow(std::chrono::milliseconds window);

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
    struct Notice {
        QString summary;
        QString body;
    };
    // What is known of one object's notification.
    struct Slot {
        uint id = 0;                // the service's id of the one shown, 0 when none is
        QTimer* window = nullptr;   // running while the object's coalescing window is open
        std::optional<Notice> held; // the latest notice given meanwhile
    };

    void notify(const QString& summary, const QString& body, Target target, const QString& identifier);
    void show(Target target, const QString& identifier, const Notice& notice);
    void send(Target target, const QString& identifier, const Notice& notice);
    static QString slotKey(Target target, const QString& identifier);

    QDBusConnection m_bus;
    QTimer* m_lostTimer = nullptr;
    std::chrono::milliseconds m_coalescingWindow = coalescingWindow;
    // Notification ids the service gave, with what activating each shows.
    QHash<uint, std::pair<Target, QString>> m_shown;
    // Per object (favourites and the connection: a few).
    QHash<QString, Slot> m_slots;
    // Whether the service reads markup in bodies ("body-markup"); asked before the first notice.
    std::optional<bool> m_bodyMarkup;
    bool m_askingCapabilities = false;
    QList<std::function<void()>> m_waitingForCapabilities;
};

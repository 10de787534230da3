// Desktop notifications against a notification service of the test's own, registered as
// org.freedesktop.Notifications on a private session bus (tests/screens/with-session-bus); the
// site's reports go through the real report processing behind a fake XMPP client.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/Trigger.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"
#include "screens/desktop/DesktopNotifier.h"
#include "support/FakeXmppClient.h"
#include "support/TestEnvironment.h"

namespace {
const QString siteJid = QStringLiteral("home@velmo.test/site");
const QString busName = QStringLiteral("velmo-test-notification-service");

const char* homeReport = R"(<iq type="set"><site-information name="Home">
  <ds>
    <d t="Lock" i="lock-1" n="Front Door"/>
    <d t="Appliance" i="fan-1" n="Porch Fan" lv="0"/>
  </ds>
  <ts><t i="trig-1" n="Doorbell" ty="Event"/></ts>
</site-information></iq>)";

// What the desktop's notification daemon would show: every Notify call, answered with an id.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        uint id;
    };
    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        const uint id = uint(shown.size()) + 41;
        shown.append({appName, summary, body, actions, id});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};
} // namespace

class DesktopNotifierTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus (run under with-session-bus)";
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName));
        ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.Notifications")));

        XMPPManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        auto client = std::make_unique<FakeXmppClient>();
        client->jid = QStringLiteral("alice@velmo.test/phone");
        client->established = true;
        client->rosterContacts = {{QStringLiteral("home@velmo.test"), {siteJid}}};
        fake = client.get();
        manager()->installClient(std::move(client));
        fake->injectIq(homeReport, siteJid);
        ASSERT_EQ(ApplicationModel::sharedModel()->allDevices().size(), 2);
        notifier = std::make_unique<DesktopNotifier>(manager());
    }
    void TearDown() override {
        notifier.reset();
        bus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.reset();
        QDBusConnection::disconnectFromBus(busName);
        XMPPManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        TestEnvironment::TearDown();
    }

    static XMPPManager* manager() { return XMPPManager::sharedManager(); }
    static std::shared_ptr<Device> device(const char* identifier) {
        return ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier));
    }
    // A device event carrying `value` in `attribute` ("lv" for locks, "v" for the others).
    void siteEvent(const char* identifier, const char* attribute, const char* value) {
        fake->injectIq(QStringLiteral("<iq type=\"set\"><event s=\"%1\" t=\"device\" %2=\"%3\" "
                                      "dt=\"2026-12-14 10:00.00+0000\"/></iq>")
                           .arg(QLatin1String(identifier), QLatin1String(attribute), QLatin1String(value))
                           .toUtf8(),
                       siteJid);
    }
    bool waitForShown(int count) {
        return QTest::qWaitFor([&] { return service.shown.size() >= count; }, 5000);
    }
    void invoke(uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        ASSERT_TRUE(bus->send(signal));
    }

    NotificationService service;
    std::unique_ptr<QDBusConnection> bus;
    FakeXmppClient* fake = nullptr;
    std::unique_ptr<DesktopNotifier> notifier;
};

TEST_F(DesktopNotifierTest, AFavouriteDeviceChangedByItsSiteIsToldWithSiteAndNameAndOpensItsScreen) {
    device("lock-1")->setFavorite(true);
    const QString before = device("lock-1")->description();
    QSignalSpy shows(notifier.get(), &DesktopNotifier::showDevice);

    siteEvent("lock-1", "lv", "0");
    ASSERT_TRUE(waitForShown(1)) << "nothing shown";
    const auto shown = service.shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("Velmo Remote"));
    EXPECT_EQ(shown.summary, QStringLiteral("Home: Front Door"));
    EXPECT_EQ(shown.body, device("lock-1")->description());
    EXPECT_NE(shown.body, before);
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("default")));

    // Activating it asks for the window on the device's screen; another action, or another
    // notification's id, asks for nothing.
    invoke(shown.id, QStringLiteral("other"));
    invoke(shown.id + 100, QStringLiteral("default"));
    invoke(shown.id, QStringLiteral("default"));
    ASSERT_TRUE(shows.wait(5000) || shows.size() == 1);
    QTest::qWait(100);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows.front().front().toString(), QStringLiteral("lock-1"));
}

TEST_F(DesktopNotifierTest, OnlyFavouritesThatChangeAndOnlyWhenTheSettingAllows) {
    device("lock-1")->setFavorite(true);
    siteEvent("fan-1", "v", "1"); // not a favourite
    siteEvent("lock-1", "lv", "0");
    ASSERT_TRUE(waitForShown(1));
    siteEvent("lock-1", "lv", "0"); // the same state again
    SettingsStore::standard()->setStringForKey(QStringLiteral("off"), SettingsKeys::notifications);
    EXPECT_FALSE(DesktopNotifier::enabled());
    siteEvent("lock-1", "lv", "1"); // a change, but notifications are off
    QTest::qWait(500);
    ASSERT_EQ(service.shown.size(), 1);
    EXPECT_EQ(service.shown.front().summary, QStringLiteral("Home: Front Door"));

    SettingsStore::standard()->setStringForKey(QStringLiteral("favorites"), SettingsKeys::notifications);
    siteEvent("lock-1", "lv", "0");
    EXPECT_TRUE(waitForShown(2));
}

TEST_F(DesktopNotifierTest, AFavouriteTriggerFiredBySiteIsTold) {
    const TriggerList triggers = ApplicationModel::sharedModel()->allTriggers();
    ASSERT_EQ(triggers.size(), 1);
    siteEvent("trig-1", "v", "1");
    QTest::qWait(300);
    EXPECT_TRUE(service.shown.isEmpty()) << "not a favourite";
    triggers.front()->setFavorite(true);
    QSignalSpy shows(notifier.get(), &DesktopNotifier::showTrigger);
    siteEvent("trig-1", "v", "1");
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(service.shown.front().summary, QStringLiteral("Home: Doorbell"));
    invoke(service.shown.front().id, QStringLiteral("default"));
    ASSERT_TRUE(shows.wait(5000));
    EXPECT_EQ(shows.front().front().toString(), QStringLiteral("trig-1"));
}

TEST_F(DesktopNotifierTest, AConnectionLostAndNotBackWithinTheDelayIsToldOnce) {
    notifier->setLostNoticeDelay(std::chrono::milliseconds(300));
    QSignalSpy shows(notifier.get(), &DesktopNotifier::showWindow);
    // Back in time: nothing to tell.
    emit manager()->sessionLost();
    QTest::qWait(100);
    emit manager()->sessionEstablished();
    QTest::qWait(600);
    EXPECT_TRUE(service.shown.isEmpty());

    emit manager()->sessionLost();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(service.shown.front().summary, QStringLiteral("Velmo Online"));
    QTest::qWait(600);
    EXPECT_EQ(service.shown.size(), 1);
    invoke(service.shown.front().id, QStringLiteral("default"));
    EXPECT_TRUE(shows.wait(5000));
    EXPECT_EQ(DesktopNotifier::lostNoticeDelay, std::chrono::milliseconds(60000));
}

#include "DesktopNotifierTest.moc"

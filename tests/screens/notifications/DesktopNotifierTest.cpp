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
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {
// Runs a DesktopNotifier end to end over a real session bus. The fixture exports a recording
// notification service on a connection of its own, loads a home through a fake client installed in
// the shared XMPPManager, and only then builds the notifier. Tests inject site events and read
// back which Notify calls arrived; in the other direction they send ActionInvoked from the service
// and watch the notifier's signals. Both directions are asynchronous, so tests wait for a count,
// or let a fixed time pass where nothing should come. The manager and the model are shared by the
// whole process and are reset around each test.
const QString siteJid = QStringLiteral("home@velmo.test/site");
const QString busName = QStringLiteral("velmo-test-notification-service");

// SetUp counts the three devices and one test counts the single trigger, so an addition here
// changes those checks. The entities in nm are decoded by the XML parser to Tom & <b>Jerry</b>,
// which the markup test relies on.
const char* homeReport = R"(<iq type="set"><site-information name="Home">
  <ds>
    <d t="Lock" i="lock-1" n="Front Door"/>
    <d t="Appliance" i="fan-1" n="Porch Fan" lv="0"/>
    <d t="Phone" i="line-1" n="Line" nm="Tom &amp; &lt;b&gt;Jerry&lt;/b&gt;" nb="5551234567"/>
  </ds>
  <ts><t i="trig-1" n="Doorbell" ty="Event"/></ts>
</site-information></iq>)";

// What the desktop's notification daemon would show: every Notify call, answered with an id.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call. id is what the service answered, replacesId what the caller asked
    // for, with 0 for a new notification; icon, hints and timeout are dropped.
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        uint id;
        uint replacesId;
    };
    // Calls in order of arrival. A replacement is appended too, so the size counts calls, not
    // notifications left on screen.
    QList<Shown> shown;
    // Without body-markup by default, so bodies count as plain text until a test appends that
    // capability.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

public Q_SLOTS:
    // The slot's parameter types form the D-Bus signature callers must match, so the unused ones
    // have to stay.
    uint Notify(const QString& appName, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        // A replacement keeps the id of the notification it replaces.
        const uint id = replacesId ? replacesId : uint(shown.size()) + 41;
        // The id was computed before this append: a first new call gets 0 + 41 = 41, the next 42,
        // while a call replacing 41 gets 41 back. The list grows on replacements as well, so a new
        // id never repeats an earlier one.
        shown.append({appName, summary, body, actions, id, replacesId});
        return id;
    }
    QStringList GetCapabilities() { return capabilities; }
};
} // namespace

class DesktopNotifierTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus (run under with-session-bus)";
        // A second connection under its own name, apart from sessionBus(), so the service is a
        // separate peer on the bus.
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName));
        // Exported before the name is claimed, so whoever sees the name also finds the object. The
        // slots appear under the interface given in Q_CLASSINFO.
        ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                        QDBusConnection::ExportAllSlots));
        // Fails when another process already owns the name, as a desktop's own daemon would, hence
        // the private bus.
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.Notifications")));

        XMPPManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        auto client = std::make_unique<FakeXmppClient>();
        client->jid = QStringLiteral("alice@velmo.test/phone");
        client->established = true;
        client->rosterContacts = {{QStringLiteral("home@velmo.test"), {siteJid}}};
        // Taken before the move empties the pointer. The client belongs to the manager from the
        // next line on, so fake is of use only until the manager is reset.
        fake = client.get();
        manager()->installClient(std::move(client));
        // Injected before the notifier exists, so the initial load cannot show up among the
        // recorded calls.
        fake->injectIq(homeReport, siteJid);
        ASSERT_EQ(ApplicationModel::sharedModel()->allDevices().size(), 3);
        notifier = std::make_unique<DesktopNotifier>(manager());
        // Short coalescing windows keep the tests quick; the window itself is tested below.
        notifier->setCoalescingWindow(std::chrono::milliseconds(300));
    }
    void TearDown() override {
        // The notifier goes first, while the service and the manager it was built on still exist.
        notifier.reset();
        bus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.reset();
        // Qt closes a named connection once no QDBusConnection refers to it, so bus is dropped
        // first; the next test can then open the name afresh.
        QDBusConnection::disconnectFromBus(busName);
        XMPPManager::resetSharedForTesting();
        ApplicationModel::resetSharedForTesting();
        TestEnvironment::TearDown();
    }

    static XMPPManager* manager() { return XMPPManager::sharedManager(); }
    // Tests use the result without a null check, so the identifier has to be in homeReport.
    static std::shared_ptr<Device> device(const char* identifier) {
        return ApplicationModel::sharedModel()->deviceForIdentifier(QString::fromLatin1(identifier));
    }
    // A device event carrying `value` in `attribute` ("lv" for locks, "v" for the others).
    void siteEvent(const char* identifier, const char* attribute, const char* value) {
        // siteEvent("lock-1", "lv", "0") yields s="lock-1" and lv="0". Triggers are sent with
        // t="device" too, and dt is the same each time, so a repeated event is identical to the
        // first. Values go in unescaped and must be plain text.
        fake->injectIq(QStringLiteral("<iq type=\"set\"><event s=\"%1\" t=\"device\" %2=\"%3\" "
                                      "dt=\"2026-12-14 10:00.00+0000\"/></iq>")
                           .arg(QLatin1String(identifier), QLatin1String(attribute), QLatin1String(value))
                           .toUtf8(),
                       siteJid);
    }
    // Runs the event loop until at least count calls have come, for up to five seconds. More calls
    // also satisfy it, so tests check the exact size themselves.
    bool waitForShown(int count) {
        return QTest::qWaitFor([&] { return service.shown.size() >= count; }, 5000);
    }
    // Only sends the signal; it reaches the notifier once the event loop runs, so callers wait on
    // a spy afterwards.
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
    // A copy, because a later Notify call may reallocate the list.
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
    // Sent last on purpose: the bus keeps one sender's order, so when this one has taken effect
    // the two before it have been delivered.
    invoke(shown.id, QStringLiteral("default"));
    // wait() sees only emissions after it starts, so the size covers a signal that came earlier.
    ASSERT_TRUE(shows.wait(5000) || shows.size() == 1);
    QTest::qWait(100);
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows.front().front().toString(), QStringLiteral("lock-1"));
}

TEST_F(DesktopNotifierTest, OnlyFavouritesThatChangeAndOnlyWhenTheSettingAllows) {
    device("lock-1")->setFavorite(true);
    // Sent before the lock's event, so a notification wrongly shown for the fan would come first
    // and fail the summary check below.
    siteEvent("fan-1", "v", "1"); // not a favourite
    siteEvent("lock-1", "lv", "0");
    ASSERT_TRUE(waitForShown(1));
    siteEvent("lock-1", "lv", "0"); // the same state again
    SettingsStore::standard()->setStringForKey(QStringLiteral("off"), SettingsKeys::notifications);
    EXPECT_FALSE(DesktopNotifier::enabled());
    siteEvent("lock-1", "lv", "1"); // a change, but notifications are off
    // Longer than the 300 ms coalescing window, so an update held back by it would have appeared
    // by now.
    QTest::qWait(500);
    ASSERT_EQ(service.shown.size(), 1);
    EXPECT_EQ(service.shown.front().summary, QStringLiteral("Home: Front Door"));

    SettingsStore::standard()->setStringForKey(QStringLiteral("favorites"), SettingsKeys::notifications);
    // The lock took lv 1 while notifications were off, so 0 is a change again.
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
    // The same event as the one before, yet it has to be told: for a trigger the firing counts,
    // not a changed state.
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
    // By now 700 ms have passed since the loss, well beyond the 300 ms delay, so a notice that was
    // not cancelled would have been shown.
    QTest::qWait(600);
    EXPECT_TRUE(service.shown.isEmpty());

    emit manager()->sessionLost();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(service.shown.front().summary, QStringLiteral("Velmo Online"));
    // Twice the delay again, to show that the notice does not repeat.
    QTest::qWait(600);
    EXPECT_EQ(service.shown.size(), 1);
    invoke(service.shown.front().id, QStringLiteral("default"));
    EXPECT_TRUE(shows.wait(5000));
    // The default is a constant of the class, which the shorter delay set above leaves alone.
    EXPECT_EQ(DesktopNotifier::lostNoticeDelay, std::chrono::milliseconds(60000));
}

// A lamp that flaps eight times in a second is one notification, replaced, not eight stacked: told
// at once, then once more with its latest state when the window ends. Another favourite in the
// meantime is told at once.
TEST_F(DesktopNotifierTest, AFlappingFavouriteIsOneNotificationEndingWithItsLatestState) {
    // Long enough for the fan's event and its checks to fit in before the lock's held state is
    // due.
    notifier->setCoalescingWindow(std::chrono::milliseconds(1500));
    device("lock-1")->setFavorite(true);
    device("fan-1")->setFavorite(true);
    // i = 0 sends "0" and i = 7 sends "255", so the last state differs from the one told at once.
    for (int i = 0; i < 8; ++i)
        siteEvent("lock-1", "lv", i % 2 ? "255" : "0"); // closed, open, ... ending open
    ASSERT_TRUE(waitForShown(1));
    const uint id = service.shown.front().id;
    EXPECT_EQ(service.shown.front().replacesId, 0u);
    siteEvent("fan-1", "v", "1");
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(service.shown.at(1).summary, QStringLiteral("Home: Porch Fan"));
    EXPECT_EQ(service.shown.size(), 2) << "the lock's later states wait for the window's end";

    ASSERT_TRUE(waitForShown(3));
    const auto latest = service.shown.at(2);
    EXPECT_EQ(latest.summary, QStringLiteral("Home: Front Door"));
    EXPECT_EQ(latest.body, device("lock-1")->description());
    // The lock's first call got id 41 and the fan's 42, so this must name 41, not the latest id.
    EXPECT_EQ(latest.replacesId, id);
    // Nothing more came, so nothing more is told.
    QTest::qWait(2500);
    EXPECT_EQ(service.shown.size(), 3);

    // After a quiet window the next change is told at once, still in place of the one before.
    siteEvent("lock-1", "lv", "0");
    // The lock ended on 255, so the 0 just sent is a real change.
    ASSERT_TRUE(waitForShown(4));
    EXPECT_EQ(service.shown.at(3).replacesId, id);
}

// Bodies carry what sites report. Where the service reads markup in them, a site's "&", "<" and
// ">" are text; summaries and bodies are cut to a notification's length.
TEST_F(DesktopNotifierTest, SiteTextIsEscapedForMarkupAndCut) {
    const auto phone = device("line-1");
    phone->setFavorite(true);
    const QString plain = QStringLiteral("Tom & <b>Jerry</b>, (555) 123-4567");
    ASSERT_EQ(phone->description(), plain);
    // Called directly, so no event or change of state is needed to get a notification.
    notifier->deviceChangedBySite(phone, QString());
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(service.shown.front().body, plain) << "the service shows bodies as plain text";

    service.capabilities.append(QStringLiteral("body-markup"));
    // Built after the capability was added, so the test holds whether a notifier asks for
    // capabilities once or each time. Direct calls need no manager.
    DesktopNotifier markup(nullptr);
    markup.deviceChangedBySite(phone, QString());
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(service.shown.at(1).body, QStringLiteral("Tom &amp; &lt;b&gt;Jerry&lt;/b&gt;, (555) 123-4567"));

    // Name and nm are both 5000 characters, so the summary and the body each run past their limit.
    const QByteArray longXml = "<d t='Phone' i='line-2' n='" + QByteArray(5000, 'n') + "' nm='" +
                               QByteArray(5000, 'c') + "' nb='5551234567'/>";
    const auto longer = ModelFixtures::device(longXml.constData());
    ASSERT_TRUE(longer);
    // Shows that the model keeps the whole name, so the cut checked below is the notifier's.
    ASSERT_EQ(longer->name().size(), 5000);
    longer->setFavorite(true);
    DesktopNotifier other(nullptr);
    other.deviceChangedBySite(longer, QString());
    ASSERT_TRUE(waitForShown(3));
    const auto cut = service.shown.at(2);
    // The limit counts the text kept; the ellipsis, a single character, comes on top of it.
    EXPECT_EQ(cut.summary.size(), DesktopNotifier::maximumSummaryLength + 1);
    EXPECT_TRUE(cut.summary.endsWith(QStringLiteral("nnn\u2026")));
    EXPECT_EQ(cut.body.size(), DesktopNotifier::maximumBodyLength + 1);
    EXPECT_TRUE(cut.body.endsWith(QChar(0x2026)));
}

#include "DesktopNotifierTest.moc"

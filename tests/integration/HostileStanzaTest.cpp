// Hostile stanzas from a site or a stranger, through the real service (Prosody or ejabberd, as deployed: stream
// management and offline storage on) and the real link: each one is handled within bounds or passed over, the
// session survives, what comes next is still processed in order, and the event loop keeps turning. Figures (the
// longest event-loop stall, resident memory) are printed for docs/reliability.md; nothing here asserts on time.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

#include "SignInFixture.h"
#include "TestPeer.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
// Resident memory of this process in KiB.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The longest time the event loop went without running a 5 ms timer while it was watched.
class StallWatch : public QObject {
public:
    StallWatch() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

struct Hostile {
    const char* name;
    std::function<QByteArray(const QString& to)> stanza;
};

QByteArray repeated(const char* text, int times) {
    return QByteArray(text).repeated(times);
}

class HostileStanzaTest : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        // A service of its own as deployed (stream management and offline storage on), whose stanza
        // limit lets the 16 MiB stanza through to the phone.
        own = TestService::start(folder.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                                 QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                                 QStringLiteral("--account"), QStringLiteral("stranger:stranger-pw"),
                                                 QStringLiteral("--group"), QStringLiteral("Velmo:phone,home"),
                                                 QStringLiteral("--stanza-limit"), QStringLiteral("33554432"),
                                                 QStringLiteral("--stream-management"), QStringLiteral("on"),
                                                 QStringLiteral("--offline-storage"), QStringLiteral("on")});
        ASSERT_TRUE(own.isValid());
        useService(own, own.caFile);
        // A session that ends must show here: nothing is to bring it back behind the test's back.
        SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    }
    void TearDown() override {
        TestService::stop(folder.path());
        SignInFixture::TearDown();
    }

    void expectPassedOver(const Hostile& hostile);

    // Signs the phone in with the site "home" holding one lamp; returns the phone's address.
    QString signInWithALamp(TestPeer& home) {
        if (!home.signIn(own))
            return {};
        storeAccount(QString::fromLatin1(TestService::phonePassword));
        manager->go();
        if (!QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 15000))
            return {};
        const QString to = home.received.first().from;
        home.sendRaw(("<iq type='set' id='r' to='" + to +
                      "'><site-information name='Home'><ds><d i='d1' n='Lamp' t='Lamp'/></ds></site-information></iq>")
                         .toUtf8());
        if (!QTest::qWaitFor([] { return lamp() != nullptr; }, 15000))
            return {};
        return to;
    }
    static std::shared_ptr<Device> lamp() {
        return ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("d1"));
    }

    QTemporaryDir folder;
    TestService own;
};
} // namespace

TEST_F(HostileStanzaTest, EachIsBoundedAndTheSessionGoesOn) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    const QString to = signInWithALamp(home);
    ASSERT_FALSE(to.isEmpty()) << "the phone did not sign in with the site's lamp";
    const auto lamp = HostileStanzaTest::lamp();

    const QList<Hostile> cases = {
        {"1 MiB text node",
         [](const QString& to) -> QByteArray {
             return "<iq type='set' id='h' to='" + to.toUtf8() + "'><event s='d1'>" + QByteArray(1 << 20, 'x') +
                    "</event></iq>";
         }},
        // ejabberd with stream management (as deployed: max_ack_queue 5,000) ends any client's
        // session once more than 5,000 stanzas wait for its acknowledgement, which a burst of
        // 100,000 reaches long before the phone can answer; through it the burst stays under that.
        {own.isEjabberd() ? "4,000 tiny IQs" : "100,000 tiny IQs",
         [this](const QString& to) -> QByteArray {
             const QByteArray one = "<iq type='set' id='t' to='" + to.toUtf8() + "'><nothing/></iq>";
             return one.repeated(own.isEjabberd() ? 4000 : 100000);
         }},
    };
    int marker = 0;
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        QByteArray stanza = hostile.stanza(to);
        const long before = residentKiB();
        StallWatch watch;
        home.sendRaw(stanza);
        stanza.clear();
        // What the site says next arrives after it, and is still heard.
        const QString mark = QStringLiteral("after-%1").arg(++marker);
        home.sendRaw(
            ("<iq type='set' id='m' to='" + to + "'><event s='d1' lv='5' mark='" + mark + "'/></iq>").toUtf8());
        const bool heard = QTest::qWaitFor(
            [&] {
                const auto& events = lamp->storedEvents();
                return std::any_of(events.begin(), events.end(), [&](const auto& event) {
                    return event.value(QStringLiteral("mark")).toString() == mark;
                });
            },
            120000);
        EXPECT_TRUE(heard) << "the link stopped listening";
        EXPECT_TRUE(manager->connected());
        std::cout << "[ figure ] " << hostile.name << ": longest event-loop stall " << watch.longestMs()
                  << " ms, resident memory " << before / 1024 << " -> " << residentKiB() / 1024 << " MiB\n";
    }
}

// A stanza larger than the phone holds (here 16 MiB, which this service lets through) or nested
// deeper than it follows is passed over while it arrives, without being held whole or parsed:
// the session goes on, and what the site says next is heard.
void HostileStanzaTest::expectPassedOver(const Hostile& hostile) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    const QString to = signInWithALamp(home);
    ASSERT_FALSE(to.isEmpty()) << "the phone did not sign in with the site's lamp";
    QByteArray stanza = hostile.stanza(to);
    const long before = residentKiB();
    StallWatch watch;
    home.sendRaw(stanza);
    stanza.clear();
    home.sendRaw(("<iq type='set' id='m' to='" + to + "'><event s='d1' lv='5' mark='after'/></iq>").toUtf8());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& events = lamp()->storedEvents();
            return std::any_of(events.begin(), events.end(), [](const EventRecord& event) {
                return event.value(QStringLiteral("mark")).toString() == QStringLiteral("after");
            });
        },
        120000))
        << "the link stopped listening: " << manager->connectionStatus().toStdString();
    EXPECT_TRUE(manager->connected()) << manager->connectionStatus().toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("passed over ") + QString::fromLatin1(hostile.name)).size(), 1)
        << log.join('\n').right(2000).toStdString();
    for (const EventRecord& event : lamp()->storedEvents())
        EXPECT_FALSE(event.contains(QStringLiteral("pad"))) << "the passed-over stanza's events reached the device";
    EXPECT_LT((residentKiB() - before) / 1024, 96) << "the passed-over stanza was held whole";
    std::cout << "[ figure ] " << hostile.name << ": passed over, longest event-loop stall " << watch.longestMs()
              << " ms, resident memory " << before / 1024 << " -> " << residentKiB() / 1024 << " MiB\n";
}

TEST_F(HostileStanzaTest, TooLargeIsPassedOverAndTheSessionGoesOn) {
    expectPassedOver({"a stanza of more than 10 MiB", [](const QString& to) -> QByteArray {
                          QByteArray list = "<iq type='set' id='h' to='" + to.toUtf8() + "'><es d='d1'>";
                          const QByteArray entry =
                              "<e lv='1' dt='2026-12-01 10:00:00 +0000' pad='" + QByteArray(200, 'p') + "'/>";
                          while (list.size() < 16 * 1024 * 1024)
                              list += entry;
                          return list + "</es></iq>";
                      }});
}

// ejabberd 23.01 (Debian's, on Erlang/OTP 25) cannot take what Prosody forwards: a client's stanza
// nested some 5,000 deep ends the whole server (its runtime overflows a scheduler's stack). What it
// forwards is still far deeper than the phone follows.
namespace {
int deepestForwarded(const TestService& service) {
    return service.isEjabberd() ? 2000 : 10000;
}
} // namespace

TEST_F(HostileStanzaTest, TooDeepIsPassedOverAndTheSessionGoesOn) {
    const int depth = deepestForwarded(own);
    expectPassedOver({"a stanza nested more than 128 elements deep", [depth](const QString& to) -> QByteArray {
                          return "<iq type='set' id='h' to='" + to.toUtf8() + "'>" + repeated("<e>", depth) +
                                 repeated("</e>", depth) + "</iq>";
                      }});
}

namespace {
// What any account on the service can send to the phone's address: messages that XML allows and
// the service passes on, but the phone will not read (a name longer than libxml2 reads, nesting
// far deeper than the phone follows, names Qt's DOM refuses), and a report, as if it were a site.
QList<QByteArray> strangersMessages(const QString& to, int depth) {
    const QByteArray address = to.toUtf8();
    return {
        "<message to='" + address + "'><" + QByteArray("n").repeated(60000) + "/></message>",
        "<message to='" + address + "'>" + repeated("<e>", depth) + repeated("</e>", depth) + "</message>",
        "<message to='" + address +
            "'><body>hi</body><a\xc2\xb7"
            "b xmlns='urn:x'/></message>",
        "<message to='" + address + "'><a\xdb\x9d xmlns='urn:x'/></message>",
        "<iq type='set' id='s' to='" + address +
            "'><site-information name='Stranger'><ds><d i='s1' n='Door' t='Lock'/></ds></site-information></iq>",
    };
}
} // namespace

// Any account on the service may write to the phone's full address, roster or not. Messages the
// phone will not read are passed over and acknowledged, each sender named once a minute in the log; the
// session goes on, a site that comes online afterwards is asked for its environment, and nothing
// the stranger sent reaches the model. Sent while the phone is away, the service keeps them
// (offline storage) and hands them over at the next sign-in: the phone stays signed in all the
// same. (Through ejabberd, which would end itself on 25,000 levels, the nesting is as deep as
// ejabberd forwards.)
TEST_F(HostileStanzaTest, StrangersUnreadableMessagesArePassedOverAndTheSessionGoesOn) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    const QString to = signInWithALamp(home);
    ASSERT_FALSE(to.isEmpty()) << "the phone did not sign in with the site's lamp";
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("x"));
    ASSERT_TRUE(stranger.signIn(own));
    const int depth = own.isEjabberd() ? deepestForwarded(own) : 25000;

    for (const QByteArray& stanza : strangersMessages(to, depth))
        stranger.sendRaw(stanza);
    ASSERT_TRUE(stranger.roundTrip(to)) << "the phone no longer answers";
    EXPECT_TRUE(manager->connected()) << manager->connectionStatus().toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("passed over")).size(), 1) << log.join('\n').right(2000).toStdString();

    // A site that comes online after the messages is asked, as always.
    TestPeer later(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("later"));
    ASSERT_TRUE(later.signIn(own));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !later.received.isEmpty(); }, 15000))
        << "the phone no longer reads presences: " << log.join('\n').right(2000).toStdString();
    EXPECT_EQ(ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("s1")), nullptr);

    // Away: the service keeps what the stranger sends, and delivers it at the next sign-in.
    manager->signOff();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.left.contains(to) || home.left.contains(to); }, 15000));
    const QString bare = to.section(QLatin1Char('/'), 0, 0);
    for (const QByteArray& stanza : strangersMessages(bare, depth))
        if (stanza.startsWith("<message"))
            stranger.sendRaw(stanza);
    ASSERT_TRUE(stranger.roundTrip(own.domain)) << "the service did not take the messages";
    manager->go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connected(); }, 30000))
        << manager->connectionStatus().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.filter(QStringLiteral("passed over")).size() == 2; }, 15000))
        << "the stored messages were not delivered: " << log.join('\n').right(2000).toStdString();
    QTest::qWait(1000);
    EXPECT_TRUE(manager->connected()) << "the stored messages ended the session: "
                                      << manager->connectionStatus().toStdString();
    EXPECT_NE(lamp(), nullptr);
}

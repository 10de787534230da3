// Hostile stanzas from a site, through the real service (Prosody or ejabberd) and the real link: each one is handled
// within bounds, the session survives, what the site sends next is still processed in order, and
// the event loop keeps turning; a stanza too large to hold ends the session instead. Figures (the longest event-loop
// stall, resident memory) are printed for docs/reliability.md; nothing here asserts on time.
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
        // A service of its own, whose stanza limit lets the 16 MiB stanza through to the phone.
        own = TestService::start(folder.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                                 QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                                 QStringLiteral("--account"), QStringLiteral("stranger:stranger-pw"),
                                                 QStringLiteral("--group"), QStringLiteral("Velmo:phone,home"),
                                                 QStringLiteral("--stanza-limit"), QStringLiteral("33554432")});
        ASSERT_TRUE(own.isValid());
        useService(own, own.caFile);
        // The refusal is seen as the session ending; nothing is to bring it back here.
        SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    }
    void TearDown() override {
        TestService::stop(folder.path());
        SignInFixture::TearDown();
    }

    void expectRefused(const Hostile& hostile);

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
        {"100,000 tiny IQs",
         [](const QString& to) -> QByteArray {
             const QByteArray one = "<iq type='set' id='t' to='" + to.toUtf8() + "'><nothing/></iq>";
             return one.repeated(100000);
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
// deeper than it follows is refused while it arrives: the phone closes the session, as a service
// closes a client's that sends one, instead of buffering and parsing all of it.
void HostileStanzaTest::expectRefused(const Hostile& hostile) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    const QString to = signInWithALamp(home);
    ASSERT_FALSE(to.isEmpty()) << "the phone did not sign in with the site's lamp";
    QByteArray stanza = hostile.stanza(to);
    const long before = residentKiB();
    StallWatch watch;
    home.sendRaw(stanza);
    stanza.clear();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return manager->connectionStatus() == QStringLiteral("Disconnected from service."); }, 120000))
        << "the stanza was not refused: " << manager->connectionStatus().toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("the service sent ") + QString::fromLatin1(hostile.name)).size(), 1)
        << log.join('\n').right(2000).toStdString();
    for (const EventRecord& event : lamp()->storedEvents())
        EXPECT_FALSE(event.contains(QStringLiteral("pad"))) << "the refused stanza's events reached the device";
    EXPECT_LT((residentKiB() - before) / 1024, 96) << "the refused stanza was held whole";
    std::cout << "[ figure ] " << hostile.name << ": refused, longest event-loop stall " << watch.longestMs()
              << " ms, resident memory " << before / 1024 << " -> " << residentKiB() / 1024 << " MiB\n";
}

TEST_F(HostileStanzaTest, TooLargeEndsTheSession) {
    expectRefused({"a stanza of more than 10 MiB", [](const QString& to) -> QByteArray {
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

TEST_F(HostileStanzaTest, TooDeepEndsTheSession) {
    const int depth = deepestForwarded(own);
    expectRefused({"a stanza nested more than 128 elements deep", [depth](const QString& to) -> QByteArray {
                       return "<iq type='set' id='h' to='" + to.toUtf8() + "'>" + repeated("<e>", depth) +
                              repeated("</e>", depth) + "</iq>";
                   }});
}

// Any account on the service may write to the phone's full address, roster or not. A stranger's
// message with a name longer than libxml2 reads (the service's own parser passes it) cannot be
// followed, so it ends the session like any stanza refused at the gate; the message nested 25,000
// deep behind it, which would make QXmpp's reader recurse until the app crashed, is never read,
// and nothing the stranger sent reaches the model. (Through ejabberd, which would end itself on
// that message, it is nested as deep as ejabberd forwards.)
TEST_F(HostileStanzaTest, StrangersUnreadableMessageEndsTheSessionAndNothingBehindItIsRead) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    const QString to = signInWithALamp(home);
    ASSERT_FALSE(to.isEmpty()) << "the phone did not sign in with the site's lamp";
    TestPeer stranger(QStringLiteral("stranger"), QStringLiteral("stranger-pw"), QStringLiteral("x"));
    ASSERT_TRUE(stranger.signIn(own));

    const QByteArray address = to.toUtf8();
    stranger.sendRaw("<message to='" + address + "'><" + QByteArray("n").repeated(60000) + "/></message>");
    const int depth = own.isEjabberd() ? deepestForwarded(own) : 25000;
    stranger.sendRaw("<message to='" + address + "'>" + repeated("<e>", depth) + repeated("</e>", depth) +
                     "</message>");
    stranger.sendRaw(
        "<iq type='set' id='s' to='" + address +
        "'><site-information name='Stranger'><ds><d i='s1' n='Door' t='Lock'/></ds></site-information></iq>");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return manager->connectionStatus() == QStringLiteral("Disconnected from service."); }, 60000))
        << "the message was not refused: " << manager->connectionStatus().toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("the service sent bytes that are not a readable XMPP stream")).size(), 1)
        << log.join('\n').right(2000).toStdString();
    QTest::qWait(500);
    EXPECT_EQ(ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("s1")), nullptr);
    EXPECT_NE(lamp(), nullptr);

    // The user connects again: a new session. Nothing of the refused one is asked back (through
    // ejabberd, with stream management on, the service would send the same messages again).
    manager->go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->connected(); }, 30000))
        << manager->connectionStatus().toStdString();
    EXPECT_FALSE(manager->client()->sessionResumed());
    QTest::qWait(1000);
    EXPECT_TRUE(manager->connected()) << "the session ended again: " << manager->connectionStatus().toStdString();
    EXPECT_EQ(ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("s1")), nullptr);
}

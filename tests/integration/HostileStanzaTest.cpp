// Hostile stanzas from a site, through the real Prosody and the real link: each one is refused or
// handled within bounds, the session survives, what the site sends next is still processed in
// order, and the event loop keeps turning. Figures (the longest event-loop stall, resident memory)
// are printed for docs/reliability.md; nothing here asserts on time.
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
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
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
                                                 QStringLiteral("--group"), QStringLiteral("Velmo:phone,home"),
                                                 QStringLiteral("--stanza-limit"), QStringLiteral("33554432")});
        ASSERT_TRUE(own.isValid());
        useService(own, own.caFile);
    }
    void TearDown() override {
        TestService::stop(folder.path());
        SignInFixture::TearDown();
    }

    QTemporaryDir folder;
    TestService own;
};
} // namespace

TEST_F(HostileStanzaTest, EachIsRefusedOrBoundedAndTheSessionGoesOn) {
    TestPeer home(QStringLiteral("home"), QStringLiteral("home-pw"), QStringLiteral("site"));
    ASSERT_TRUE(home.signIn(own));
    storeAccount(QString::fromLatin1(TestService::phonePassword));
    manager->go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 15000)) << "the phone never asked";
    const QString to = home.received.first().from;
    home.sendRaw(("<iq type='set' id='r' to='" + to +
                  "'><site-information name='Home'><ds><d i='d1' n='Lamp' t='Lamp'/></ds></site-information></iq>")
                     .toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([] { return ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("d1")) != nullptr; }, 15000));
    const auto lamp = ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("d1"));

    const QList<Hostile> cases = {
        {"1 MiB text node", [](const QString& to) -> QByteArray {
             return "<iq type='set' id='h' to='" + to.toUtf8() + "'><event s='d1'>" + QByteArray(1 << 20, 'x') +
                    "</event></iq>";
         }},
        {"nesting depth 10,000", [](const QString& to) -> QByteArray {
             return "<iq type='set' id='h' to='" + to.toUtf8() + "'>" + repeated("<e>", 10000) +
                    repeated("</e>", 10000) + "</iq>";
         }},
        {"16 MiB stanza", [](const QString& to) -> QByteArray {
             QByteArray list = "<iq type='set' id='h' to='" + to.toUtf8() + "'><es d='d1'>";
             const QByteArray entry = "<e lv='1' dt='2026-12-01 10:00:00 +0000' pad='" + QByteArray(200, 'p') + "'/>";
             while (list.size() < 16 * 1024 * 1024)
                 list += entry;
             return list + "</es></iq>";
         }},
        {"100,000 tiny IQs", [](const QString& to) -> QByteArray {
             const QByteArray one = "<iq type='set' id='t' to='" + to.toUtf8() + "'><nothing/></iq>";
             return one.repeated(100000);
         }},
    };
    int marker = 0;
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const long before = residentKiB();
        StallWatch watch;
        home.sendRaw(hostile.stanza(to));
        // What the site says next arrives after it, and is still heard.
        const QString mark = QStringLiteral("after-%1").arg(++marker);
        home.sendRaw(("<iq type='set' id='m' to='" + to + "'><event s='d1' lv='5' mark='" + mark + "'/></iq>").toUtf8());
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

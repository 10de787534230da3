// A user's command with many site resources online (scripts/bench-many-resources starts a real
// Prosody and one velmo-site per site account, and runs this program as the phone).
//   CommandWait: the connection manager signed in with every site in the home model and its
//                status broadcast running (every 15 s to every resource, two requests a second
//                leaving the queue); now and then a lamp of a site is switched as the user would.
//                Manual time: from the command to its request leaving the queue. Counters: the
//                round trip to the site's event for the lamp back in the model, the queue's
//                length when the command was given and its longest over the whole run.
//   BareClientRoundTrip: the floor of that round trip, a bare QXmpp client of the same account
//                sending the same request to the same site and waiting for its event.
// Without VELMO_BENCH_SERVICE (a test-service's service.env), VELMO_BENCH_ACCOUNT (user:password)
// and VELMO_BENCH_SITES (how many site accounts, site1..siteN, each with a lamp "siteK-lamp") it
// skips.
#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomElement>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppClientExtension.h>
#include <qxmpp/QXmppConfiguration.h>
#include <qxmpp/QXmppOutgoingClient.h>
#include <qxmpp/QXmppRosterManager.h>

#include "BenchService.h"
#include "link/XMPPManager.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/ScriptCommand.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {

int siteCount() {
    return qEnvironmentVariableIntValue("VELMO_BENCH_SITES");
}

QString lampOf(int site) {
    return QStringLiteral("site%1-lamp").arg(site);
}

// Runs the event loop until `done` or `limitMs`; `tick` runs every millisecond meanwhile.
template <typename Done, typename Tick> bool runUntil(Done done, int limitMs, Tick tick) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        tick();
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

template <typename Done> bool runUntil(Done done, int limitMs) {
    return runUntil(done, limitMs, [] {});
}

void pause(int ms) {
    runUntil([] { return false; }, ms);
}

// The phone, signed in once for the whole run.
struct Phone {
    MemoryCredentialStore credentials;
    QTemporaryDir settings;
    std::size_t longestQueue = 0;
    bool ready = false;

    bool signIn(const BenchService& target) {
        SettingsStore::setStorageDirectory(settings.path());
        SettingsStore::standard()->setStringForKey(target.user, SettingsKeys::username);
        SettingsStore::standard()->setStringForKey(QStringLiteral("Bench Phone"), SettingsKeys::deviceName);
        credentials.writePassword(target.password);
        XMPPManager* manager = XMPPManager::sharedManager();
        manager->setStores(&credentials, SettingsStore::standard());
        manager->setService(target.linkSettings());
        manager->go();
        const int sites = siteCount();
        ready = runUntil([&] { return int(ApplicationModel::sharedModel()->connectedSites().size()) >= sites; }, 600000,
                         [this] { watch(); });
        return ready;
    }
    void watch() { longestQueue = std::max(longestQueue, XMPPManager::sharedManager()->pendingIqs().size()); }
};

Phone& phone() {
    static Phone shared;
    return shared;
}

void BM_CommandWait(benchmark::State& state) {
    const BenchService target = benchService();
    if (!target.valid() || siteCount() <= 0) {
        state.SkipWithError("no service: run through scripts/bench-many-resources");
        return;
    }
    Phone& user = phone();
    QElapsedTimer signingIn;
    signingIn.start();
    if (!user.ready && !user.signIn(target)) {
        state.SkipWithError("not every site reached the model");
        return;
    }
    state.counters["sign_in_to_all_sites_s"] = double(signingIn.elapsed()) / 1000;
    XMPPManager* manager = XMPPManager::sharedManager();
    // Let the sign-in's broadcasts and a few status rounds fill the queue.
    runUntil([] { return false; }, int(state.range(0)), [&] { user.watch(); });

    std::mt19937 random(30);
    std::vector<double> roundTrips;
    std::size_t queueAtCommand = 0;
    double longestWait = 0;
    int turn = 0;
    for (auto _ : state) {
        // At a moment of the status cycle chance chooses.
        runUntil([] { return false; }, 300 + int(random() % 2700), [&] { user.watch(); });
        const int site = 1 + int(random() % unsigned(siteCount()));
        const auto lamp =
            std::dynamic_pointer_cast<Appliance>(ApplicationModel::sharedModel()->deviceForIdentifier(lampOf(site)));
        if (!lamp) {
            state.SkipWithError("a site's lamp is missing");
            return;
        }
        const bool on = ++turn % 2 == 1;
        const int level = on ? 255 : 0;
        queueAtCommand = std::max(queueAtCommand, manager->pendingIqs().size());
        QElapsedTimer since;
        since.start();
        manager->sendCommandForDevice(
            on ? ScriptCommand::activateDevice(lampOf(site)) : ScriptCommand::deactivateDevice(lampOf(site)), lamp);
        const RequestQueue& queue = manager->requestQueue();
        if (!runUntil([&] { return queue.count(RequestQueue::Kind::Command) == 0; }, 600000, [&] { user.watch(); })) {
            state.SkipWithError("the command did not leave");
            return;
        }
        const double wait = double(since.nsecsElapsed()) / 1e9;
        state.SetIterationTime(wait);
        longestWait = std::max(longestWait, wait);
        if (runUntil([&] { return lamp->level().toInt() == level; }, 10000, [&] { user.watch(); }))
            roundTrips.push_back(double(since.nsecsElapsed()) / 1e6);
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    state.counters["longest_wait_ms"] = longestWait * 1000;
    state.counters["round_trip_median_ms"] = roundTrips.empty() ? -1 : roundTrips[roundTrips.size() / 2];
    state.counters["round_trips"] = double(roundTrips.size());
    state.counters["queue_at_command_max"] = double(queueAtCommand);
    state.counters["queue_longest"] = double(user.longestQueue);
    state.counters["resources"] = double(manager->rosterResources().size());
}

// Takes the site's "event" reports for one lamp off a bare client's stream.
class EventWatch : public QXmppClientExtension {
public:
    QString lamp;
    int level = -1;
    bool handleStanza(const QDomElement& stanza) override {
        const QDomElement event = stanza.firstChildElement(QStringLiteral("event"));
        if (stanza.tagName() == QLatin1String("iq") && !event.isNull() && event.attribute(QStringLiteral("s")) == lamp)
            level = event.attribute(QStringLiteral("v")).toInt();
        return false;
    }
};

void BM_BareClientRoundTrip(benchmark::State& state) {
    const BenchService target = benchService();
    if (!target.valid() || siteCount() <= 0) {
        state.SkipWithError("no service: run through scripts/bench-many-resources");
        return;
    }
    QXmppClient client;
    auto* watch = new EventWatch;
    client.addExtension(watch);
    const QXmppConfiguration configuration = target.floorConfiguration();
    bool rosterReceived = false;
    QObject::connect(client.findExtension<QXmppRosterManager>(), &QXmppRosterManager::rosterReceived,
                     [&] { rosterReceived = true; });
    client.connectToServer(configuration);
    if (!runUntil([&] { return rosterReceived; }, 30000)) {
        state.SkipWithError("no roster");
        return;
    }
    int sequence = 0;
    auto send = [&](int site, const QString& script) {
        const QString request = QStringLiteral("<iq type='set' id='floor-%1' to='site%2@%3/site'><query "
                                               "xmlns='velmo:script' language='lua'>%4</query></iq>")
                                    .arg(++sequence)
                                    .arg(site)
                                    .arg(target.domain, script.toHtmlEscaped());
        if (auto* stream = client.findChild<QXmppOutgoingClient*>())
            stream->sendData(request.toUtf8());
    };
    std::mt19937 random(30);
    int turn = 0;
    QSet<int> asked;
    for (auto _ : state) {
        state.PauseTiming();
        const int site = 1 + int(random() % unsigned(siteCount()));
        // A site sends its events to the phones that asked for its environment.
        if (!asked.contains(site)) {
            send(site, ScriptCommand::sendEnvironmentToJid(client.configuration().jid()));
            asked.insert(site);
            pause(500);
        }
        watch->lamp = lampOf(site);
        watch->level = -1;
        const int level = ++turn % 2 == 1 ? 255 : 0;
        state.ResumeTiming();
        send(site, level ? ScriptCommand::activateDevice(lampOf(site)) : ScriptCommand::deactivateDevice(lampOf(site)));
        if (!runUntil([&] { return watch->level == level; }, 10000))
            state.SkipWithError("the site did not report the lamp");
    }
    client.disconnectFromServer();
}
} // namespace

BENCHMARK(BM_BareClientRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
// The argument: milliseconds of steady state before the first command.
BENCHMARK(BM_CommandWait)->Arg(45000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XMPPManager::resetSharedForTesting();
    ApplicationModel::resetSharedForTesting();
    return 0;
}

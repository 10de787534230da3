// Sign-in to the first site in the model against the protocol floor, on the same loopback
// service and site (scripts/bench-environment starts them and runs this program).
//   ProtocolFloor: a bare QXmpp client: TLS, SASL, bind, roster, then the environment request to
//                  the site and its answer (one IQ round trip).
//   LinkSignIn: the connection manager's go() until the site is in the home model.
// Without VELMO_BENCH_SERVICE (a test-service's service.env), VELMO_BENCH_ACCOUNT (user:password)
// and VELMO_BENCH_SITE (the site's full address) it skips.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppConfiguration.h>
#include <qxmpp/QXmppIq.h>
#include <qxmpp/QXmppOutgoingClient.h>
#include <qxmpp/QXmppRosterManager.h>

#include "BenchService.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
// Runs the event loop until `done` or ten seconds.
template <typename Done> bool runUntil(Done done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void BM_ProtocolFloor(benchmark::State& state) {
    const BenchService target = benchService();
    if (!target.valid() || target.site.isEmpty()) {
        state.SkipWithError("no service: run through scripts/bench-environment");
        return;
    }
    for (auto _ : state) {
        QXmppClient client;
        const QXmppConfiguration configuration = target.floorConfiguration();
        bool rosterReceived = false;
        bool answered = false;
        QObject::connect(client.findExtension<QXmppRosterManager>(), &QXmppRosterManager::rosterReceived, [&] {
            rosterReceived = true;
            const QByteArray request = QStringLiteral("<iq type='get' id='floor-1' to='%1'><query xmlns='velmo:script' "
                                                      "language='lua'>velmo:sendEnvironmentToJid(\"%2\")</query></iq>")
                                           .arg(target.site, client.configuration().jid())
                                           .toUtf8();
            if (auto* stream = client.findChild<QXmppOutgoingClient*>())
                stream->sendData(request);
        });
        QObject::connect(&client, &QXmppClient::iqReceived, [&](const QXmppIq& iq) {
            if (iq.from() == target.site)
                answered = true;
        });
        client.connectToServer(configuration);
        if (!runUntil([&] { return answered; }))
            state.SkipWithError(rosterReceived ? "the site did not answer" : "no roster");
        client.disconnectFromServer();
    }
}

void BM_LinkSignIn(benchmark::State& state) {
    const BenchService target = benchService();
    if (!target.valid() || target.site.isEmpty()) {
        state.SkipWithError("no service: run through scripts/bench-environment");
        return;
    }
    QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    SettingsStore::standard()->setStringForKey(target.user, SettingsKeys::username);
    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote bench"));
    if (!CredentialStore::standard().writePassword(target.password).ok()) {
        state.SkipWithError("no keychain: run through scripts/bench-environment");
        return;
    }
    for (auto _ : state) {
        ApplicationModel::resetSharedForTesting();
        XMPPManager::resetSharedForTesting();
        XMPPManager* manager = XMPPManager::sharedManager();
        manager->setService(target.linkSettings());
        manager->go();
        if (!runUntil([] { return !ApplicationModel::sharedModel()->connectedSites().empty(); }))
            state.SkipWithError("no site in the model");
        state.PauseTiming();
        XMPPManager::resetSharedForTesting();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    CredentialStore::standard().removePassword();
}
} // namespace

BENCHMARK(BM_ProtocolFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_LinkSignIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

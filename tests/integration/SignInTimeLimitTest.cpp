// Signing in to a service that falls silent part way: each step of signing in has its time limit,
// after which the connection is closed and the status says the service could not be reached.
#include <chrono>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "StallingXmppEndpoint.h"
#include "link/XMPPManager.h"
#include "platform/NetworkActivityIndicator.h"

namespace {
using Stall = StallingXmppEndpoint::Stall;
const QString unableToConnect = QStringLiteral("Unable to connect to service.");
const QString initializing = QStringLiteral("Initializing connection...");
const QString authenticating = QStringLiteral("Authenticating...");
const QString discovering = QStringLiteral("Discovering online sites...");

// The status is held by reference, so it must be bound to a string that outlives the test
// parameters, as the constants above do; a temporary would leave it dangling once copied.
struct StallCase {
    const char* name;
    Stall stall;
    const QString& statusMeanwhile;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StallCase. Without it a failing case is printed as raw bytes.
void PrintTo(const StallCase& check, std::ostream* out) {
    *out << check.name;
}

class SignInTimeLimitTest : public SignInFixture {
protected:
    // A silent service presenting the fixture service's own certificate (its CA is trusted).
    std::unique_ptr<StallingXmppEndpoint> stallingService(Stall stall) {
        QFile keyFile(service.directory + QStringLiteral("/server.key"));
        EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
        auto endpoint = std::make_unique<StallingXmppEndpoint>(
            service.domain, stall, QSslCertificate::fromPath(service.directory + QStringLiteral("/server.crt")),
            QSslKey(keyFile.readAll(), QSsl::Rsa));
        EXPECT_TRUE(endpoint->isListening());
        // The port comes from the running endpoint, so the endpoint has to exist before the
        // manager is pointed at it. The caller owns the returned endpoint and keeps it for the
        // whole test.
        useEndpoint(endpoint->serverPort(), service.caFile);
        storeAccount(QString::fromLatin1(TestService::phonePassword));
        return endpoint;
    }
    QString shown() const { return statuses.join(QLatin1String(" / ")); }
};

class StalledStepTest : public SignInTimeLimitTest, public ::testing::WithParamInterface<StallCase> {};
} // namespace

TEST_P(StalledStepTest, EndsInUnableToConnectAndClosesTheConnection) {
    const StallCase& check = GetParam();
    const auto endpoint = stallingService(check.stall);
    // Three seconds keeps the six cases short, yet leaves time to check the intermediate status
    // after the stall and before the limit ends the attempt.
    manager->setSignInStepLimit(std::chrono::seconds(3));
    manager->go();
    // Waiting for the stall first ties the status check below to the intended step, not to an
    // earlier one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return endpoint->stalled(); }, 15000)) << shown().toStdString();
    EXPECT_EQ(manager->connectionStatus(), check.statusMeanwhile);
    ASSERT_TRUE(waitForStatus(unableToConnect, 10000)) << shown().toStdString();
    EXPECT_EQ(statuses.last(), unableToConnect);
    EXPECT_FALSE(manager->connected());
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
    // The stalled connection is given up; nothing tries again, nothing asks for the account.
    EXPECT_TRUE(QTest::qWaitFor([&] { return endpoint->openConnections() == 0; }, 5000));
    // This wait is meant to run out: a full second must pass without a second connection being
    // counted.
    EXPECT_FALSE(QTest::qWaitFor([&] { return endpoint->connections() > 1; }, 1000));
    EXPECT_EQ(manager->connectionStatus(), unableToConnect);
    EXPECT_EQ(credentialRequests, 0);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    expectPasswordNeverLogged();
}

// The last argument names each case after its step, so names must be unique and valid in a test
// name.
INSTANTIATE_TEST_SUITE_P(Steps, StalledStepTest,
                         ::testing::Values(StallCase{"StreamHeader", Stall::StreamHeader, initializing},
                                           StallCase{"StartTls", Stall::StartTls, initializing},
                                           StallCase{"TlsHandshake", Stall::TlsHandshake, initializing},
                                           StallCase{"Login", Stall::Login, authenticating},
                                           StallCase{"Bind", Stall::Bind, authenticating},
                                           StallCase{"Roster", Stall::Roster, discovering}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// No shorter limit is set here, so this measures the default one in real time and takes about half
// a minute.
TEST_F(SignInTimeLimitTest, HandshakeStalledInTlsGivesUpAfterThirtySeconds) {
    EXPECT_EQ(XMPPManager::signInStepLimit, std::chrono::seconds(30));
    const auto endpoint = stallingService(Stall::TlsHandshake);
    QElapsedTimer clock;
    clock.start();
    manager->go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return endpoint->stalled(); }, 15000)) << shown().toStdString();
    // Also meant to run out: 26 seconds after the stall the status must be unchanged, which
    // catches a limit that fires early. The next wait then covers seconds 26 to 41, around the
    // expected 30.
    EXPECT_FALSE(QTest::qWaitFor([&] { return manager->connectionStatus() != initializing; }, 26000))
        << shown().toStdString();
    ASSERT_TRUE(waitForStatus(unableToConnect, 15000)) << shown().toStdString();
    // The clock started before go(), so it includes connecting; the bounds allow one second under
    // the limit and ten over.
    EXPECT_GE(clock.elapsed(), 29000);
    EXPECT_LT(clock.elapsed(), 40000);
}

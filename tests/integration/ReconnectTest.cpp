// Reconnecting by itself against a real service the test starts, stops and restarts under the
// running connection manager, with a real velmo-site signed in to the same service, on the
// fixture's server (Prosody or ejabberd).
#include <QTemporaryDir>
#include <QTest>

#include <QSslSocket>

#include <qxmpp/QXmppClient.h>
#include <qxmpp/QXmppOutgoingClient.h>

#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "SiteProcess.h"
#include "TestService.h"
#include "TimedXmppClient.h"
#include "link/QXmppClientAdapter.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "model/ScriptCommand.h"
#include "platform/CredentialStore.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
const QString reconnectingHome = QStringLiteral(VELMO_FIXTURES_DIR "/demo/home.xml");
const QString connectedToVelmo = QStringLiteral("Connected to Velmo Online.");
constexpr int reconnectTimeoutMs = 60000;
} // namespace

class ReconnectTest : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        ApplicationModel::resetSharedForTesting();
        own = TestService::start(folder.path(),
                                 QStringList{QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                             QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                             QStringLiteral("--group"), QStringLiteral("Velmo:phone,home")} +
                                     serviceArguments());
        ASSERT_TRUE(own.isValid()) << "the service did not start";
        useService(own, own.caFile);
    }
    // More of scripts/test-service's arguments, for a case's own service.
    virtual QStringList serviceArguments() const { return {}; }
    void TearDown() override {
        site.reset();
        TestService::stop(folder.path());
        ApplicationModel::resetSharedForTesting();
        SignInFixture::TearDown();
    }

    // Signs the phone in with the home site registered.
    void signInWithTheSite() {
        site = std::make_unique<SiteProcess>(own, QStringLiteral("home"), QStringLiteral("home-pw"), reconnectingHome);
        ASSERT_TRUE(site->start()) << qPrintable(site->log());
        storeAccount(QString::fromLatin1(TestService::phonePassword));
        manager->go();
        ASSERT_TRUE(waitForStatus(connectedToVelmo, reconnectTimeoutMs)) << statuses.join(" | ").toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return registrations() == 1; }, reconnectTimeoutMs));
    }

    int registrations() const {
        return int(site->callsOf(QStringLiteral("updateMobileDevice_name_address_platform_model_version")).size());
    }
    int environmentRequests() const { return int(site->callsOf(QStringLiteral("sendEnvironmentToJid")).size()); }
    // The statuses shown since the index, joined for messages.
    qsizetype countOf(const QString& status, qsizetype from = 0) const {
        qsizetype count = 0;
        for (qsizetype i = from; i < statuses.size(); ++i)
            count += statuses.at(i) == status ? 1 : 0;
        return count;
    }
    bool reconnectingShownSince(qsizetype from) const {
        for (qsizetype i = from; i < statuses.size(); ++i) {
            if (statuses.at(i).startsWith(QStringLiteral("Reconnecting in ")))
                return true;
        }
        return false;
    }

    QTemporaryDir folder;
    TestService own;
    std::unique_ptr<SiteProcess> site;
};

TEST_F(ReconnectTest, AServiceRestartUnderTheRunningAppBringsTheSessionAndTheSitesBack) {
    signInWithTheSite();
    const qsizetype before = statuses.size();
    const int sitesBefore = int(ApplicationModel::sharedModel()->allSites().size());

    TestService::stop(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectingShownSince(before); }, 20000))
        << statuses.join(" | ").toStdString();
    EXPECT_FALSE(manager->connected());
    // Down for a while: the attempts fail and the waits grow.
    QTest::qWait(2500);
    ASSERT_TRUE(TestService::restart(folder.path()));

    // The phone signs in again by itself; the site (which reconnects by itself too) is asked for
    // its environment and told about the phone again, and the status line says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(connectedToVelmo, before) >= 1; }, 90000))
        << statuses.join(" | ").toStdString() << "\nsite: " << qPrintable(site->log());
    ASSERT_TRUE(QTest::qWaitFor([&] { return registrations() >= 2 && environmentRequests() >= 2; }, reconnectTimeoutMs))
        << qPrintable(site->log());
    EXPECT_TRUE(manager->connected());
    EXPECT_FALSE(manager->isWaitingToReconnect());
    EXPECT_EQ(int(ApplicationModel::sharedModel()->allSites().size()), sitesBefore) << "the site is not doubled";
    EXPECT_EQ(countOf(QStringLiteral("Unable to login to service.")), 0);
    EXPECT_EQ(credentialRequests, 0);
    expectPasswordNeverLogged();
}

TEST_F(ReconnectTest, ARefusedPasswordAfterARestartIsNotTriedAgain) {
    signInWithTheSite();
    const qsizetype before = statuses.size();
    // The account's password changed while the service was down (the keychain's is now wrong).
    ASSERT_TRUE(CredentialStore::standard().writePassword(QStringLiteral("not-the-password")).ok());
    TestService::stop(folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectingShownSince(before); }, 20000));
    ASSERT_TRUE(TestService::restart(folder.path()));

    ASSERT_TRUE(waitForStatus(QStringLiteral("Unable to login to service."), 60000))
        << statuses.join(" | ").toStdString();
    EXPECT_FALSE(manager->isWaitingToReconnect());
    const qsizetype refusedAt = statuses.size();
    // Several backoff steps' worth of time: nothing tries again.
    QTest::qWait(8000);
    EXPECT_EQ(statuses.size(), refusedAt) << statuses.join(" | ").toStdString();
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Unable to login to service."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return credentialRequests == 1; }, 2000)) << "the account screen is asked for";
}

TEST_F(ReconnectTest, WithTheSwitchOffAServiceRestartLeavesTheSessionLost) {
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::reconnectAutomatically);
    signInWithTheSite();
    TestService::stop(folder.path());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Disconnected from service.")));
    ASSERT_TRUE(TestService::restart(folder.path()));
    const qsizetype after = statuses.size();
    QTest::qWait(5000);
    EXPECT_EQ(statuses.size(), after) << statuses.join(" | ").toStdString();
    EXPECT_EQ(manager->connectionStatus(), QStringLiteral("Disconnected from service."));
    EXPECT_EQ(registrations(), 1);
}

// With stream management on (both servers), a dropped connection is resumed: the service kept the
// session, so the site is neither asked for its environment nor told about the phone again, and a
// command given while the phone was away reaches it once the session is back.
class ReconnectStreamManagementTest : public ReconnectTest {
protected:
    QStringList serviceArguments() const override {
        return {QStringLiteral("--stream-management"), QStringLiteral("on")};
    }
};

TEST_F(ReconnectStreamManagementTest, ADroppedConnectionIsResumedAndACommandGivenMeanwhileArrives) {
    signInWithTheSite();
    ASSERT_TRUE(QTest::qWaitFor([&] { return environmentRequests() == 1; }, reconnectTimeoutMs));
    auto* timed = dynamic_cast<TimedXmppClient*>(manager->client());
    auto* adapter = timed ? dynamic_cast<QXmppClientAdapter*>(timed->wrapped()) : nullptr;
    ASSERT_TRUE(adapter);
    auto* client = adapter->findChild<QXmppClient*>();
    auto* stream = client ? client->findChild<QXmppOutgoingClient*>() : nullptr;
    ASSERT_TRUE(stream && stream->isStreamManagementEnabled());
    const qsizetype before = statuses.size();

    stream->socket()->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnectingShownSince(before); }, 20000))
        << statuses.join(" | ").toStdString();
    const auto chime = ApplicationModel::sharedModel()->deviceForIdentifier(QStringLiteral("home-chime"));
    ASSERT_TRUE(chime);
    manager->sendCommandForDevice(ScriptCommand::ringDevice(QStringLiteral("home-chime")), chime);

    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(connectedToVelmo, before) >= 1; }, reconnectTimeoutMs))
        << statuses.join(" | ").toStdString();
    EXPECT_TRUE(adapter->sessionResumed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site->callsOf(QStringLiteral("ringDevice")).isEmpty(); }, 10000))
        << qPrintable(site->log());
    QTest::qWait(1000); // anything sent twice, or asked again, would be here by now
    EXPECT_EQ(site->callsOf(QStringLiteral("ringDevice")).size(), 1);
    EXPECT_EQ(environmentRequests(), 1) << "the site never saw the phone go";
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(countOf(QStringLiteral("Unable to login to service.")), 0);
}

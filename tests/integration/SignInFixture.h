#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

#include "TestService.h"
#include "support/TestEnvironment.h"
#include "support/UserInterfaceRecorder.h"

class TimedXmppClient;
class XMPPManager;

// The connection manager signing in for real: the QXmpp client, the fixture's service, the real
// keychain. Records the statuses shown, credential requests and every line logged.
class SignInFixture : public TestEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    void useService(const TestService& target, const QString& caFile);
    // The service at `host`:`port` under the fixture service's domain (a proxy or a stand-in).
    void useEndpoint(quint16 port, const QString& caFile);
    void storeAccount(const QString& password);
    bool waitForStatus(const QString& status, int timeoutMs = 15000);
    void expectPasswordNeverLogged();

    const TestService& service = TestService::shared();
    XMPPManager* manager = nullptr;
    TimedXmppClient* timedClient = nullptr;
    UserInterfaceRecorder alerts;
    QStringList statuses;
    QStringList log;
    int credentialRequests = 0;
    QtMessageHandler previousHandler = nullptr;
};

/*
 * Brings the connection manager up against a real test service and takes it down again. SetUp
 * installs the log capture, lets a client factory supply a timed client, points the manager at the
 * service and subscribes to its notifications; statuses, credential requests and log lines then
 * collect in the fixture while a test drives the manager. Signing in is left to the test, which
 * stores an account and calls go(). TearDown undoes the process-wide settings, which would
 * otherwise keep pointing into a destroyed fixture.
 */
#include "SignInFixture.h"

#include <QFile>
#include <QTest>

#include "TimedXmppClient.h"
#include "link/QXmppClientAdapter.h"
#include "link/XMPPManager.h"
#include "platform/CredentialStore.h"
#include "platform/DeviceInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"

namespace {
// A Qt message handler is a plain function and can't carry the fixture, so the running one leaves
// its log here; while this is null, messages are dropped.
QStringList* capturedLog = nullptr;

void captureMessages(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (capturedLog)
        capturedLog->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}
} // namespace

void SignInFixture::SetUp() {
    TestEnvironment::SetUp();
    ASSERT_TRUE(service.isValid()) << "no test service";
    // Every category at every level, so that anything the link logs is seen.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    capturedLog = &log;
    previousHandler = qInstallMessageHandler(captureMessages);

    CredentialStore::standard().setServiceName(QStringLiteral("Velmo Remote it %1").arg(dataDirectory()));
    DeviceInfo::current().setName(QStringLiteral("Integration Phone"));
    DeviceInfo::current().setUniqueIdentifier(QStringLiteral("PHONE-IT"));
    XMPPManager::resetSharedForTesting();
    XMPPManager::setClientFactory([this] {
        auto client = std::make_unique<TimedXmppClient>(std::make_unique<QXmppClientAdapter>());
        // A borrowed pointer: ownership leaves with the return value, so it is good for as long as
        // the manager keeps that client.
        timedClient = client.get();
        return client;
    });
    manager = XMPPManager::sharedManager();
    useService(service, service.caFile);

    auto& center = NotificationCenter::defaultCenter();
    // Repeated notifications with the same status collapse: A, A, B, A is recorded as A, B, A.
    center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) {
        const QString status = manager->connectionStatus();
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
    });
    center.addObserver(this, NotificationNames::fetchCredentials, [this](const auto&) { ++credentialRequests; });
}

void SignInFixture::TearDown() {
    // The observers capture this fixture and read the manager, so they go before the manager is
    // reset.
    NotificationCenter::defaultCenter().removeObserver(this);
    CredentialStore::standard().removePassword();
    XMPPManager::resetSharedForTesting();
    XMPPManager::setClientFactory({});
    QCoreApplication::processEvents();
    qInstallMessageHandler(previousHandler);
    capturedLog = nullptr;
    QLoggingCategory::setFilterRules(QString());
    TestEnvironment::TearDown();
}

void SignInFixture::useService(const TestService& target, const QString& caFile) {
    XMPPManager::Service settings;
    settings.domain = target.domain;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = target.port;
    settings.caFile = caFile;
    manager->setService(settings);
}

void SignInFixture::useEndpoint(quint16 port, const QString& caFile) {
    XMPPManager::Service settings;
    settings.domain = service.domain;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.caFile = caFile;
    manager->setService(settings);
}

void SignInFixture::storeAccount(const QString& password) {
    SettingsStore::standard()->setStringForKey(QString::fromLatin1(TestService::phoneUser), SettingsKeys::username);
    ASSERT_TRUE(CredentialStore::standard().writePassword(password).ok());
}

bool SignInFixture::waitForStatus(const QString& status, int timeoutMs) {
    // Searches the whole history, so a status shown earlier satisfies the wait at once.
    return QTest::qWaitFor([&] { return statuses.contains(status); }, timeoutMs);
}

void SignInFixture::expectPasswordNeverLogged() {
    const QString password = QString::fromLatin1(TestService::phonePassword);
    for (const QString& line : std::as_const(log))
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    // Nor in the service's own log (Prosody's or ejabberd's).
    QFile serviceLog(service.logFile);
    // An unopened log would read as empty and let the check below pass, hence the assertion.
    ASSERT_TRUE(serviceLog.open(QIODevice::ReadOnly)) << service.logFile.toStdString();
    EXPECT_FALSE(serviceLog.readAll().contains(password.toUtf8()));
}

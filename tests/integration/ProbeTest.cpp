// velmo-remote --probe, as a user runs it from a shell.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "TestPeer.h"
#include "TestService.h"

namespace {
struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
    QByteArray output;
};

void startProbe(QProcess& probe, const TestService& service, const QString& settingsDir, const QString& password,
                const QString& caFile, int seconds) {
    probe.start(QStringLiteral(VELMO_REMOTE_EXECUTABLE),
                {QStringLiteral("--settings-dir"), settingsDir, QStringLiteral("--service-domain"), service.domain,
                 QStringLiteral("--service-host"), QStringLiteral("127.0.0.1"), QStringLiteral("--service-port"),
                 QString::number(service.port), QStringLiteral("--ca-file"), caFile, QStringLiteral("--username"),
                 QString::fromLatin1(TestService::phoneUser), QStringLiteral("--password-stdin"),
                 QStringLiteral("--probe"), QString::number(seconds)});
    probe.write(password.toUtf8() + "\n");
    probe.closeWriteChannel();
}

ProbeRun runProbe(const QString& settingsDir, const QString& password, const QString& caFile, int seconds) {
    QProcess probe;
    startProbe(probe, TestService::shared(), settingsDir, password, caFile, seconds);
    ProbeRun run;
    // Keep this process's event loop running: the test's own site peer answers meanwhile.
    if (!QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, (seconds + 30) * 1000))
        return run;
    run.exitCode = probe.exitCode();
    const QByteArray out = probe.readAllStandardOutput();
    run.output = out + probe.readAllStandardError();
    run.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}
} // namespace

TEST(ProbeTest, PrintsEachStatusAndExitsOneWithoutRegisteredSites) {
    ASSERT_TRUE(TestService::shared().isValid());
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn());
    QTemporaryDir settings;
    const ProbeRun run =
        runProbe(settings.path(), QString::fromLatin1(TestService::phonePassword), TestService::shared().caFile, 3);
    EXPECT_EQ(run.exitCode, 1) << run.output.constData();
    EXPECT_EQ(
        run.lines,
        (QStringList{QStringLiteral("status: Initializing..."), QStringLiteral("status: Establishing connection..."),
                     QStringLiteral("status: Initializing connection..."), QStringLiteral("status: Authenticating..."),
                     QStringLiteral("status: Discovering online sites...")}))
        << run.output.constData();
    EXPECT_FALSE(run.output.contains(TestService::phonePassword));
    // The account it stored is the one the site saw asking for its environment. The request left
    // within the probe's seconds, which count from the roster on; its way here may take longer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 15000));
}

TEST(ProbeTest, RefusedPasswordExitsTwoAtOnce) {
    ASSERT_TRUE(TestService::shared().isValid());
    QTemporaryDir settings;
    const ProbeRun run = runProbe(settings.path(), QStringLiteral("wrong-password"), TestService::shared().caFile, 60);
    EXPECT_EQ(run.exitCode, 2) << run.output.constData();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("status: Unable to login to service.")));
    EXPECT_TRUE(run.output.contains("alert: Invalid Account: Please check your login information."));
}

TEST(ProbeTest, UntrustedServiceExitsTwo) {
    ASSERT_TRUE(TestService::shared().isValid());
    QTemporaryDir settings;
    const ProbeRun run = runProbe(settings.path(), QString::fromLatin1(TestService::phonePassword),
                                  TestService::shared().otherCaFile, 60);
    EXPECT_EQ(run.exitCode, 2) << run.output.constData();
    EXPECT_EQ(run.lines.value(run.lines.size() - 1), QStringLiteral("status: Unable to connect to service."));
    EXPECT_FALSE(run.output.contains(TestService::phonePassword));
}

// Stopped by the desktop session, a terminal or a service manager (SIGTERM), the app quits as from
// its menu and signs off on the way. With stream management on, a session whose connection only
// dropped is held for a resumption (minutes), the site's reports unacknowledged in it, and no one
// sees the phone go until then.
TEST(ProbeTest, StoppedByATerminationSignalItSignsOffAndTheSiteSeesItGo) {
    QTemporaryDir folder;
    const TestService service =
        TestService::start(folder.path(), {QStringLiteral("--account"), QStringLiteral("phone:Phone-Secret-7f3a"),
                                           QStringLiteral("--account"), QStringLiteral("home:home-pw"),
                                           QStringLiteral("--group"), QStringLiteral("Velmo:phone,home"),
                                           QStringLiteral("--stream-management"), QStringLiteral("on")});
    ASSERT_TRUE(service.isValid());
    TestPeer home(QString::fromLatin1(TestService::homeUser), QString::fromLatin1(TestService::homePassword),
                  QStringLiteral("site"));
    ASSERT_TRUE(home.signIn(service));
    QTemporaryDir settings;
    QProcess probe;
    startProbe(probe, service, settings.path(), QString::fromLatin1(TestService::phonePassword), service.caFile, 60);
    // Signed in: it asks the site for its environment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.received.isEmpty(); }, 20000))
        << probe.readAllStandardOutput().constData() << probe.readAllStandardError().constData();
    const QString phone = home.received[0].from;

    probe.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.left.contains(phone); }, 10000))
        << "the service still holds " << phone.toStdString();
    TestService::stop(folder.path());
}

// The demo's news feed as scripts/run-demo serves it: the fixture made current by scripts/demo-news,
// served by velmo-serve, read by the console, and its linked page opened by the web screen.
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "link/XMPPManager.h"
#include "platform/NetworkActivityIndicator.h"
#include "screens/console/ConsoleViewController.h"
#include "screens/console/WebViewController.h"
#include "support/TestEnvironment.h"
#include "ui/NavigationController.h"

namespace {
// A loopback port that was free a moment ago.
quint16 freePort() {
    // Port 0 lets the system pick the port. The probe stops listening when it is destroyed on
    // return, which frees the port for the server started later. A failed listen gives 0.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

class DemoNewsTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // The factory hands out a null client, so the console is shown without an XMPP connection.
        // TearDown puts an empty factory back, since this setting is static and outlives the test.
        XMPPManager::setClientFactory([] { return std::unique_ptr<XmppClient>(); });
        XMPPManager::resetSharedForTesting();
    }
    void TearDown() override {
        // The screens go first, while the server they load from and the shared manager are still
        // there.
        navigation.reset();
        // A test that failed before the server was started has nothing to stop here.
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
        ConsoleViewController::setDefaultNewsUrl(QUrl());
        XMPPManager::resetSharedForTesting();
        XMPPManager::setClientFactory({});
        NetworkActivityIndicator::shared()->setVisible(false);
        TestEnvironment::TearDown();
    }

    // Writes the news folder as the demo does, for a demo started at `now`, and serves it.
    bool serveDemoNews(const QString& now) {
        // The port is chosen before anything is written because the script is given the base
        // address, and the server must then listen on that same port.
        const quint16 port = freePort();
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QProcess writer;
        writer.start(QStringLiteral(VELMO_SOURCE_DIR "/scripts/demo-news"), {folder.path(), base, now});
        // This is also false when the script cannot be started. ADD_FAILURE is used because the
        // ASSERT macros need a function returning void.
        if (!writer.waitForFinished(10000) || writer.exitCode() != 0) {
            ADD_FAILURE() << writer.readAllStandardError().constData();
            return false;
        }
        server.start(QStringLiteral(VELMO_SERVE_EXECUTABLE),
                     {QStringLiteral("--root"), folder.path(), QStringLiteral("--port"), QString::number(port)});
        // The first output must arrive within ten seconds and contain "serving"; silence or other
        // text gives false, which ends the test at its ASSERT_TRUE.
        return server.waitForReadyRead(10000) && server.readAllStandardOutput().contains("serving");
    }

    // Members are destroyed in reverse order, so the folder is removed only after the process
    // serving it is gone.
    QTemporaryDir folder;
    QString base;
    QProcess server;
    std::unique_ptr<NavigationController> navigation;
};
} // namespace

TEST_F(DemoNewsTest, TheConsoleShowsTheDemoNewsAndOpensTheLinkedPage) {
    // Noon in the tests' time zone, so that the minutes-old items fall on the same day.
    const QDateTime started(QDate(2026, 6, 10), QTime(12, 0), QTimeZone(TestEnvironment::timeZone));
    // The script and the console's clock get the same instant, so ages are exact however long the
    // test runs: "12 minutes ago" is 11:48 and "2 hours, 5 minutes ago" is 09:55, both on June 10.
    ASSERT_TRUE(serveDemoNews(started.toString(Qt::ISODate)));
    ConsoleViewController::setDefaultNewsUrl(QUrl(base + QStringLiteral("/feed.xml")));

    auto* console = new ConsoleViewController;
    console->setClockForTesting([started] { return started; });
    navigation = std::make_unique<NavigationController>(console);
    navigation->resize(320, 411);
    navigation->show();
    navigation->stackWillAppear();
    // qWaitFor keeps the event loop running, which the network reply needs to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->isFetching(); }, 10000));

    ASSERT_EQ(console->numberOfRowsInSection(2), 4);
    const TableCell welcome = console->cell(2, 1);
    EXPECT_EQ(welcome.text, QStringLiteral("Welcome to the Velmo Remote demo"));
    EXPECT_EQ(welcome.detail, QStringLiteral("12 minutes ago"));
    EXPECT_TRUE(welcome.hasDisclosureIndicator());
    const TableCell maintenance = console->cell(2, 2);
    EXPECT_EQ(maintenance.text, QStringLiteral("Service maintenance finished"));
    EXPECT_EQ(maintenance.detail, QStringLiteral("2 hours, 5 minutes ago"));
    EXPECT_FALSE(maintenance.hasDisclosureIndicator()) << "this item has no link";
    const TableCell older = console->cell(2, 3);
    EXPECT_EQ(older.detail, QStringLiteral("June 7, 2026"));
    EXPECT_TRUE(older.hasDisclosureIndicator());

    console->selectRowAtIndexPath({2, 1});
    auto* web = qobject_cast<WebViewController*>(navigation->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->urlString(), base + QStringLiteral("/welcome.html"));
    // The title is checked as well, since a view that has not begun loading is also not loading.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !web->isLoading() && web->pageTitle().contains(QLatin1String("Welcome")); }, 30000))
        << web->pageTitle().toStdString();
}

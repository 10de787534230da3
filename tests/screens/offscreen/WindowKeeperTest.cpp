// The window on a desktop: its place across runs, and commands still queued when it closes.
#include <QFile>
#include <QSettings>

#include "app/Velmo_RemoteAppDelegate.h"
#include "app/WindowKeeper.h"
#include "screens/shell/ApplicationWindow.h"
#include "support/FakeSiteLink.h"
#include "support/FakeXmppClient.h"
#include "support/LogRecorder.h"
#include "support/screens/ScreenTest.h"

namespace {
class WindowKeeperTest : public ScreenTest {};

const QRect movedGeometry(40, 50, 400, 520);
} // namespace

TEST_F(WindowKeeperTest, TheWindowOpensWhereItWasClosed) {
    {
        Velmo_RemoteAppDelegate first;
        first.applicationDidFinishLaunchingWithOptions();
        EXPECT_EQ(first.window()->size(), ApplicationWindow::phoneSize) << "nothing kept yet";
        first.window()->setGeometry(movedGeometry);
        first.window()->close();
    }
    EXPECT_TRUE(QFile::exists(WindowKeeper::geometryFile()));

    Velmo_RemoteAppDelegate second;
    second.applicationDidFinishLaunchingWithOptions();
    EXPECT_EQ(second.window()->geometry(), movedGeometry);
}

TEST_F(WindowKeeperTest, AnUnreadableKeptGeometryLeavesThePhoneSize) {
    {
        QSettings kept(WindowKeeper::geometryFile(), QSettings::IniFormat);
        kept.setValue(QStringLiteral("geometry"), QByteArray("not a geometry"));
    }
    LogRecorder log("velmo.app");
    Velmo_RemoteAppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions();
    EXPECT_EQ(delegate.window()->size(), ApplicationWindow::phoneSize);
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST_F(WindowKeeperTest, ClosingLetsAQueuedCommandGoOut) {
    FakeSiteLink link;
    link.clear();
    XMPPManager::sharedManager()->broadcastCommand(QStringLiteral("velmo:activateDevice(\"lamp\")"));
    ASSERT_EQ(XMPPManager::sharedManager()->pendingIqs().size(), 1u);

    ApplicationWindow window;
    auto* keeper = new WindowKeeper(&window);
    LogRecorder log("velmo.app", QtInfoMsg);
    window.close();

    EXPECT_TRUE(XMPPManager::sharedManager()->pendingIqs().empty());
    EXPECT_EQ(link.scripts(QStringLiteral("velmo:activateDevice")).size(), 1);
    ASSERT_EQ(log.messages().size(), 2);
    EXPECT_TRUE(log.messages().first().contains(QLatin1String("1 queued command")))
        << log.messages().first().toStdString();
    EXPECT_TRUE(log.messages().last().contains(QLatin1String("were sent")));
    EXPECT_EQ(keeper->drainQueue(), 0) << "an empty queue needs no wait";
}

TEST_F(WindowKeeperTest, ClosingGivesUpOnTheQueueAtTheLimitAndSaysSo) {
    FakeSiteLink link;
    link.clear();
    // Three commands of their own (broadcasts of one command to one resource wait only once).
    for (const char* command : {"activateDevice", "deactivateDevice", "activateSnapshot"})
        XMPPManager::sharedManager()->broadcastCommand(
            QStringLiteral("velmo:%1(\"lamp\")").arg(QLatin1String(command)));

    // With no time at all, nothing more goes out; the log names what is lost.
    ApplicationWindow window;
    new WindowKeeper(&window, std::chrono::milliseconds(0));
    LogRecorder log("velmo.app");
    window.close();
    // The first command of an idle queue leaves on the next turn of the event loop; the others
    // wait their half-second turns, which the window does not give them.
    const auto left = XMPPManager::sharedManager()->pendingIqs().size();
    EXPECT_GE(left, 2u);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("%1 queued command(s) were not sent").arg(left)));
}

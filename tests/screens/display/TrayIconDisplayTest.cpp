// The tray icon on a real tray host: trayer, a panel that speaks the XEmbed tray protocol most
// panels still offer, on the test's own display. Clicks and keys go through the X server
// (xdotool), as a user's would: the icon docks, a click shows the window, the other button opens
// the menu, and the menu works by keyboard.
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "model/ScriptCommand.h"
#include "screens/desktop/TrayIcon.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"

namespace {
constexpr int panelHeight = 32;

class TrayIconDisplayTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--height"),
                      QString::number(panelHeight)});
        ASSERT_TRUE(m_host.waitForStarted()) << "trayer is installed by scripts/bootstrap";
    }
    void TearDown() override {
        m_host.kill();
        m_host.waitForFinished();
        ScreenTest::TearDown();
    }

    // Runs xdotool with the arguments; true when it did what it was asked.
    static bool xdotool(const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    }
    static bool clickAt(const QPoint& point, int button) {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QString::number(button)});
    }

    QProcess m_host;
};
} // namespace

TEST_F(TrayIconDisplayTest, DocksInTheTrayAClickShowsTheWindowAndTheMenuWorksByKeyboard) {
    ApplicationModel::sharedModel()->addSnapshot(ModelFixtures::snapshot(R"(<s i="snap-1" n="Evening"/>)"));
    FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QStringLiteral("snap-1"));

    ASSERT_TRUE(QTest::qWaitFor([] { return TrayIcon::isAvailable(); }, 10000)) << "the tray host started";
    TrayIcon icon;
    int shows = 0;
    int quits = 0;
    QObject::connect(&icon, &TrayIcon::showRequested, [&] { ++shows; });
    QObject::connect(&icon, &TrayIcon::quitRequested, [&] { ++quits; });
    icon.show();

    // Taken in by the panel along the bottom edge of the screen.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return icon.geometry().width() > 1 && icon.geometry().top() >= screenHeight - panelHeight; }, 10000))
        << "the icon is at " << icon.geometry().x() << "," << icon.geometry().y() << " (" << icon.geometry().width()
        << "x" << icon.geometry().height() << ")";
    const QPoint centre = icon.geometry().center();

    ASSERT_TRUE(clickAt(centre, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows == 1; }, 5000));

    ASSERT_TRUE(clickAt(centre, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon.menu()->isVisible(); }, 5000));
    QStringList texts;
    for (const QAction* action : icon.menu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Activate Evening"), QStringLiteral("Show Velmo Remote"),
                                  QStringLiteral("Quit")}));
    // The first entry, by keyboard: the favourite snapshot. (Recorded from here: the menu reads the
    // connection's state as it opens, which makes the connection manager the model's sender again.)
    RecordingSiteCommands commands;
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands.requests().size() == 1; }, 5000));
    EXPECT_EQ(commands.requests().first().script, ScriptCommand::activateSnapshot(QStringLiteral("snap-1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !icon.menu()->isVisible(); }, 5000));

    // The last entry, reached upwards from the top: Quit.
    // (A moment after the menu closed, as a user's next click would come: a press at once is
    // taken by the closing menu.)
    QTest::qWait(500);
    ASSERT_TRUE(clickAt(centre, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon.menu()->isVisible(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 5000));
    EXPECT_EQ(shows, 1);
}

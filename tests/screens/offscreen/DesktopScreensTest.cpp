// What a desktop adds: the tray's menu built from the model, the desktop settings, the online
// settings' reconnect switch, and the window that closes into the tray.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include "app/WindowKeeper.h"
#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/FavoritesManager.h"
#include "model/Lamp.h"
#include "model/ScriptCommand.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/desktop/TrayMenuModel.h"
#include "screens/settings/DesktopSettingsViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"
#include "ui/TableView.h"

namespace {
// Drives the desktop parts through their visible results: the tray menu as lines of text, the
// commands its items send, the settings tables and what they store, and whether a closed window
// keeps the application running. Menu tests fill the shared model and mark favourites first,
// because the entries are built from both at the moment of the call. Settings tests click a row
// and then read the store. The shared model is reset before and after each test, inside the base
// fixture's own set-up and tear-down, so devices of one test do not show up in the next.
class DesktopScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ApplicationModel::resetSharedForTesting();
    }
    void TearDown() override {
        ApplicationModel::resetSharedForTesting();
        ScreenTest::TearDown();
    }
    // Gives null when the row's control is not a button, and the tests click the result directly,
    // so pass only rows that hold a switch.
    static QAbstractButton* switchOf(TableViewController* screen, IndexPath indexPath) {
        return qobject_cast<QAbstractButton*>(screen->tableView()->controlForRow(indexPath));
    }
    // The menu as text: one line per item, "-" for a separator, "[x]"/"[ ]" before a switch.
    static QStringList menuText(const QMenu& menu) {
        QStringList lines;
        const auto actions = menu.actions();
        for (const QAction* action : actions) {
            // Separators are sorted out first, and one that carries text is a section heading,
            // written as "# Devices".
            if (action->isSeparator())
                lines << (action->text().isEmpty() ? QStringLiteral("-") : QStringLiteral("# ") + action->text());
            else if (action->isCheckable())
                lines << (action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + action->text();
            else
                lines << action->text();
        }
        return lines;
    }
    // Matches the action's own text, without the "[x] " that menuText() puts before it, and gives
    // null when no item has that text.
    static QAction* actionNamed(const QMenu& menu, const QString& text) {
        const auto actions = menu.actions();
        for (QAction* action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(DesktopScreensTest, TheTrayMenuHoldsTheFavouritesThenShowAndQuit) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    auto lamp = ModelFixtures::deviceOf<Lamp>(R"(<d t="Lamp" i="lamp-1" n="Porch Light" lv="255"/>)");
    auto fan = ModelFixtures::deviceOf<Appliance>(R"(<d t="Appliance" i="fan-1" n="Attic Fan" lv="0"/>)");
    auto door = ModelFixtures::device(R"(<d t="Lock" i="lock-1" n="Front Door"/>)");
    auto other = ModelFixtures::deviceOf<Appliance>(R"(<d t="Appliance" i="fan-2" n="Not a Favourite"/>)");
    auto evening = ModelFixtures::snapshot(R"(<s i="snap-1" n="Evening"/>)");
    auto bell = ModelFixtures::trigger(R"(<t i="trig-1" n="Doorbell"/>)");
    // The casts give the braced list one element type; without them the lamp, appliance and device
    // pointers would not deduce to a common one.
    for (const auto& device :
         {std::shared_ptr<Device>(lamp), std::shared_ptr<Device>(fan), door, std::shared_ptr<Device>(other)})
        model->addDevice(device);
    model->addSnapshot(evening);
    model->addTrigger(bell);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(fan, nullptr);
    // "fan-2" is left unmarked to show that being in the model is not enough, and "lock-1" is
    // marked to show that being a favourite is not enough either.
    for (const char* identifier : {"lamp-1", "fan-1", "lock-1", "snap-1", "trig-1"})
        FavoritesManager::sharedManager()->setFavoriteIdentifier(true, QString::fromLatin1(identifier));

    // The callbacks capture both counters by reference, so the counters are declared before the
    // menu and outlive it.
    int shows = 0;
    int quits = 0;
    QMenu menu;
    TrayMenuModel::fillMenu(
        &menu, TrayMenuModel::entries(), [&] { ++shows; }, [&] { ++quits; });
    // Only appliances and lamps can be switched from the menu: the lock is left out.
    const QStringList expected{QStringLiteral("# Devices"),         QStringLiteral("[x] Porch Light"),
                               QStringLiteral("[ ] Attic Fan"),     QStringLiteral("# Snapshots"),
                               QStringLiteral("Activate Evening"),  QStringLiteral("# Triggers"),
                               QStringLiteral("Fire Doorbell"),     QStringLiteral("-"),
                               QStringLiteral("Show Velmo Remote"), QStringLiteral("Quit")};
    EXPECT_EQ(menuText(menu), expected);

    // In place before the first trigger, since the four requests are read back from it in the
    // order they were made.
    RecordingSiteCommands commands;
    // A switch sends the opposite of its present state: the fan is at level 0 and gets activated,
    // the lamp is at 255 and gets deactivated.
    actionNamed(menu, QStringLiteral("Attic Fan"))->trigger();
    actionNamed(menu, QStringLiteral("Porch Light"))->trigger();
    actionNamed(menu, QStringLiteral("Activate Evening"))->trigger();
    actionNamed(menu, QStringLiteral("Fire Doorbell"))->trigger();
    const QList<RecordingSiteCommands::Request> sent = commands.requests();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].script, ScriptCommand::activateDevice(QStringLiteral("fan-1")));
    EXPECT_EQ(sent[1].script, ScriptCommand::deactivateDevice(QStringLiteral("lamp-1")));
    EXPECT_EQ(sent[2].script, ScriptCommand::activateSnapshot(QStringLiteral("snap-1")));
    EXPECT_EQ(sent[3].script, ScriptCommand::fireTrigger(QStringLiteral("trig-1")));
    EXPECT_EQ(fan->level().toInt(), 255) << "the device shows its new state at once, as its screen does";
    EXPECT_EQ(lamp->level().toInt(), 0);

    // Each item must run its own callback exactly once, so swapped callbacks would go unnoticed by
    // the counts but a missing or doubled call would not.
    actionNamed(menu, QStringLiteral("Show Velmo Remote"))->trigger();
    actionNamed(menu, QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(quits, 1);

    // Rebuilt from the model: the new states, and nothing of an unmarked favourite.
    FavoritesManager::sharedManager()->setFavoriteIdentifier(false, QStringLiteral("snap-1"));
    // The same menu is filled a second time, so the old items have to go first or the text would
    // hold both lists. The empty callbacks are enough because nothing is triggered from here on.
    TrayMenuModel::fillMenu(&menu, TrayMenuModel::entries(), {}, {});
    // The "# Snapshots" heading disappears along with its only entry, as a section without
    // favourites gets no heading.
    const QStringList after{QStringLiteral("# Devices"),         QStringLiteral("[ ] Porch Light"),
                            QStringLiteral("[x] Attic Fan"),     QStringLiteral("# Triggers"),
                            QStringLiteral("Fire Doorbell"),     QStringLiteral("-"),
                            QStringLiteral("Show Velmo Remote"), QStringLiteral("Quit")};
    EXPECT_EQ(menuText(menu), after);
}

TEST_F(DesktopScreensTest, WithoutFavouritesTheMenuIsShowAndQuitAndTheStateFollowsTheConnection) {
    QMenu menu;
    // The separator above the last two items stays even when there is nothing over it.
    TrayMenuModel::fillMenu(&menu, TrayMenuModel::entries(), {}, {});
    EXPECT_EQ(menuText(menu),
              (QStringList{QStringLiteral("-"), QStringLiteral("Show Velmo Remote"), QStringLiteral("Quit")}));

    struct Row {
        const char* status;
        bool connected;
        TrayMenuModel::State state;
    };
    // Four rows have the flag off, yet the first one is Connecting, so the state depends on the
    // status text as well as on the flag. Waiting for a reconnect counts as Disconnected.
    const Row rows[] = {
        {"Initializing connection...", false, TrayMenuModel::State::Connecting},
        {"Discovering online sites...", true, TrayMenuModel::State::Connected},
        {"Unable to login to service.", false, TrayMenuModel::State::Disconnected},
        {"Reconnecting in 8 seconds...", false, TrayMenuModel::State::Disconnected},
        {"Disconnected from service.", false, TrayMenuModel::State::Disconnected},
    };
    XMPPManager* manager = XMPPManager::sharedManager();
    // The manager is shared by the rows, so each sets both the text and the flag and takes nothing
    // over from the row before.
    for (const Row& row : rows) {
        manager->setConnectionStatus(QString::fromLatin1(row.status));
        manager->setConnected(row.connected);
        EXPECT_EQ(TrayMenuModel::state(), row.state) << row.status;
        EXPECT_EQ(TrayMenuModel::toolTip(), QStringLiteral("Velmo Remote\n") + QString::fromLatin1(row.status));
    }
}

TEST_F(DesktopScreensTest, DesktopSettingsKeepTheTraySwitchAndTheNotificationsChoice) {
    auto* desktop = harness.present(new DesktopSettingsViewController);
    EXPECT_EQ(desktop->title(), QStringLiteral("Desktop Settings"));
    EXPECT_EQ(ScreenHarness::tableText(desktop), ScreenHarness::block(R"(
        #
        default "Keep Running in Tray:" switch on
        # Notifications
        default "Off"
        default "Favorites" checkmark
    )"));
    // The switch shown as on and the checkmark at "Favorites" are therefore defaults for missing
    // values, not something stored when the screen opened.
    EXPECT_FALSE(SettingsStore::standard()->contains(SettingsKeys::keepRunningInTray)) << "showing writes nothing";

    switchOf(desktop, {0, 0})->click();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::keepRunningInTray), false);
    harness.tapRow(QStringLiteral("Off"));
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::notifications), QStringLiteral("off"));
    // The checkmark has moved from "Favorites" to "Off": the two rows are one choice, while the
    // switch above them is independent.
    EXPECT_EQ(ScreenHarness::tableText(desktop), ScreenHarness::block(R"(
        #
        default "Keep Running in Tray:" switch off
        # Notifications
        default "Off" checkmark
        default "Favorites"
    )"));
    // Both values must still be found after this call, not just right after the clicks.
    relaunchSettings();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::keepRunningInTray), false);
    EXPECT_EQ(SettingsStore::standard()->stringForKey(SettingsKeys::notifications), QStringLiteral("off"));
}

TEST_F(DesktopScreensTest, TheOnlineSettingsReconnectSwitchIsOnByDefaultAndStored) {
    auto* online = harness.present(new OnlineViewController);
    // Asserted, not expected, because the next line reads a cell of the third section.
    ASSERT_EQ(online->numberOfSections(), 3);
    // The cell is a copy taken before the click, so it describes the default state.
    const TableCell cell = online->cell(2, 0);
    EXPECT_EQ(cell.text, QStringLiteral("Reconnect Automatically:"));
    ASSERT_TRUE(cell.toggle.has_value());
    EXPECT_TRUE(cell.toggle->on);
    EXPECT_TRUE(XMPPManager::sharedManager()->reconnectsAutomatically());
    // One click has to reach both the store and the running manager, which the next two checks
    // look at separately.
    switchOf(online, {2, 0})->click();
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::reconnectAutomatically), false);
    EXPECT_FALSE(XMPPManager::sharedManager()->reconnectsAutomatically());
    EXPECT_EQ(online->cell(1, 0).text, QStringLiteral("Connect to Velmo Online"))
        << "the connect row stays where it was";
}

TEST_F(DesktopScreensTest, ClosingTheWindowHidesItIntoTheTrayOrEndsTheApplication) {
    struct Row {
        bool trayPresent;
        // An empty value means that nothing is stored, which is a different case from a stored
        // false: with a tray, the first keeps the application running and the second ends it.
        std::optional<bool> keepRunning;
        bool staysRunning;
    };
    // Staying in the tray needs a tray and a switch that is not off. In the last row the switch is
    // on, but without a tray the window could not be brought back from it, so closing ends the
    // application.
    const Row rows[] = {{true, std::nullopt, true}, {true, true, true}, {true, false, false}, {false, true, false}};
    for (const Row& row : rows) {
        // The key is removed for an empty value, so that nothing stored earlier can stand in for
        // the default.
        if (row.keepRunning)
            SettingsStore::standard()->setBoolForKey(*row.keepRunning, SettingsKeys::keepRunningInTray);
        else
            SettingsStore::standard()->removeObjectForKey(SettingsKeys::keepRunningInTray);
        QWidget window;
        auto* keeper = new WindowKeeper(&window, std::chrono::milliseconds(50));
        keeper->setTrayPresent(row.trayPresent);
        EXPECT_EQ(keeper->keepsRunningInTray(), row.staysRunning);
        window.show();
        // The window must really be on screen before it is closed, or the later check that it is
        // hidden would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // close() returns false when the close event is ignored, which is how the keeper takes
        // over. Qt leaves such a window visible, so in that case it has to be hidden separately.
        const bool closed = window.close();
        EXPECT_EQ(closed, !row.staysRunning);
        EXPECT_FALSE(window.isVisible()) << "hidden either way";
        // A close the tray takes is not the application's end.
        QCoreApplication::processEvents();
    }
}

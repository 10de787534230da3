// The thermostat's setting screens: mode and fan lists, and the cool and heat point wheels.
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "model/Thermostat.h"
#include "screens/devices/thermostat/ThermostatCoolPointViewController.h"
#include "screens/devices/thermostat/ThermostatFanModeViewController.h"
#include "screens/devices/thermostat/ThermostatHeatPointViewController.h"
#include "screens/devices/thermostat/ThermostatModeViewController.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/PickerView.h"

namespace {
// Fixture for the thermostat screens. A plain root lies at the bottom of the stack, so a screen
// that closes itself after a choice can be recognised by the root being on top again, while sent
// collects the commands the choice caused.
class ThermostatScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The recorder exists before a screen can be pushed, so commands from the very opening of
        // a screen are caught too.
        sent = std::make_unique<RecordingSiteCommands>();
        root = new ViewController;
        navigation = std::make_unique<NavigationController>(root);
        navigation->resize(320, 411);
        navigation->show();
        navigation->stackWillAppear();
    }
    void TearDown() override {
        // The stack with its screens goes before the recorder, so no screen is left that could
        // still send something once the recorder is gone.
        navigation.reset();
        sent.reset();
        ScreenTest::TearDown();
    }

    // The thermostat is set before the push so that the screen opens with its values. Handling the
    // pending events afterwards lets work queued by the opening finish before the test looks at
    // it. The stack keeps the screen, so callers do not delete it.
    template <typename Screen> Screen* push(const std::shared_ptr<Thermostat>& thermostat) {
        auto* screen = new Screen;
        screen->setThermostat(thermostat);
        navigation->pushViewController(screen, false);
        QCoreApplication::processEvents();
        return screen;
    }
    // The attributes are pasted into the element as they are: "hp='68'" gives a Hall thermostat
    // with a heat point of 68, and the default leaves mode, points and fan state unset. Single
    // quotes spare the C++ strings their escapes.
    static std::shared_ptr<Thermostat> thermostat(const char* attributes = "") {
        const QByteArray xml = QByteArray("<d t='Thermostat' i='t-1' n='Hall' ") + attributes + "/>";
        return ModelFixtures::deviceOf<Thermostat>(xml.constData());
    }
    // Returns a list and not one text, so that no checked row and several checked rows both fail a
    // comparison with a single name.
    static QStringList checked(TableViewController* screen) {
        QStringList rows;
        for (int row = 0; row < screen->numberOfRowsInSection(0); ++row)
            if (screen->cell(0, row).hasCheckmark())
                rows << screen->cell(0, row).text;
        return rows;
    }
    // Turns the wheel as the user would and waits until it is at rest.
    static void turn(PickerView* picker, int row) {
        // The spy must exist before the wheel turns. wait() notices just signals that arrive after
        // it starts, so the count is tested first for a wheel that has already come to rest. A
        // failed assertion leaves this helper but not the calling test.
        QSignalSpy rested(picker, &PickerView::didSelectRow);
        picker->turnToRow(row);
        ASSERT_TRUE(rested.count() > 0 || rested.wait(3000));
    }

    QStringList commands() const { return sent->scripts(QStringLiteral("velmo:")); }

    std::unique_ptr<RecordingSiteCommands> sent;
    std::unique_ptr<NavigationController> navigation;
    // Handed to the navigation controller in SetUp and not deleted here; it must not be used after
    // navigation has been reset.
    ViewController* root = nullptr;
};
} // namespace

TEST_F(ThermostatScreensTest, ModeListChecksTheCurrentModeAndSendsTheChoice) {
    const auto hall = thermostat("md='Auto'");
    auto* screen = push<ThermostatModeViewController>(hall);
    EXPECT_EQ(screen->title(), QStringLiteral("Thermostat Mode"));
    EXPECT_EQ(screen->options(), (QStringList{"Off", "Auto", "Heat", "Cool"}));
    EXPECT_EQ(screen->cell(0, 0).reuseIdentifier, QStringLiteral("ThermostatModeCell"));
    EXPECT_EQ(checked(screen), QStringList{"Auto"});
    EXPECT_EQ(navigation->backgroundImageName(), QStringLiteral("cloth.png"));

    // Row 2 is "Heat". The choice changes the model at once without an answer from a site, closes
    // the screen and sends a single command.
    screen->selectRowAtIndexPath({0, 2});
    EXPECT_EQ(hall->mode(), QStringLiteral("Heat"));
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setMode_forThermostat(\"Heat\", \"t-1\")")});

    // A mode none of the options names checks no row.
    const auto eco = thermostat("md='Eco'");
    // The first screen was popped by its own selection, so this one opens directly above the root.
    auto* other = push<ThermostatModeViewController>(eco);
    EXPECT_TRUE(checked(other).isEmpty());
}

// The rows run from active to off: row 0 activates the fan and row 1 deactivates it. The
// thermostat starts with no fan state, which reads as off, so choosing row 1 first repeats what is
// already checked.
TEST_F(ThermostatScreensTest, FanListSendsEvenAnUnchangedState) {
    const auto hall = thermostat();
    auto* screen = push<ThermostatFanModeViewController>(hall);
    EXPECT_EQ(screen->title(), QStringLiteral("Fan State"));
    EXPECT_EQ(checked(screen), QStringList{"Off"});
    screen->selectRowAtIndexPath({0, 1});
    EXPECT_FALSE(hall->fanActive());
    // fanActive() is false both for a missing state and for a stored one; the key tells the two
    // apart and shows that the choice was written.
    EXPECT_TRUE(hall->containsKey(QStringLiteral("thermostat_fan_active")));
    EXPECT_EQ(navigation->topViewController(), root);

    // The earlier screen has been popped, so a new one is pushed for the second choice and the old
    // pointer is overwritten.
    screen = push<ThermostatFanModeViewController>(hall);
    screen->selectRowAtIndexPath({0, 0});
    EXPECT_TRUE(hall->fanActive());
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("velmo:deactivateFanForThermostat(\"t-1\")"),
                                       QStringLiteral("velmo:activateFanForThermostat(\"t-1\")")}));
}

TEST_F(ThermostatScreensTest, CoolPointWheelWithoutAPoint) {
    const auto hall = thermostat();
    auto* screen = push<ThermostatCoolPointViewController>(hall);
    PickerView* picker = screen->picker();
    EXPECT_EQ(screen->title(), QStringLiteral("Set Cool Point"));
    // Row numbers equal degrees, as row 75 shows. Rows 0 to 127 make 128 temperatures, and
    // "Unknown" follows as row 128 because this thermostat has no cool point.
    ASSERT_EQ(picker->rows().size(), 129);
    EXPECT_EQ(picker->rows().at(75), QStringLiteral("75°"));
    EXPECT_EQ(picker->rows().at(128), QStringLiteral("Unknown"));
    EXPECT_EQ(picker->selectedRow(), 128);
    EXPECT_EQ(screen->currentPoint()->text(), QStringLiteral("Unknown"));
    // Opening turned the wheel itself: nothing was sent.
    QTest::qWait(50);
    // The short wait runs the event loop, so a rest reported late by the opening turn would have
    // been caught here.
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(recorded.alerts.isEmpty());

    turn(picker, 75);
    EXPECT_EQ(hall->coolPoint().toInt(), 75);
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setCoolPoint_forThermostat(75, \"t-1\")")});
    // Unlike the mode and fan lists, a wheel screen stays open after a choice, so the user can go
    // on turning.
    EXPECT_EQ(navigation->topViewController(), screen);
    // The label does not follow the wheel: the model already holds 75 while the text still reads
    // as it did on opening.
    EXPECT_EQ(screen->currentPoint()->text(), QStringLiteral("Unknown"));

    // Emptied so that the check after the next turn speaks for the "Unknown" row alone.
    sent->clear();
    turn(picker, 128);
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(recorded.alerts[0].title, QStringLiteral("Invalid Cool Point"));
    EXPECT_EQ(recorded.alerts[0].message, QStringLiteral("Please select a valid temperature."));
    EXPECT_EQ(recorded.alerts[0].button, QStringLiteral("OK"));
    EXPECT_TRUE(commands().isEmpty());
    // The refused row leaves the earlier choice of 75 in the model instead of clearing it.
    EXPECT_EQ(hall->coolPoint().toInt(), 75);
}

TEST_F(ThermostatScreensTest, HeatPointWheelOpensOnThePoint) {
    const auto hall = thermostat("hp='68'");
    auto* screen = push<ThermostatHeatPointViewController>(hall);
    PickerView* picker = screen->picker();
    EXPECT_EQ(screen->title(), QStringLiteral("Set Heat Point"));
    // One row fewer than the cool wheel above: this thermostat has its point, so there is no
    // "Unknown" row.
    EXPECT_EQ(picker->rows().size(), 128);
    EXPECT_EQ(picker->selectedRow(), 68);
    EXPECT_EQ(screen->currentPoint()->text(), QStringLiteral("68°"));
    QTest::qWait(50);
    EXPECT_TRUE(commands().isEmpty());

    // The arrow keys turn it one row; each rest sends.
    picker->setFocus();
    QSignalSpy rested(picker, &PickerView::didSelectRow);
    // The key goes to the focused wheel and moves it from row 68 to row 69; the model and the
    // command follow when it comes to rest.
    QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_TRUE(rested.wait(3000));
    EXPECT_EQ(hall->heatPoint().toInt(), 69);
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setHeatPoint_forThermostat(69, \"t-1\")")});
}

// The wheel draws its rows itself, so the list and its items exist for assistive tools through
// this interface, and their indexes must match the row numbers.
TEST_F(ThermostatScreensTest, WheelIsAListOfItsRowsForAssistiveTools) {
    const auto hall = thermostat("hp='68'");
    auto* screen = push<ThermostatHeatPointViewController>(hall);
    PickerView* picker = screen->picker();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 128);
    QAccessibleInterface* row = list->child(70);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("70°"));
    EXPECT_FALSE(row->state().selected);
    EXPECT_TRUE(list->child(68)->state().selected);
    EXPECT_EQ(list->indexOfChild(row), 70);

    QSignalSpy rested(picker, &PickerView::didSelectRow);
    // Pressing the item turns the wheel to it, and the command goes out when the wheel rests, just
    // as it does for a turn by key or mouse.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(rested.wait(3000));
    // The interface obtained before the turn is asked again, so it must read the selection live
    // and not remember it.
    EXPECT_TRUE(row->state().selected);
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setHeatPoint_forThermostat(70, \"t-1\")")});
}

TEST_F(ThermostatScreensTest, MouseFlickComesToRestOnARow) {
    const auto hall = thermostat("cp='50'");
    auto* screen = push<ThermostatCoolPointViewController>(hall);
    PickerView* picker = screen->picker();
    QSignalSpy rested(picker, &PickerView::didSelectRow);
    // Drag up by three and a bit rows, held still before lifting: rests three rows on.
    const QPoint start(160, 150);
    QTest::mousePress(picker, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 10; ++step) {
        // Built by hand to say that the left button is held while no button caused the event,
        // which is how Qt describes a drag. Ten steps of 13 pixels carry the pointer from y 150 up
        // to y 20.
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 150 - step * 13),
                         picker->mapToGlobal(QPoint(160, 150 - step * 13)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(picker, &move);
    }
    // The pause lets the speed of the drag die away before the release. Without it the wheel could
    // run on past the third row.
    QTest::qWait(120);
    // Lifted where the last move ended, 150 - 130 = 20, so the release adds no further movement.
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(160, 20));
    ASSERT_TRUE(rested.count() > 0 || rested.wait(3000));
    EXPECT_EQ(picker->selectedRow(), 53);
    // The wheel starts at row 50 and passes 51 and 52, but a single command for 53 is sent: rows
    // gone by on the way do not count as choices.
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setCoolPoint_forThermostat(53, \"t-1\")")});
}

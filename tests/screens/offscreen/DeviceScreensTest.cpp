// The device screen: the chooser, the panel's state, its drag and release rules, its drawing, and
// the control panels of appliances, lamps, thermostats, house codes and chimes.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "model/Appliance.h"
#include "model/Lamp.h"
#include "model/Thermostat.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/SettingsKeys.h"
#include "platform/SettingsStore.h"
#include "screens/devices/ApplianceControllerView.h"
#include "screens/devices/DeviceControllerView.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/DeviceWidgetView.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "screens/devices/recorder/TivoViewController.h"
#include "screens/devices/thermostat/ThermostatControllerView.h"
#include "screens/devices/thermostat/ThermostatCoolPointViewController.h"
#include "screens/devices/thermostat/ThermostatHeatPointViewController.h"
#include "screens/devices/thermostat/ThermostatModeViewController.h"
#include "support/ModelFixtures.h"
#include "support/RecordingSiteCommands.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/PickerView.h"
#include "ui/RoundedButton.h"
#include "ui/SliderControl.h"

namespace {
// Fixture that puts one device's screen on a real navigation stack and replaces the site with a
// recorder. A test calls open() with a device from ModelFixtures, drives the panel or its controls
// by mouse, touch, key or accessibility action, and then checks three things: the widget, the
// device model and the scripts returned by commands(). The recorder keeps collecting until it is
// cleared, so a test that sends in several steps either clears it between them or expects the
// whole list in order.
class DeviceScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        sent = std::make_unique<RecordingSiteCommands>();
    }
    void TearDown() override {
        // The stack goes before the recorder and the base fixture, the reverse of the set-up
        // order, so a screen that is still alive never outlasts what was set up before it.
        navigation.reset();
        sent.reset();
        ScreenTest::TearDown();
    }

    // The device's screen from the chooser, pushed on a shown stack.
    DeviceViewController* open(const std::shared_ptr<Device>& device) {
        // The chooser can also return screens of other classes, such as the camera list, and for
        // those this helper gives nullptr. Callers here pass kinds whose screen is a
        // DeviceViewController and use the result without a check.
        auto* screen = qobject_cast<DeviceViewController*>(DeviceViewController::controllerForDevice(device));
        if (!screen)
            return nullptr;
        // Assigning a new stack destroys the one from an earlier call, so a test that opens a
        // second device must fetch its screen, panel and buttons again. The plain ViewController
        // is the root underneath, which lets a test pop the device screen and see it leave.
        navigation = std::make_unique<NavigationController>(new ViewController);
        // The width matters to later checks: a thermostat button at x 20 and 280 wide leaves 20 on
        // the right of 320.
        navigation->resize(320, 411);
        navigation->show();
        navigation->stackWillAppear();
        navigation->pushViewController(screen, false);
        // Lets events queued by the show and the push be delivered before a test reads positions
        // or state.
        QCoreApplication::processEvents();
        return screen;
    }

    // Sends the event straight to the widget and returns once it is handled, so a test can check
    // the effect on the next line. Qt reports a move with no button of its own but with the left
    // one held, and a release with the left button as its cause but none held any more; the two
    // values follow that.
    static void mouse(QWidget* widget, QEvent::Type type, QPointF local) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, widget->mapToGlobal(local.toPoint()), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Drags the panel's tab with the mouse so that the finger ends `parentY` below the parent's top.
    static void dragTabTo(DeviceControllerView* panel, qreal parentY) {
        // A point 20 above the panel's lower edge lies on the tab, which takes up the lowest 55.
        const QPointF start(100, panel->height() - 20);
        mouse(panel, QEvent::MouseButtonPress, start);
        // Mouse positions are local to the panel, so the target in the parent is converted by
        // subtracting the panel's y. With the panel closed at 55 - H, a target of 110 becomes H +
        // 55. After the move the panel stands at 110 - H and the same finger is at local H, which
        // is why the release point is computed afresh.
        const QPointF end(100, parentY - panel->y());
        mouse(panel, QEvent::MouseMove, end);
        // The panel has followed the finger: the end point in its new position.
        const QPointF lifted(100, parentY - panel->y());
        mouse(panel, QEvent::MouseButtonRelease, lifted);
    }
    // Waits up to two seconds for the panel to reach the expected place, then returns where it
    // really is, so a failed comparison prints the true position instead of a mere timeout. One is
    // added to both sides because qFuzzyCompare does not work when a value is zero.
    static qreal settledY(DeviceControllerView* panel, qreal expected) {
        (void)QTest::qWaitFor([&] { return qFuzzyCompare(panel->y() + 1, expected + 1); }, 2000);
        return panel->y();
    }

    // The panel's commands (the history requests the chart makes for a device with no events name
    // no script).
    QStringList commands() const { return sent->scripts(QStringLiteral("velmo:")); }

    std::unique_ptr<RecordingSiteCommands> sent;
    std::unique_ptr<NavigationController> navigation;
};

// The tests count on these values: lamp-1 appears in the scripts and in the settings key, Porch is
// the screen's title, and 128 is the level the slider starts at.
const char* lampXml = R"(<d t="Lamp" i="lamp-1" n="Porch" l="Garden" lv="128"/>)";
} // namespace

// Each row pairs a device type with the class of screen it must get. The last row holds a type
// with no screen of its own and shows the fallback, the plain DeviceViewController, which Lock and
// two of the sensors get as well.
TEST_F(DeviceScreensTest, ChooserTestsTheKindsInOrder) {
    const struct {
        const char* type;
        const char* screen;
    } cases[] = {
        {"Lamp", "LampViewController"},
        {"Appliance", "ApplianceViewController"},
        {"Thermostat", "ThermostatViewController"},
        {"Controller", "ControllerViewController"},
        {"Motion Sensor", "MotionSensorViewController"},
        {"House", "HouseViewController"},
        {"Chime", "ChimeViewController"},
        {"Lock", "DeviceViewController"},
        {"Power Meter Sensor", "DeviceViewController"},
        {"Aperture Sensor", "DeviceViewController"},
        {"Camera", "CameraListViewController"},
        {"TiVo Digital Video Recorder", "TivoViewController"},
        {"Something New", "DeviceViewController"},
    };
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<d i='x' n='X' t='") + c.type + "'/>";
        const auto device = ModelFixtures::device(xml.constData());
        // The screen is not pushed on a stack here, so the test owns it and deletes it at the end
        // of each pass.
        std::unique_ptr<ViewController> screen(DeviceViewController::controllerForDevice(device));
        ASSERT_TRUE(screen) << c.type;
        // The name from the meta-object is that of the exact class. A cast would not do, since a
        // lamp screen would also pass as a DeviceViewController.
        EXPECT_STREQ(screen->metaObject()->className(), c.screen) << c.type;
        std::shared_ptr<Device> given;
        // The camera and recorder screens are reached through casts of their own. A screen that
        // matches none of the three leaves the pointer null, and the comparison below then fails.
        if (auto* deviceScreen = qobject_cast<DeviceViewController*>(screen.get()))
            given = deviceScreen->device();
        else if (auto* camera = qobject_cast<CameraListViewController*>(screen.get()))
            given = camera->device();
        else if (auto* recorder = qobject_cast<TivoViewController*>(screen.get()))
            given = recorder->device();
        // Compares the shared pointers, so the screen must hold the very device it was given and
        // not an equal copy.
        EXPECT_EQ(given, device) << c.type;
    }
    EXPECT_EQ(DeviceViewController::controllerForDevice(nullptr), nullptr);
}

// The rule behind the table: a global setting of true opens the panel whatever is stored for the
// device. Otherwise the device's own value decides, and if it has none the global value does, with
// open as the default when neither is set. A global false is therefore only a default, as the last
// row shows: false with a stored true gives an open panel.
TEST_F(DeviceScreensTest, PanelStateFollowsTheGlobalAndPerDeviceSettings) {
    const auto lamp = ModelFixtures::device(lampXml);
    SettingsStore* settings = SettingsStore::standard();
    const QString perDevice = SettingsKeys::controlsVisible(QStringLiteral("lamp-1"));
    const struct {
        // An empty optional means the key is absent, which is a different case from false: with
        // nothing stored, an absent global setting opens the panel and a false one closes it.
        std::optional<bool> showControls;
        std::optional<bool> stored;
        bool open;
    } cases[] = {
        {std::nullopt, std::nullopt, true}, {std::nullopt, false, false}, {true, false, true},
        {false, std::nullopt, false},       {false, true, true},
    };
    for (const auto& c : cases) {
        // Both keys are removed first, or a value from the previous row would stand in for one
        // this row leaves unset.
        settings->removeObjectForKey(SettingsKeys::showControls);
        settings->removeObjectForKey(perDevice);
        if (c.showControls)
            settings->setBoolForKey(*c.showControls, SettingsKeys::showControls);
        if (c.stored)
            settings->setBoolForKey(*c.stored, perDevice);
        std::unique_ptr<ViewController> screen(DeviceViewController::controllerForDevice(lamp));
        EXPECT_EQ(qobject_cast<DeviceViewController*>(screen.get())->controlsVisible(), c.open)
            << c.showControls.value_or(-1) << " " << c.stored.value_or(-1);
    }
}

TEST_F(DeviceScreensTest, PanelStateIsKeptPerDeviceOnLeaving) {
    // The global setting has to be false here. If it were true the panel would open anyway, and
    // the second open() would prove nothing about the stored value.
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::showControls);
    const auto lamp = ModelFixtures::device(lampXml);
    DeviceViewController* screen = open(lamp);
    DeviceControllerView* panel = screen->controls();
    EXPECT_FALSE(screen->controlsVisible());
    EXPECT_EQ(panel->y(), panel->closedY());

    // Passing false moves the panel without an animation, so its place can be read at once.
    panel->show(false);
    EXPECT_TRUE(screen->controlsVisible());
    navigation->popViewController(false);
    // The setting is read after the pop, as leaving the screen is when the state has to be on
    // record. The reopened screen then starts open although the global setting is still false.
    EXPECT_EQ(SettingsStore::standard()->boolForKey(SettingsKeys::controlsVisible(QStringLiteral("lamp-1"))), true);
    screen = open(lamp);
    EXPECT_TRUE(screen->controlsVisible());
    EXPECT_EQ(screen->controls()->y(), screen->controls()->openY());
}

TEST_F(DeviceScreensTest, PanelPositionsAndDragRules) {
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::showControls);
    DeviceViewController* screen = open(ModelFixtures::device(lampXml));
    DeviceControllerView* panel = screen->controls();
    const qreal H = panel->height();
    ASSERT_EQ(H, DeviceViewController::panelHeight);
    // The panel hangs from the parent's top and slides as a whole, so its lower edge is y + H.
    // Closed, that edge is at 55 and just the tab shows; open, it is at 197, with 142 of the body
    // above the tab.
    EXPECT_EQ(panel->closedY(), 55 - H);
    EXPECT_EQ(panel->openY(), 55 + 142 - H);
    // The area for controls is the full height less the 55 of the tab, whatever the panel's
    // position.
    EXPECT_EQ(panel->mutableArea(), QRectF(0, 0, panel->width(), H - 55));

    // Lifted 100 below the top: closed again. 110: open.
    dragTabTo(panel, 100);
    EXPECT_FALSE(screen->controlsVisible());
    // The state changes on release, but the panel still has to travel to its resting place, so the
    // state is checked directly and the position through settledY().
    EXPECT_EQ(settledY(panel, 55 - H), 55 - H);
    dragTabTo(panel, 110);
    EXPECT_TRUE(screen->controlsVisible());
    EXPECT_EQ(settledY(panel, 55 + 142 - H), 55 + 142 - H);

    // Outside the band (at or below 55 + F) the panel neither follows nor changes state.
    panel->hide(false);
    const QPointF start(100, H - 20);
    mouse(panel, QEvent::MouseButtonPress, start);
    // The band ends at 55 + 142 = 197, so a finger at 300 is outside it. The panel is checked
    // after both the move and the release, since either could wrongly move it.
    mouse(panel, QEvent::MouseMove, QPointF(100, 300 - panel->y()));
    EXPECT_EQ(panel->y(), 55 - H);
    mouse(panel, QEvent::MouseButtonRelease, QPointF(100, 300 - panel->y()));
    EXPECT_FALSE(screen->controlsVisible());
    EXPECT_EQ(panel->y(), 55 - H);

    // Within the band the lower edge follows the finger.
    mouse(panel, QEvent::MouseButtonPress, start);
    // The finger at 150 is above the limit of 197, so the lower edge goes to it and y becomes 150
    // - H. The conversion uses the panel's y at that moment, and the release below converts again
    // because the panel has moved.
    mouse(panel, QEvent::MouseMove, QPointF(100, 150 - panel->y()));
    EXPECT_EQ(panel->y(), 150 - H);
    mouse(panel, QEvent::MouseButtonRelease, QPointF(100, 150 - panel->y()));
    EXPECT_TRUE(screen->controlsVisible());

    // A tap on the body, away from the controls, closes it.
    panel->show(false);
    // This point is 12 above the top of the tab, so it is on the body. Press and release are at
    // the same place, which makes it a tap and not a drag.
    mouse(panel, QEvent::MouseButtonPress, QPointF(160, H - 55 - 12));
    mouse(panel, QEvent::MouseButtonRelease, QPointF(160, H - 55 - 12));
    EXPECT_FALSE(screen->controlsVisible());
}

// Here the touches are sent to the panel's parent in the parent's own coordinates, so unlike the
// mouse helper no conversion is needed while the panel moves.
TEST_F(DeviceScreensTest, TouchDragsThePanelToo) {
    SettingsStore::standard()->setBoolForKey(false, SettingsKeys::showControls);
    DeviceViewController* screen = open(ModelFixtures::device(lampXml));
    DeviceControllerView* panel = screen->controls();
    const qreal H = panel->height();
    QTouchDevice* touchscreen = QTest::createTouchDevice();
    QWidget* parent = panel->parentWidget();
    // The closed panel covers the parent from 0 to 55, so a touch at 40 lands on the tab. Each
    // QTest::touchEvent sequence is sent when its temporary object is destroyed at the end of the
    // statement, so the checks that follow see its effect.
    QTest::touchEvent(parent, touchscreen).press(0, QPoint(100, 40), parent);
    QTest::touchEvent(parent, touchscreen).move(0, QPoint(100, 160), parent);
    EXPECT_EQ(panel->y(), 160 - H);
    QTest::touchEvent(parent, touchscreen).release(0, QPoint(100, 160), parent);
    EXPECT_TRUE(screen->controlsVisible());
    // The finger left the tab at 160, inside the band, and the panel still has to go on to its
    // full opening at 197.
    EXPECT_EQ(settledY(panel, 55 + 142 - H), 55 + 142 - H);

    // A touch on the body closes it.
    QTest::touchEvent(parent, touchscreen).press(0, QPoint(160, 5), parent);
    // With the panel open the tab starts at 142 in the parent, so a touch at 5 is on the body.
    QTest::touchEvent(parent, touchscreen).release(0, QPoint(160, 5), parent);
    EXPECT_FALSE(screen->controlsVisible());
}

TEST_F(DeviceScreensTest, PanelDrawsItsBodyTabAndShortDescription) {
    DeviceViewController* screen = open(ModelFixtures::device(lampXml));
    DeviceControllerView* panel = screen->controls();
    const int H = panel->height();
    QImage image(panel->size(), QImage::Format_ARGB32);
    // White underneath makes the translucent body measurable and shows untouched pixels as exactly
    // 255.
    image.fill(Qt::white);
    // The panel's own drawing only: no window background, no controls.
    panel->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Reads one pixel as a grey from 0 to 255. The body should give 0.1 * 0.9 * 255 + 0.1 * 255,
    // about 48: nine tenths of the dark grey plus the tenth of white that shines through.
    auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // Body: 0.1 grey at 0.9 over white.
    EXPECT_NEAR(grey(160, 20), 0.1 * 0.9 * 255 + 0.1 * 255, 3);
    // Left edge: the 0.25 grey stroke.
    EXPECT_NEAR(grey(2, 100), 0.25 * 255, 12);
    // The tab hangs below the left part only.
    EXPECT_NEAR(grey(250, H - 12), 0.1 * 0.9 * 255 + 0.1 * 255, 3);
    // This point is level with the tab but to the right of it, where nothing may be painted.
    EXPECT_EQ(grey(290, H - 20), 255);
    // Rounded lower corners: the very corner stays white.
    EXPECT_EQ(grey(3, H - 3), 255);
    EXPECT_EQ(grey(260, H - 3), 255);
    // The short description in white on the tab, starting 16 from the left.
    int white = 0;
    // Starting at the image width makes a missing text fail the upper limit below as well, instead
    // of passing as a text at the left edge.
    int leftmost = image.width();
    // The scan keeps inside the tab, clear of its edges and rounded corners, whose white
    // background would count as text. The body at about 48 and the stroke at about 64 are far
    // below the limit of 240, so what remains is the lettering.
    for (int y = H - 52; y < H - 8; ++y)
        for (int x = 5; x < 255; ++x)
            if (grey(x, y) > 240) {
                ++white;
                leftmost = qMin(leftmost, x);
            }
    EXPECT_GT(white, 100);
    // The first bright pixel may lie up to 4 to the right of the text's origin, since a letter has
    // some space on its left and its smoothed edge is too dim to count.
    EXPECT_GE(leftmost, 16);
    EXPECT_LE(leftmost, 20);
}

TEST_F(DeviceScreensTest, TitleStarAndBlackChart) {
    const auto lamp = ModelFixtures::device(lampXml);
    DeviceViewController* screen = open(lamp);
    EXPECT_EQ(screen->title(), QStringLiteral("Porch"));
    ASSERT_TRUE(screen->rightBarButtonItem());
    EXPECT_EQ(screen->rightBarButtonItem()->imageName, QStringLiteral("star-small.png"));
    EXPECT_EQ(screen->rightBarButtonItem()->accessibleName(), QStringLiteral("Favorite"));
    EXPECT_TRUE(screen->rightBarButtonItem()->checkable);

    int posted = 0;
    const void* poster = nullptr;
    // The observer is registered under this fixture and writes to two local variables by
    // reference. It must be removed before the test returns, or a later post would write to
    // variables that no longer exist.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                    [&](const NotificationCenter::Notification& n) {
                                                        ++posted;
                                                        poster = n.object;
                                                    });
    // Runs the button's action directly. Each run flips the favourite and posts once, so the two
    // runs bring the star back to plain and the count to 2.
    screen->rightBarButtonItem()->action();
    EXPECT_TRUE(lamp->favorite());
    EXPECT_EQ(screen->rightBarButtonItem()->imageName, QStringLiteral("star-small-yellow.png"));
    EXPECT_TRUE(screen->rightBarButtonItem()->checked);
    screen->rightBarButtonItem()->action();
    EXPECT_FALSE(lamp->favorite());
    EXPECT_EQ(screen->rightBarButtonItem()->imageName, QStringLiteral("star-small.png"));
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(poster, screen);
    NotificationCenter::defaultCenter().removeObserver(this);

    // The sampled pixel is in the lower right corner, far below the panel, so it shows the chart's
    // background.
    const QImage chart = screen->widget()->grab().toImage();
    EXPECT_EQ(chart.pixelColor(chart.width() - 5, chart.height() - 5), QColor(Qt::black));
}

// An appliance is only off or on, so a released value goes to the nearer end: 127 gives 0 and 128
// gives 255. The first row also shows that a release is sent even when the level stays as it was,
// since the fan starts at 0.
TEST_F(DeviceScreensTest, ApplianceSliderSnapsAndSwitches) {
    const struct {
        int released;
        int level;
        const char* command;
    } cases[] = {
        {127, 0, "velmo:deactivateDevice(\"fan-1\")"},
        {128, 255, "velmo:activateDevice(\"fan-1\")"},
        {3, 0, "velmo:deactivateDevice(\"fan-1\")"},
    };
    const auto fan = ModelFixtures::deviceOf<Appliance>(R"(<d t="Appliance" i="fan-1" n="Fan" lv="0"/>)");
    DeviceViewController* screen = open(fan);
    auto* panel = qobject_cast<ApplianceControllerView*>(screen->controls());
    ASSERT_TRUE(panel && panel->slider());
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(panel->slider());
    ASSERT_TRUE(slider && slider->valueInterface());
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    for (const auto& c : cases) {
        sent->clear();
        // Setting the value through the accessibility interface counts as a finished release, so
        // the snapping and the sending happen at once, without a drag.
        slider->valueInterface()->setCurrentValue(c.released);
        EXPECT_EQ(fan->level().toInt(), c.level) << c.released;
        // The slider must jump to the snapped level too, or it would stay at the released value
        // while the device is at 0 or 255.
        EXPECT_EQ(panel->slider()->value(), c.level) << c.released;
        EXPECT_EQ(commands(), QStringList{QString::fromLatin1(c.command)}) << c.released;
    }
}

// The released value is rounded to the nearest multiple of 32 and limited to 255. So 15 gives 0,
// 16 gives 32, 100 / 32 = 3.125 gives 96, and 240 / 32 = 7.5 rounds up to 256 and is cut to 255.
// The script carries the level divided by 255 with six decimals: 96 / 255 = 0.376471.
TEST_F(DeviceScreensTest, LampSliderDimsInStepsOf32) {
    const struct {
        int released;
        int level;
        const char* argument;
    } cases[] = {
        {15, 0, "0.000000"},    {16, 32, "0.125490"},   {100, 96, "0.376471"},
        {128, 128, "0.501961"}, {240, 255, "1.000000"}, {255, 255, "1.000000"},
    };
    const auto lamp = ModelFixtures::deviceOf<Lamp>(lampXml);
    DeviceViewController* screen = open(lamp);
    auto* panel = qobject_cast<ApplianceControllerView*>(screen->controls());
    ASSERT_TRUE(panel && panel->slider());
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(panel->slider());
    for (const auto& c : cases) {
        // Moves the slider away from the value about to be released, so that each row is a real
        // change. The row for 128 therefore starts from 0. This must come before the recorder is
        // cleared.
        panel->slider()->setValue(c.released == 128 ? 0 : 128);
        sent->clear();
        slider->valueInterface()->setCurrentValue(c.released);
        EXPECT_EQ(lamp->level().toInt(), c.level) << c.released;
        EXPECT_EQ(
            commands(),
            QStringList{QStringLiteral("velmo:setLevel_forDevice(%1, \"lamp-1\")").arg(QLatin1String(c.argument))})
            << c.released;
    }
}

TEST_F(DeviceScreensTest, SliderSendsOnceWhenReleasedOrOnAKey) {
    const auto lamp = ModelFixtures::deviceOf<Lamp>(lampXml);
    DeviceViewController* screen = open(lamp);
    SliderControl* slider = qobject_cast<ApplianceControllerView*>(screen->controls())->slider();
    ASSERT_EQ(slider->value(), 128);

    // A drag reports nothing until the finger is lifted.
    const QPointF from = slider->thumbCenter(128);
    mouse(slider, QEvent::MouseButtonPress, from);
    // Two moves at different places, so a slider that sent while being dragged would be caught
    // here.
    mouse(slider, QEvent::MouseMove, slider->thumbCenter(180));
    mouse(slider, QEvent::MouseMove, slider->thumbCenter(200));
    EXPECT_TRUE(commands().isEmpty());
    // Released at 200: 200 / 32 = 6.25 rounds to 6, which is level 192, and 192 / 255 = 0.752941.
    mouse(slider, QEvent::MouseButtonRelease, slider->thumbCenter(200));
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setLevel_forDevice(0.752941, \"lamp-1\")")});
    EXPECT_EQ(lamp->level().toInt(), 192);

    // One arrow key is one release, at the next level the lamp takes.
    sent->clear();
    slider->setFocus();
    // From 192 the next step up is 224, and 224 / 255 = 0.878431.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:setLevel_forDevice(0.878431, \"lamp-1\")")});
    // Setting the slider from code sends nothing.
    sent->clear();
    // The refresh from the device sets the slider in the same way, so if this sent a command,
    // every reported level would go back to the site as a new order.
    slider->setValue(10);
    EXPECT_TRUE(commands().isEmpty());
}

// The keys of a row are pressed one after another on the same slider, so each expected level
// starts from the one before. A key goes to the neighbouring step and does not simply add 32: from
// 100, Left gives 96, while 100 - 32 = 68 would round to 64. From 255, Left gives 224, the step
// below the shortened last one.
TEST_F(DeviceScreensTest, KeysStepToTheNextLevelTheDeviceTakes) {
    const struct {
        const char* xml;
        bool switchesOnly;
        int step;
        std::vector<std::pair<Qt::Key, int>> keys; // each key and the level it leaves (-1: sends nothing)
    } cases[] = {
        // An appliance: off and on.
        {R"(<d t="Appliance" i="fan-1" n="Fan" lv="0"/>)",
         false,
         255,
         {{Qt::Key_Right, 255},
          {Qt::Key_Up, -1},
          {Qt::Key_Left, 0},
          {Qt::Key_Down, -1},
          {Qt::Key_PageUp, 255},
          {Qt::Key_PageDown, 0}}},
        // A lamp: steps of 32, 255 at the top.
        {R"(<d t="Lamp" i="lamp-1" n="Porch" lv="192"/>)",
         false,
         32,
         {{Qt::Key_Right, 224},
          {Qt::Key_Right, 255},
          {Qt::Key_Right, -1},
          {Qt::Key_Left, 224},
          {Qt::Key_Down, 192},
          {Qt::Key_PageDown, 160},
          {Qt::Key_PageUp, 192},
          {Qt::Key_Home, 0},
          {Qt::Key_End, 255}}},
        // A level the site reported between two steps goes to the step on the side of the key.
        {R"(<d t="Lamp" i="lamp-1" n="Porch" lv="100"/>)", false, 32, {{Qt::Key_Right, 128}}},
        {R"(<d t="Lamp" i="lamp-1" n="Porch" lv="100"/>)", false, 32, {{Qt::Key_Left, 96}}},
        // A lamp that only switches: off and full.
        {R"(<d t="Lamp" i="lamp-1" n="Porch" lv="0"/>)", true, 255, {{Qt::Key_Up, 255}, {Qt::Key_Down, 0}}},
    };
    for (const auto& c : cases) {
        const auto device = ModelFixtures::deviceOf<Appliance>(c.xml);
        // The flag is set before the screen is opened, so the slider is built for a lamp that only
        // switches and reports a step of 255 instead of 32.
        if (c.switchesOnly)
            device->setObjectForKey(true, QStringLiteral("device_unidirectional"));
        DeviceViewController* screen = open(device);
        SliderControl* slider = qobject_cast<ApplianceControllerView*>(screen->controls())->slider();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
        ASSERT_TRUE(accessible && accessible->valueInterface()) << c.xml;
        // The step announced to assistive tools has to agree with what the keys do.
        EXPECT_EQ(accessible->valueInterface()->minimumStepSize().toInt(), c.step) << c.xml;
        slider->setFocus();
        for (const auto& [key, level] : c.keys) {
            const QVariant before = device->level();
            sent->clear();
            QTest::keyClick(slider, key);
            const QString where = QStringLiteral("%1 key %2").arg(QLatin1String(c.xml)).arg(key, 0, 16);
            // A key pressed at the end of the range must neither send a command nor touch the
            // device's level.
            if (level < 0) {
                EXPECT_TRUE(commands().isEmpty()) << where.toStdString();
                EXPECT_EQ(device->level(), before) << where.toStdString();
                continue;
            }
            EXPECT_EQ(device->level().toInt(), level) << where.toStdString();
            EXPECT_EQ(slider->value(), level) << where.toStdString();
            // Only the number of scripts is checked, because their wording is covered by the
            // slider tests above.
            EXPECT_EQ(commands().size(), 1) << where.toStdString();
        }
    }
}

// The flag changes the levels but not the script. Values snap to the ends as for an appliance, 100
// to 0 and 140 to 255, yet the lamp still sends setLevel with 0 or 1 rather than activate or
// deactivate.
TEST_F(DeviceScreensTest, UnidirectionalLampSwitchesButStillSetsALevel) {
    const auto lamp = ModelFixtures::deviceOf<Lamp>(lampXml);
    lamp->setObjectForKey(true, QStringLiteral("device_unidirectional"));
    DeviceViewController* screen = open(lamp);
    QAccessibleInterface* slider =
        QAccessible::queryAccessibleInterface(qobject_cast<ApplianceControllerView*>(screen->controls())->slider());
    slider->valueInterface()->setCurrentValue(100);
    EXPECT_EQ(lamp->level().toInt(), 0);
    slider->valueInterface()->setCurrentValue(140);
    EXPECT_EQ(lamp->level().toInt(), 255);
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("velmo:setLevel_forDevice(0.000000, \"lamp-1\")"),
                                       QStringLiteral("velmo:setLevel_forDevice(1.000000, \"lamp-1\")")}));
}

TEST_F(DeviceScreensTest, SliderFollowsTheDevicesLevelOnRefresh) {
    const auto lamp = ModelFixtures::deviceOf<Lamp>(lampXml);
    DeviceViewController* screen = open(lamp);
    SliderControl* slider = qobject_cast<ApplianceControllerView*>(screen->controls())->slider();
    lamp->setLevel(64); // posts "view_refresh"
    EXPECT_EQ(slider->value(), 64);
    // An invalid QVariant stands for a level that is not known, and the slider shows it as 0.
    lamp->setLevel(QVariant());
    EXPECT_EQ(slider->value(), 0);
    // Changes that come from the model must move the slider without sending anything back.
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(DeviceScreensTest, ThermostatButtonsShowItsSettings) {
    const auto known =
        ModelFixtures::deviceOf<Thermostat>(R"(<d t="Thermostat" i="t-1" n="Hall" md="Heat" cp="78" hp="68"/>)");
    // The fan's state is set under its own key here, while mode and set points come from the XML
    // attributes.
    known->setObjectForKey(1, QStringLiteral("thermostat_fan_active"));
    DeviceViewController* screen = open(known);
    auto* panel = qobject_cast<ThermostatControllerView*>(screen->controls());
    ASSERT_TRUE(panel && panel->heatButton());
    EXPECT_EQ(panel->heatButton()->text(), QStringLiteral("Heat Point: 68°"));
    EXPECT_EQ(panel->coolButton()->text(), QStringLiteral("Cool Point: 78°"));
    EXPECT_EQ(panel->modeButton()->text(), QStringLiteral("Mode: Heat"));
    EXPECT_EQ(panel->fanButton()->text(), QStringLiteral("Fan: On"));
    // The button spans 255 to 292, which leaves 20 up to 312. The fan button starts at 166 and
    // ends at 302.
    EXPECT_EQ(panel->heatButton()->geometry(), QRect(20, 312 - 57, 280, 37));
    EXPECT_EQ(panel->fanButton()->geometry(), QRect(166, 312 - 151, 136, 37));

    const auto unknown = ModelFixtures::deviceOf<Thermostat>(R"(<d t="Thermostat" i="t-2" n="Attic"/>)");
    screen = open(unknown);
    panel = qobject_cast<ThermostatControllerView*>(screen->controls());
    // A set point or mode the device does not have reads as Unknown, but a missing fan value reads
    // as Off.
    EXPECT_EQ(panel->heatButton()->text(), QStringLiteral("Heat Point: Unknown"));
    EXPECT_EQ(panel->coolButton()->text(), QStringLiteral("Cool Point: Unknown"));
    EXPECT_EQ(panel->modeButton()->text(), QStringLiteral("Mode: Unknown"));
    EXPECT_EQ(panel->fanButton()->text(), QStringLiteral("Fan: Off"));
}

TEST_F(DeviceScreensTest, ControlsAreBuiltOnceAcrossAppearances) {
    const auto thermostat = ModelFixtures::deviceOf<Thermostat>(R"(<d t="Thermostat" i="t-1" n="Hall" md="Auto"/>)");
    DeviceViewController* screen = open(thermostat);
    auto* panel = qobject_cast<ThermostatControllerView*>(screen->controls());
    ASSERT_TRUE(panel && panel->modeButton());
    // The mode button, pressed by its title as an assistive tool would, opens the mode screen.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(panel->modeButton());
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Mode: Auto"));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits until the mode screen is on top and the push has finished, so that the pop below does
    // not fall into a running animation.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return qobject_cast<ThermostatModeViewController*>(navigation->topViewController()) &&
               !navigation->isAnimating();
    }));
    navigation->popViewController(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigation->topViewController(), screen);
    // Coming back makes the screen appear a second time. If the controls were built on each
    // appearance there would now be eight buttons.
    EXPECT_EQ(panel->findChildren<RoundedButton*>().size(), 4);
}

TEST_F(DeviceScreensTest, ThermostatPanelShowsEachChoiceWhenItsScreenReturns) {
    const auto hall =
        ModelFixtures::deviceOf<Thermostat>(R"(<d t="Thermostat" i="t-1" n="Hall" md="Auto" cp="78" hp="68"/>)");
    DeviceViewController* screen = open(hall);
    auto* panel = qobject_cast<ThermostatControllerView*>(screen->controls());
    ASSERT_TRUE(panel && panel->modeButton());
    // Waits until the top screen meets the given condition and no animation is running. It is used
    // both for arriving at a setting screen and for coming back from it.
    const auto settled = [&](auto isWanted) {
        return QTest::qWaitFor([&] { return isWanted(navigation->topViewController()) && !navigation->isAnimating(); });
    };
    const struct {
        RoundedButton* button;
        std::function<void(ViewController*)> choose;
        const char* shown;
    } cases[] = {
        // The lists go back by themselves once a row is chosen.
        {panel->modeButton(),
         [](ViewController* top) {
             static_cast<TableViewController*>(top)->selectRowAtIndexPath({0, 2});
         },
         "Mode: Heat"},
        {panel->fanButton(),
         [](ViewController* top) {
             static_cast<TableViewController*>(top)->selectRowAtIndexPath({0, 0});
         },
         "Fan: On"},
        // The wheels stay until the user goes back.
        {panel->heatButton(),
         [this](ViewController* top) {
             PickerView* picker = static_cast<ThermostatHeatPointViewController*>(top)->picker();
             // The spy is created before the wheel turns, so a signal sent at once is not missed.
             // wait() only notices signals that arrive after it is called, which is why the count
             // is tested first.
             QSignalSpy rested(picker, &PickerView::didSelectRow);
             picker->turnToRow(72);
             // A failed ASSERT leaves only this lambda, not the test. The pop is then skipped, and
             // the wait for the device screen in the loop below ends the test.
             ASSERT_TRUE(rested.count() > 0 || rested.wait(3000));
             navigation->popViewController(true);
         },
         "Heat Point: 72°"},
        {panel->coolButton(),
         [this](ViewController* top) {
             PickerView* picker = static_cast<ThermostatCoolPointViewController*>(top)->picker();
             QSignalSpy rested(picker, &PickerView::didSelectRow);
             picker->turnToRow(80);
             ASSERT_TRUE(rested.count() > 0 || rested.wait(3000));
             navigation->popViewController(true);
         },
         "Cool Point: 80°"},
    };
    for (const auto& c : cases) {
        // The old text is kept to prove that the button changed. Without it a row whose choice
        // equals the starting value would pass even if the panel were never updated.
        const QString before = c.button->text();
        c.button->click();
        ASSERT_TRUE(settled([&](ViewController* top) { return top != screen; })) << c.shown;
        c.choose(navigation->topViewController());
        // For the two lists this wait also proves that they close by themselves, as their
        // functions do not pop anything.
        ASSERT_TRUE(settled([&](ViewController* top) { return top == screen; })) << c.shown;
        // No site event has come: the panel shows what the setting screen wrote.
        EXPECT_NE(before, QString::fromUtf8(c.shown));
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.shown));
    }
    // One script for each choice, in the order of the table, so a wheel that also sent while
    // turning past other rows would fail here.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("velmo:setMode_forThermostat(\"Heat\", \"t-1\")"),
                                       QStringLiteral("velmo:activateFanForThermostat(\"t-1\")"),
                                       QStringLiteral("velmo:setHeatPoint_forThermostat(72, \"t-1\")"),
                                       QStringLiteral("velmo:setCoolPoint_forThermostat(80, \"t-1\")")}));
}

TEST_F(DeviceScreensTest, HouseAndChimeButtonsSendTheirCommands) {
    DeviceViewController* screen = open(ModelFixtures::device(R"(<d t="House" i="house-a" n="A" a="A"/>)"));
    // findChildren returns the buttons in their order under the parent, and the expected scripts
    // below depend on that order: all off, lights on, lights off.
    const auto buttons = screen->controls()->findChildren<RoundedButton*>();
    ASSERT_EQ(buttons.size(), 3);
    for (RoundedButton* button : buttons)
        button->click();
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("velmo:allOffForHouse(\"house-a\")"),
                                       QStringLiteral("velmo:lightsOnForHouse(\"house-a\")"),
                                       QStringLiteral("velmo:lightsOffForHouse(\"house-a\")")}));
    // The full height depends on the number of buttons: three need 157 and the single chime button
    // 77, a difference of 40 for each extra button.
    EXPECT_EQ(screen->controls()->fullSize().height(), 157);

    sent->clear();
    // Opening the chime replaces the stack, so the house's buttons must not be used after this
    // line.
    screen = open(ModelFixtures::device(R"(<d t="Chime" i="chime-1" n="Door"/>)"));
    const auto ring = screen->controls()->findChildren<RoundedButton*>();
    ASSERT_EQ(ring.size(), 1);
    EXPECT_EQ(ring[0]->text(), QStringLiteral("Ring Chime"));
    ring[0]->click();
    EXPECT_EQ(commands(), QStringList{QStringLiteral("velmo:ringDevice(\"chime-1\")")});
    EXPECT_EQ(screen->controls()->fullSize().height(), 77);
}

TEST_F(DeviceScreensTest, KindsWithoutControlsHaveNoPanel) {
    DeviceViewController* screen = open(ModelFixtures::device(R"(<d t="Lock" i="lock-1" n="Front Door"/>)"));
    // A lock has no controls, so controls() is null and code that uses the panel must check for
    // it. The screen itself still opens and shows the device's name.
    EXPECT_EQ(screen->controls(), nullptr);
    EXPECT_EQ(screen->title(), QStringLiteral("Front Door"));
}

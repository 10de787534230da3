// The device map drawn by QtLocation's QML Map on a real display (Xvfb): the pins of the devices
// with a usable position where the map puts their coordinates, and the chosen device's callout.
#include <QGeoCoordinate>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include "model/ApplicationModel.h"
#include "model/MobileDevice.h"
#include "screens/devices/phone/MapView.h"
#include "screens/devices/phone/MobileDeviceLocationViewController.h"
#include "support/ModelFixtures.h"
#include "support/screens/EmptyTableScreen.h"
#include "support/screens/ScreenTest.h"
#include "ui/TableViewController.h"

namespace {
class DeviceMapDisplayTest : public ScreenTest {};

bool isPinRed(QRgb pixel) {
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}
} // namespace

TEST_F(DeviceMapDisplayTest, ShowsAPinForEveryUsablePositionAndTheChosenDevicesCallout) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto chosen = ModelFixtures::deviceOf<MobileDevice>(
        R"(<d t="Mobile Device" i="P1" n="Kitchen iPhone" m="iPhone 3GS" lat="37.5" lon="-122.25"/>)");
    model->addDevice(chosen);
    model->addDevice(
        ModelFixtures::device(R"(<d t="Mobile Device" i="P2" n="Cabin iPhone" lat="38.5" lon="-122.25"/>)"));
    model->addDevice(ModelFixtures::device(R"(<d t="Mobile Device" i="P3" n="Nowhere" lat="0.00005" lon="5"/>)"));
    model->addDevice(
        ModelFixtures::device(R"(<d t="Mobile Device" i="P4" n="Nearby iPhone" lat="37.8" lon="-122.1"/>)"));

    harness.present(new EmptyTableScreen);
    auto* screen = new MobileDeviceLocationViewController;
    screen->setDevice(chosen);
    harness.push(screen);
    MapView* view = screen->mapView();
    auto* quick = qobject_cast<QQuickWidget*>(view->mapSurface());
    ASSERT_TRUE(quick) << "a display with OpenGL draws the QML map";
    ASSERT_EQ(quick->status(), QQuickWidget::Ready)
        << qPrintable(quick->errors().isEmpty() ? QString() : quick->errors().first().toString());
    QObject* map = quick->rootObject()->findChild<QObject*>(QStringLiteral("deviceMap"));
    ASSERT_TRUE(map);

    // Three pins: the chosen device's and the others with a usable position.
    QList<QQuickItem*> pins;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pins = quick->rootObject()->findChildren<QQuickItem*>(QStringLiteral("pin"));
            return pins.size() == 3;
        },
        10000))
        << pins.size();
    // The chosen device's callout opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->selectedAnnotations().isEmpty(); }, 5000));
    QTest::qWait(200);

    const QImage frame = quick->grabFramebuffer();
    if (qEnvironmentVariableIsSet("VELMO_MAP_FRAME"))
        frame.save(qEnvironmentVariable("VELMO_MAP_FRAME"));
    // The region is centred on the chosen device and spans 1.25 times the box of all: the device
    // nearby is in view, the one a degree north (the box's other end) just beyond the top.
    for (const QGeoCoordinate& coordinate : {QGeoCoordinate(37.5, -122.25), QGeoCoordinate(37.8, -122.1)}) {
        QPointF point;
        ASSERT_TRUE(QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, point),
                                              Q_ARG(QGeoCoordinate, coordinate), Q_ARG(bool, true)));
        ASSERT_FALSE(qIsNaN(point.x())) << "inside the region shown";
        // The pin's head sits 23 points above its tip, which is at the coordinate.
        const QPoint head = (point + QPointF(0, -23)).toPoint() * frame.devicePixelRatio();
        ASSERT_TRUE(frame.rect().contains(head));
        EXPECT_TRUE(isPinRed(frame.pixel(head))) << coordinate.toString().toStdString() << " at " << head.x() << ","
                                                 << head.y() << " is " << std::hex << frame.pixel(head);
    }
    QPointF north;
    ASSERT_TRUE(QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, north),
                                          Q_ARG(QGeoCoordinate, QGeoCoordinate(38.5, -122.25)), Q_ARG(bool, false)));
    EXPECT_LT(north.y(), 0);
    // The map is centred on the chosen device: its pin's tip is in the middle.
    QPointF chosenPoint;
    ASSERT_TRUE(QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, chosenPoint),
                                          Q_ARG(QGeoCoordinate, QGeoCoordinate(37.5, -122.25)), Q_ARG(bool, true)));
    EXPECT_NEAR(chosenPoint.x(), quick->width() / 2.0, 2);
    EXPECT_NEAR(chosenPoint.y(), quick->height() / 2.0, 2);
    // Only the chosen pin is selected, and its callout says the name. (Selecting made the pins
    // again: they are looked up afresh.)
    pins = quick->rootObject()->findChildren<QQuickItem*>(QStringLiteral("pin"));
    ASSERT_EQ(pins.size(), 3);
    int selected = 0;
    for (QQuickItem* pin : pins)
        if (QQmlProperty::read(pin, QStringLiteral("selected")).toBool()) {
            ++selected;
            EXPECT_EQ(QQmlProperty::read(pin, QStringLiteral("title")).toString(), QStringLiteral("Kitchen iPhone"));
        }
    EXPECT_EQ(selected, 1);
}

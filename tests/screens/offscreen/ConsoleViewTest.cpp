// The drawn console panel.
#include <QImage>
#include <QPainter>

#include "ScreenTest.h"
#include "app/NotificationNames.h"
#include "screens/ConsoleView.h"

namespace {
class ConsoleViewTest : public ScreenTest {
protected:
    QImage render(ConsoleView& view) {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        view.render(&image);
        return image;
    }
};

bool near(QColor actual, QColor expected) {
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2 &&
           qAbs(actual.blue() - expected.blue()) <= 2;
}
} // namespace

TEST_F(ConsoleViewTest, StatusBoxColourFollowsTheConnection) {
    XMPPManager::sharedManager()->setConnectionStatus(QStringLiteral("Unable to connect to service."));
    ConsoleView view;
    view.resize(320, 200);
    QImage image = render(view);
    // Outside the inset: black. Inside the box, right of the text: the status colour.
    EXPECT_TRUE(near(image.pixelColor(3, 3), Qt::black));
    const QColor darkRed = QColor::fromRgbF(0.5, 0, 0);
    EXPECT_TRUE(near(image.pixelColor(300, 18), darkRed)) << image.pixelColor(300, 18).name().toStdString();
    // The grey rim on the box's top edge.
    EXPECT_TRUE(near(image.pixelColor(160, 11), QColor::fromRgbF(0.5, 0.5, 0.5)))
        << image.pixelColor(160, 11).name().toStdString();

    XMPPManager::sharedManager()->setConnected(true);
    image = render(view);
    EXPECT_TRUE(near(image.pixelColor(300, 18), QColor::fromRgbF(0, 0.5, 0)));
}

TEST_F(ConsoleViewTest, WithoutSitesOnlyTheStatusBoxIsDrawn) {
    ConsoleView view;
    view.resize(320, 200);
    const QImage image = render(view);
    const qreal statusBottom = 10.5 + 0.5 +
                               QFontMetricsF([] {
                                   QFont font(QStringLiteral("Helvetica"));
                                   font.setPixelSize(13);
                                   return font;
                               }())
                                   .height() +
                               10;
    for (int y = int(statusBottom) + 3; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_TRUE(near(image.pixelColor(x, y), Qt::black)) << x << "," << y;
    }
}

TEST_F(ConsoleViewTest, RoundedRectFillsThenStrokes) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 2));
    painter.setBrush(Qt::red);
    ConsoleView::roundedRect(painter, QRectF(5, 5, 30, 30), 5);
    painter.end();
    EXPECT_TRUE(near(image.pixelColor(20, 20), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(20, 5), Qt::blue)) << "edge stroked over the fill";
    EXPECT_TRUE(near(image.pixelColor(5, 5), Qt::white)) << "corners are rounded";
}

TEST_F(ConsoleViewTest, ObservesOnceShownAndStopsWhenDestroyed) {
    auto& center = NotificationCenter::defaultCenter();
    const int before = center.observerCount(NotificationNames::xmppUpdated);
    const int modelBefore = center.observerCount(NotificationNames::modelUpdated);
    {
        ConsoleView view;
        view.resize(100, 100);
        EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before);
        view.show();
        EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before + 1);
        EXPECT_EQ(center.observerCount(NotificationNames::modelUpdated), modelBefore + 1);
    }
    EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before);
}

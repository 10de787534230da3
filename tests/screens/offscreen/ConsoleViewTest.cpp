// The drawn console panel.
#include <QImage>
#include <QPainter>

#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/console/ConsoleView.h"
#include "support/screens/ScreenTest.h"

#include <QAccessible>

namespace {
// Checks the console panel by painting it into an image and comparing single pixels, so the view
// need not be on screen for the colour tests. The connection state, the sites and the observers
// live in shared objects: a test changes those first, then renders or queries the view. Where a
// position depends on text height, it is worked out from font metrics or from the rectangles the
// draw methods return. The last tests cover the life of the observers and the name given to a
// screen reader.
class ConsoleViewTest : public ScreenTest {
protected:
    QImage render(ConsoleView& view) {
        // Magenta is a colour no test expects, so a pixel the view fails to paint cannot pass for
        // its black background.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        view.render(&image);
        return image;
    }
};

// Compares channel by channel with a tolerance of 2, because a fraction such as 0.5 falls between
// two of the 256 steps (127.5) and may land on either side. Alpha is not compared.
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

    // Only the flag changes here, the status text stays the same, so the turn from red to green
    // must come from the flag.
    XMPPManager::sharedManager()->setConnected(true);
    image = render(view);
    EXPECT_TRUE(near(image.pixelColor(300, 18), QColor::fromRgbF(0, 0.5, 0)));
}

TEST_F(ConsoleViewTest, WithoutSitesOnlyTheStatusBoxIsDrawn) {
    ConsoleView view;
    view.resize(320, 200);
    const QImage image = render(view);
    // The box's height follows the font in use, so its bottom is computed: with a font height of
    // 15 it is 10.5 + 0.5 + 15 + 10 = 36, and the scan below starts at y = 39, clear of the rim.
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
    // A pen 2 wide is centred on the edge, so the top stroke covers y 4 to 6 and pixel (20, 5) is
    // blue. With square corners (5, 5) would be blue as well, and only rounding leaves it white.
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
    // The center is shared and may already have observers, so the counts are compared with these
    // starting values, not with 0.
    const int before = center.observerCount(NotificationNames::xmppUpdated);
    const int modelBefore = center.observerCount(NotificationNames::modelUpdated);
    {
        ConsoleView view;
        view.resize(100, 100);
        // Building and resizing the view must register nothing; show() does that.
        EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before);
        view.show();
        EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before + 1);
        EXPECT_EQ(center.observerCount(NotificationNames::modelUpdated), modelBefore + 1);
    }
    EXPECT_EQ(center.observerCount(NotificationNames::xmppUpdated), before);
}

TEST_F(ConsoleViewTest, SitesBoxIsWhiteWithOneEntryPerSite) {
    ConsoleView view;
    view.resize(320, 200);
    // The sites go into the shared model, where drawVisibleNodes() finds them: it is handed only a
    // painter and an area.
    for (const char* name : {"Home", "Lake House"}) {
        auto site = std::make_shared<Site>();
        site->setName(QString::fromUtf8(name));
        ApplicationModel::sharedModel()->addSite(site);
    }
    // This image only gives the painter something to draw on. The test uses the rectangles
    // returned by the two draw methods, not the pixels.
    QImage image(view.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    const QRectF status = view.drawConnectionStatus(painter, QRectF(10.5, 10.5, 300, 180));
    // The sites' area starts 10 below the status box and loses the same amount of height, so its
    // bottom edge stays where it was.
    const QRectF area(10.5, 10.5 + status.height() + 10, 300, 180 - status.height() - 10);
    const QRectF box = view.drawVisibleNodes(painter, area);
    painter.end();
    EXPECT_EQ(box.topLeft(), area.topLeft() + QPointF(0.5, 0.5));
    EXPECT_EQ(box.width(), 300);
    QFont name(QStringLiteral("Helvetica"));
    name.setPixelSize(13);
    QFont network(QStringLiteral("Helvetica"));
    network.setPixelSize(12);
    const qreal entry = QFontMetricsF(name).boundingRect(QStringLiteral("Home")).height() +
                        QFontMetricsF(network).boundingRect(QStringLiteral("Network Status: Unknown")).height() + 10;
    EXPECT_NEAR(box.height(), 2 * entry, 2);

    // The rectangle measured above picks the pixels here, so the areas passed by hand must match
    // the layout the view uses when it paints itself.
    const QImage drawn = render(view);
    // Inside the sites box, right of the texts and below the first entry's device count: white.
    EXPECT_TRUE(near(drawn.pixelColor(230, int(box.top() + box.height() / 2)), Qt::white));
    EXPECT_TRUE(near(drawn.pixelColor(200, int(box.bottom() + 6)), Qt::black)) << "nothing below the box";
}

// (Qt sends the name-change events only to a live accessibility bridge, which offscreen has not.)
TEST_F(ConsoleViewTest, AScreenReaderReadsTheStatusAsItChanges) {
    XMPPManager::sharedManager()->setConnectionStatus(QStringLiteral("Unable to connect to service."));
    ConsoleView view;
    view.resize(320, 200);
    // Showing comes before the notification below, since the view observes only once shown.
    view.show();
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::StaticText);
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("Unable to connect to service."));

    XMPPManager::sharedManager()->setConnectionStatus(QStringLiteral("Connected."));
    NotificationCenter::defaultCenter().postNotification(NotificationNames::xmppUpdated);
    // The same interface object is asked again, so the name must be read from the current status
    // and not kept from the first query.
    EXPECT_EQ(panel->text(QAccessible::Name), QStringLiteral("Connected."));
}

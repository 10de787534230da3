// The web screen on a real web engine (Xvfb), with pages from a local server.
#include <functional>

#include <QDesktopServices>
#include <QTest>

#include "LocalHttpServer.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/UrlOpener.h"
#include "screens/console/ConsoleViewController.h"
#include "screens/console/WebViewController.h"
#include "support/LogRecorder.h"
#include "support/screens/EmptyTableScreen.h"
#include "support/screens/ScreenTest.h"
#include "ui/ActionSheetPresenter.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableViewController.h"

namespace {
// Serves a small page from a local server and presents an empty table as the bottom screen, so
// that open() has something to push the web screen onto.
class WebViewControllerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(server.listen());
        server.setResponse(QStringLiteral("/page.html"),
                           {200, "<html><body><h1>Maintenance</h1></body></html>", "text/html", {}});
        harness.present(new EmptyTableScreen);
    }
    // Title and address are set before the push, so the screen has both by the time it appears.
    // The title is also what the action sheet is expected to carry.
    WebViewController* open(const QString& urlString) {
        auto* web = new WebViewController;
        web->setTitle(QStringLiteral("Maintenance"));
        web->setUrlString(urlString);
        return harness.push(web);
    }

    LocalHttpServer server;
};

// Stands in for the desktop's handler of one scheme (QDesktopServices::setUrlHandler).
class DesktopHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> handed;
public slots:
    // Called by its name through the meta-object system, which is why the class needs Q_OBJECT,
    // the method has to be a slot taking a QUrl, and the moc output is included at the end.
    void open(const QUrl& url) { handed.append(url); }
};
} // namespace

TEST_F(WebViewControllerTest, LoadsThePageWithTheActivityIndicatorShownMeanwhile) {
    QList<bool> indicator;
    // Connected before the screen is opened, or the first change could be missed. The navigation
    // controller is the context object, so the connection to the shared indicator ends with it.
    QObject::connect(NetworkActivityIndicator::shared(), &NetworkActivityIndicator::visibilityChanged,
                     harness.navigation(), [&](bool visible) { indicator.append(visible); });
    const QUrl page = server.url(QStringLiteral("/page.html"));
    WebViewController* web = open(page.toString());
    // Both conditions are needed: isLoading() may still be false before the load begins, and the
    // request is counted before the page has finished.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestCount(QStringLiteral("/page.html")) == 1 && !web->isLoading(); }, 30000));
    // The whole sequence is compared, so a second flicker such as true, false, true, false fails
    // as well.
    EXPECT_EQ(indicator, (QList<bool>{true, false})) << "shown while the page loads";
    EXPECT_EQ(web->pageUrl(), page);
    ASSERT_TRUE(harness.navigation()->navigationBar()->rightItem().has_value());
    EXPECT_EQ(harness.navigation()->navigationBar()->rightItem()->systemItem, BarButtonItem::SystemItem::Action);
}

TEST_F(WebViewControllerTest, ActionSheetOpensThePageInTheBrowserUnlessCancelled) {
    WebViewController* web = open(server.url(QStringLiteral("/page.html")).toString());
    ASSERT_TRUE(harness.tapRightButton());
    ASSERT_EQ(recorded.sheets.size(), 1);
    const ActionSheet sheet = recorded.sheets.front();
    EXPECT_EQ(sheet.title, QStringLiteral("Maintenance"));
    EXPECT_EQ(sheet.cancelButtonTitle, QStringLiteral("Cancel"));
    EXPECT_EQ(sheet.otherButtonTitles, QStringList{QStringLiteral("Launch in Safari")});

    // The recorded sheet can be answered more than once, so Cancel and then the browser entry are
    // tried on the same one.
    ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Cancel")));
    EXPECT_TRUE(recorded.openedUrls.isEmpty());
    EXPECT_EQ(harness.top(), web) << "cancel keeps the page";
    ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Launch in Safari")));
    ASSERT_EQ(recorded.openedUrls.size(), 1);
    EXPECT_EQ(recorded.openedUrls.front(), server.url(QStringLiteral("/page.html")));
}

TEST_F(WebViewControllerTest, AddressesOtherThanHttpAreNeitherLoadedNorHandedOn) {
    WebViewController* web = open(QStringLiteral("file:///etc/hostname"));
    // Nothing is expected to happen, so there is no condition to wait for; the fixed pause gives a
    // load time to start if one were going to.
    QTest::qWait(300);
    // An engine left without a page may report an empty address or one of its own, so anything but
    // a file address passes.
    EXPECT_TRUE(web->pageUrl().isEmpty() || web->pageUrl().scheme() != QStringLiteral("file"));
    web->webActions();
    // The sheet still offers the entry and choosing it succeeds; the refusal comes after the
    // choice, when no address is opened.
    ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Launch in Safari")));
    EXPECT_TRUE(recorded.openedUrls.isEmpty());
}

TEST_F(WebViewControllerTest, ConsoleNewsRowOpensItsLinkInTheWebScreen) {
    // A feed with one item, whose link leads back to the page on the same server, so the request
    // count at the end proves that the row's link was followed.
    server.setResponse(QStringLiteral("/feed.xml"),
                       {200,
                        "<rss><channel><item><title>Maintenance</title><link>" +
                            server.url(QStringLiteral("/page.html")).toEncoded() + "</link></item></channel></rss>",
                        "application/rss+xml",
                        {}});
    ConsoleViewController::setDefaultNewsUrl(server.url(QStringLiteral("/feed.xml")));
    auto* console = harness.present(new ConsoleViewController);
    // The news arrives after the screen is presented, and there is no row to tap until it has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->newsItems().isEmpty(); }, 10000));
    ASSERT_TRUE(harness.tapRow(QStringLiteral("Maintenance")));
    auto* web = harness.topAs<WebViewController>();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), QStringLiteral("Maintenance"));
    EXPECT_EQ(web->urlString(), server.url(QStringLiteral("/page.html")).toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/page.html")) == 1; }, 30000));
}

// The engine hands a clicked link of a scheme it does not load to the desktop (a program's own,
// "mailto:", "tel:"); a feed's page may name anything, so the web screen refuses and logs it.
TEST_F(WebViewControllerTest, ALinkOfAnotherSchemeIsNotHandedToTheDesktop) {
    // With no margin and blocks 200 pixels high, the first link covers y from 0 to 199 and the
    // second from 200 to 399. The clicks at y = 100 and y = 300 therefore land in the middle of
    // each.
    server.setResponse(QStringLiteral("/links.html"),
                       {200,
                        "<html><body style='margin:0'>"
                        "<a href='velmo-probe://handed/over' style='display:block;height:200px'>Probe</a>"
                        "<a href='/next.html' style='display:block;height:200px'>Next</a></body></html>",
                        "text/html",
                        {}});
    server.setResponse(QStringLiteral("/next.html"), {200, "<html><body>Next</body></html>", "text/html", {}});
    DesktopHandler desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("velmo-probe"), &desktop, "open");
    // Has to exist before the click, so that the warning about the refused link is recorded.
    LogRecorder log("velmo.screens");

    WebViewController* web = open(server.url(QStringLiteral("/links.html")).toString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestCount(QStringLiteral("/links.html")) == 1 && !web->isLoading(); }, 30000));
    QWidget* view = web->webView();
    ASSERT_NE(view, nullptr);
    // Real clicks (the engine hands links on only from a user's gesture), again until one lands.
    const auto clickUntil = [&](QPoint at, const std::function<bool()>& done) {
        // Each try clicks once and gives the condition up to a second before the next, for 30
        // seconds in all. A link may thus be clicked several times, so the checks ask whether
        // something happened and not how often.
        return QTest::qWaitFor(
            [&] {
                // The engine takes its input in a child widget reached as the focus proxy. It is
                // looked up at each try, as it may not be there yet or may have changed.
                if (QWidget* target = view->focusProxy())
                    QTest::mouseClick(target, Qt::LeftButton, {}, at);
                return QTest::qWaitFor(done, 1000);
            },
            30000);
    };
    // Either outcome ends the wait, so a link that does reach the desktop is noticed at once
    // instead of after 30 seconds. Which of the two it was is checked further down.
    const bool refused = clickUntil(QPoint(50, 100), [&] {
        return !desktop.handed.isEmpty() || !log.warnings().filter(QStringLiteral("velmo-probe")).isEmpty();
    });
    // The next link, clicked after it, shows when the first one's click has been dealt with.
    ASSERT_TRUE(clickUntil(QPoint(50, 300), [&] { return server.requestCount(QStringLiteral("/next.html")) > 0; }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("velmo-probe"));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(desktop.handed.isEmpty()) << desktop.handed.value(0).toString().toStdString();
    // The filters work one on the other's result, so a single warning has to hold both texts; two
    // separate ones would not do.
    EXPECT_FALSE(log.warnings().filter(QStringLiteral("not followed")).filter(QStringLiteral("velmo-probe")).isEmpty())
        << log.warnings().join(QLatin1Char('\n')).toStdString();
}

#include "WebViewControllerTest.moc"

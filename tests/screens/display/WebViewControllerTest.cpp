// The web screen on a real web engine (Xvfb), with pages from a local server.
#include <QTest>
#include <QWebEngineView>

#include "platform/NetworkActivityIndicator.h"
#include "platform/UrlOpener.h"
#include "screens/ActionSheetPresenter.h"
#include "screens/NavigationBar.h"
#include "screens/NavigationController.h"
#include "screens/TableViewController.h"
#include "screens/WebViewController.h"
#include "screens/ConsoleViewController.h"
#include "link/XMPPManager.h"
#include "LocalHttpServer.h"
#include "support/TestEnvironment.h"

namespace {
class RecordingSheets : public ActionSheetPresenter {
public:
    void showActionSheet(const ActionSheet& sheet) override { sheets.append(sheet); }
    QList<ActionSheet> sheets;
};

class Root : public TableViewController {
public:
    int numberOfRowsInSection(int) const override { return 0; }
    TableCell cellForRowAtIndexPath(const IndexPath&) const override { return {}; }
};

class WebViewControllerTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        ASSERT_TRUE(server.listen());
        server.setResponse(QStringLiteral("/page.html"),
                           {200, "<html><body><h1>Maintenance</h1></body></html>", "text/html", {}});
        UrlOpener::setHandlerForTesting([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        navigation = std::make_unique<NavigationController>(new Root);
        navigation->setActionSheetPresenter(&sheets);
        navigation->resize(320, 411);
        navigation->show();
    }
    void TearDown() override {
        navigation.reset();
        UrlOpener::setHandlerForTesting({});
        NetworkActivityIndicator::shared()->setVisible(false);
        TestEnvironment::TearDown();
    }
    WebViewController* open(const QString& urlString) {
        auto* web = new WebViewController;
        web->setTitle(QStringLiteral("Maintenance"));
        web->setUrlString(urlString);
        navigation->pushViewController(web, false);
        return web;
    }

    LocalHttpServer server;
    RecordingSheets sheets;
    QList<QUrl> opened;
    std::unique_ptr<NavigationController> navigation;
};
} // namespace

TEST_F(WebViewControllerTest, LoadsThePageWithTheActivityIndicatorShownMeanwhile) {
    QList<bool> indicator;
    QObject::connect(NetworkActivityIndicator::shared(), &NetworkActivityIndicator::visibilityChanged,
                     navigation.get(), [&](bool visible) { indicator.append(visible); });
    const QUrl page = server.url(QStringLiteral("/page.html"));
    WebViewController* web = open(page.toString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestCount(QStringLiteral("/page.html")) == 1 && !web->isLoading(); }, 30000));
    EXPECT_EQ(indicator, (QList<bool>{true, false})) << "shown while the page loads";
    EXPECT_EQ(web->webView()->url(), page);
    ASSERT_TRUE(navigation->navigationBar()->rightItem().has_value());
    EXPECT_EQ(navigation->navigationBar()->rightItem()->systemItem, BarButtonItem::SystemItem::Action);
}

TEST_F(WebViewControllerTest, ActionSheetOpensThePageInTheBrowserUnlessCancelled) {
    WebViewController* web = open(server.url(QStringLiteral("/page.html")).toString());
    navigation->navigationBar()->rightItem()->action();
    ASSERT_EQ(sheets.sheets.size(), 1);
    const ActionSheet sheet = sheets.sheets.front();
    EXPECT_EQ(sheet.title, QStringLiteral("Maintenance"));
    EXPECT_EQ(sheet.cancelButtonTitle, QStringLiteral("Cancel"));
    EXPECT_EQ(sheet.otherButtonTitles, QStringList{QStringLiteral("Launch in Safari")});

    sheet.dismissed(ActionSheet::cancelIndex);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(navigation->topViewController(), web) << "cancel keeps the page";
    sheet.dismissed(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), server.url(QStringLiteral("/page.html")));
}

TEST_F(WebViewControllerTest, AddressesOtherThanHttpAreNeitherLoadedNorHandedOn) {
    WebViewController* web = open(QStringLiteral("file:///etc/hostname"));
    QTest::qWait(300);
    EXPECT_TRUE(web->webView()->url().isEmpty() || web->webView()->url().scheme() != QStringLiteral("file"));
    web->webActions();
    ASSERT_EQ(sheets.sheets.size(), 1);
    sheets.sheets.front().dismissed(0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebViewControllerTest, ConsoleNewsRowOpensItsLinkInTheWebScreen) {
    XMPPManager::setClientFactory([] { return std::unique_ptr<XmppClient>(); });
    server.setResponse(QStringLiteral("/feed.xml"),
                       {200,
                        "<rss><channel><item><title>Maintenance</title><link>" +
                            server.url(QStringLiteral("/page.html")).toEncoded() +
                            "</link></item></channel></rss>",
                        "application/rss+xml",
                        {}});
    ConsoleViewController::setDefaultNewsUrl(server.url(QStringLiteral("/feed.xml")));
    auto* console = new ConsoleViewController;
    NavigationController stack(console);
    stack.resize(320, 411);
    stack.show();
    stack.stackWillAppear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->newsItems().isEmpty(); }, 10000));
    console->selectRowAtIndexPath({2, 1});
    auto* web = qobject_cast<WebViewController*>(stack.topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), QStringLiteral("Maintenance"));
    EXPECT_EQ(web->urlString(), server.url(QStringLiteral("/page.html")).toString());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/page.html")) == 1; }, 30000));
    ConsoleViewController::setDefaultNewsUrl(QUrl());
    XMPPManager::resetSharedForTesting();
    XMPPManager::setClientFactory({});
}

// The console: its four sections, the news feed from a local server, the age lines, and opening
// the account screen when credentials are asked for.
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "LocalHttpServer.h"
#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"
#include "screens/browse/FullSiteViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
// Builds a feed whose titles and links carry the item's number. The items share one date, so rows
// in the order 1, 2, 3 cannot come from sorting by date. A count of 0 gives a channel without
// items.
QByteArray feedWithItems(int count) {
    QByteArray items;
    for (int i = 1; i <= count; ++i) {
        items += "<item><title>Item " + QByteArray::number(i) + "</title><link>https://velmo.online/news/" +
                 QByteArray::number(i) + "</link><pubDate>Mon, 14 Dec 2026 10:00:00 -0800</pubDate></item>";
    }
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Velmo Online</title>" + items +
           "</channel></rss>";
}

// The fixture for the console. A test first sets what the local server answers and the feed's
// address, then shows the console, whose first appearance starts the fetch, and then waits for the
// fetch to end. A test that sets no address keeps the one of the base fixture, which refuses
// connections.
class ConsoleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(server.listen());
    }

    // The console at the root of a shown stack, appeared once.
    ConsoleViewController* showConsole() {
        // The pointer is valid until harness.dismiss(), which destroys the console. A test that
        // goes on after that has to call this again.
        console = harness.present(new ConsoleViewController);
        return console;
    }
    void serveFeed(const QByteArray& document, int status = 200) {
        server.setResponse(QStringLiteral("/feed.xml"), {status, document, "application/rss+xml", {}});
        // The address is a static setting, so it has to be in place before the console appears and
        // starts to fetch.
        ConsoleViewController::setDefaultNewsUrl(server.url(QStringLiteral("/feed.xml")));
    }
    // Runs the event loop until the fetch is over, for at most five seconds. True means only that
    // no fetch is running, not that it succeeded, so the callers check the items themselves.
    bool waitForFetch() {
        return QTest::qWaitFor([this] { return !console->isFetching(); }, 5000);
    }

    LocalHttpServer server;
    ConsoleViewController* console = nullptr;
};
} // namespace

TEST_F(ConsoleTest, NotConnectedWithoutSitesShowsRedStatusAndTheNoneRow) {
    XMPPManager::sharedManager()->setConnectionStatus(QStringLiteral("Unable to connect to service."));
    showConsole();
    ASSERT_EQ(console->numberOfSections(), 4);

    const TableCell status = console->cell(0, 0);
    EXPECT_EQ(status.text, QStringLiteral("Unable to connect to service."));
    EXPECT_EQ(status.textColor, QColor(Qt::white));
    // The colour does not come from the text: the same cell turns green in the next test, where
    // the manager is set to connected.
    EXPECT_EQ(status.backgroundColor, QColor::fromRgbF(0.5, 0, 0));
    EXPECT_FALSE(status.highlightsWhenTouched());

    // Row 0 is the section's title, so content starts at row 1. Without sites, the "None" row
    // takes the place of the list. The news section is built in the same way.
    ASSERT_EQ(console->numberOfRowsInSection(1), 2);
    const TableCell title = console->cell(1, 0);
    EXPECT_EQ(title.text, QStringLiteral("Connected Sites"));
    EXPECT_EQ(title.backgroundColor, QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3));
    EXPECT_EQ(console->heightForRowAtIndexPath({1, 0}), TableViewController::defaultRowHeight / 2);
    const TableCell none = console->cell(1, 1);
    EXPECT_EQ(none.style, TableCell::Style::Subtitle);
    EXPECT_EQ(none.text, QStringLiteral("None"));
    EXPECT_EQ(none.detail, QStringLiteral("No sites connected."));
    EXPECT_EQ(none.imageName, QStringLiteral("console_no_sites.png"));
    EXPECT_FALSE(none.hasDisclosureIndicator());

    const TableCell settings = console->cell(3, 0);
    EXPECT_EQ(settings.text, QStringLiteral("Preferences & Settings"));
    EXPECT_EQ(settings.imageName, QStringLiteral("settings.png"));
    EXPECT_TRUE(settings.hasDisclosureIndicator());
}

TEST_F(ConsoleTest, ConnectedStatusIsGreenAndFollowsXmppUpdated) {
    showConsole();
    XMPPManager::sharedManager()->setConnected(true);
    XMPPManager::sharedManager()->setConnectionStatus(QStringLiteral("Discovering online sites..."));
    // Taken after both setters and right before the post, so the rise is due to the notification
    // alone.
    const int reloads = console->reloadCount();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::xmppUpdated);
    EXPECT_GT(console->reloadCount(), reloads);
    ASSERT_FALSE(console->tableView()->rows().empty());
    // This cell is read from the table view and not through console->cell(), so it shows that the
    // displayed table has followed.
    const TableCell& status = console->tableView()->cellForRow({0, 0});
    EXPECT_EQ(status.text, QStringLiteral("Discovering online sites..."));
    EXPECT_EQ(status.backgroundColor, QColor::fromRgbF(0, 0.5, 0));
}

TEST_F(ConsoleTest, FeedOfFiveItemsGivesThreeRowsInFeedOrder) {
    serveFeed(feedWithItems(5));
    showConsole();
    // The answer can be handled only when the event loop runs, and nothing has run it since the
    // console appeared. The state during the fetch can therefore be checked here without a race.
    EXPECT_TRUE(console->isFetching());
    EXPECT_TRUE(NetworkActivityIndicator::shared()->isVisible());
    const TableCell placeholder = console->cell(2, 1);
    EXPECT_EQ(placeholder.text, QStringLiteral("Connecting to Velmo Online"));
    EXPECT_EQ(placeholder.detail, QStringLiteral("Fetching the latest service updates..."));
    EXPECT_EQ(placeholder.imageName, QStringLiteral("fetching_news.png"));

    ASSERT_TRUE(waitForFetch());
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
    // One title row and the first three of the five items; items 4 and 5 get no row.
    ASSERT_EQ(console->numberOfRowsInSection(2), 4);
    EXPECT_EQ(console->cell(2, 0).text, QStringLiteral("Velmo Online"));
    for (int row = 1; row <= 3; ++row) {
        const TableCell cell = console->cell(2, row);
        EXPECT_EQ(cell.text, QStringLiteral("Item %1").arg(row));
        EXPECT_EQ(cell.imageName, QStringLiteral("news_item.png"));
        EXPECT_TRUE(cell.hasDisclosureIndicator());
    }
    // 10:00 at -0800 is 18:00 UTC. QDateTime compares moments in time, so it does not matter in
    // which zone the item keeps its date.
    EXPECT_EQ(console->newsItems().at(0).value(QStringLiteral("date")).toDateTime(),
              QDateTime(QDate(2026, 12, 14), QTime(18, 0), Qt::UTC));

    EXPECT_EQ(console->newsItems().at(1).value(QStringLiteral("link")).toString(),
              QStringLiteral("https://velmo.online/news/2"));
    // (Selecting a news row opens the web screen: tested on a display, where the web engine runs.)

    // Later appearances do not fetch again.
    harness.disappear();
    // The items of the first fetch are still there, so appearing again starts no second one, and
    // the server's count stays at 1.
    harness.appear();
    EXPECT_FALSE(console->isFetching());
    EXPECT_EQ(server.requestCount(QStringLiteral("/feed.xml")), 1);
}

TEST_F(ConsoleTest, TransportFailureShowsTheFailureItemAndIsNotRetried) {
    // The server answers 200 and a length, then closes after a part of the body: the transfer
    // failed, whatever the status said.
    QTcpServer truncating;
    ASSERT_TRUE(truncating.listen(QHostAddress::LocalHost));
    int requests = 0;
    QObject::connect(&truncating, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket* socket = truncating.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                // The header promises 5000 bytes, but only the first 60 of the feed follow before
                // the connection closes. The client sees the transfer break off although it has
                // already read status 200.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: 5000\r\n\r\n" +
                              feedWithItems(1).left(60));
                socket->flush();
                // Closes only after the bytes still waiting have been written, so the client does
                // get the header and the partial body.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // The port is chosen by listen(), so the address can be put together only now.
    ConsoleViewController::setDefaultNewsUrl(
        QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(truncating.serverPort())));
    showConsole();
    ASSERT_TRUE(waitForFetch());
    EXPECT_EQ(requests, 1);
    ASSERT_EQ(console->numberOfRowsInSection(2), 2);
    const TableCell failure = console->cell(2, 1);
    EXPECT_EQ(failure.text, QStringLiteral("Unable to fetch updates"));
    EXPECT_EQ(failure.detail, QStringLiteral("Please check your network connection."));
    EXPECT_FALSE(failure.hasDisclosureIndicator());
    EXPECT_FALSE(failure.highlightsWhenTouched());
    // The failure row has nothing to open: selecting it must leave the console on top.
    console->selectRowAtIndexPath({2, 1});
    EXPECT_EQ(harness.top(), console);

    harness.disappear();
    harness.appear();
    // The failure item counts as content, so the next appearance does not fetch again. A fetch
    // that leaves the list empty is repeated, as the tests of error statuses and of the unreadable
    // feed show.
    EXPECT_FALSE(console->isFetching());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(console->numberOfRowsInSection(2), 2);
}

TEST_F(ConsoleTest, FeedOverTheSizeLimitShowsTheFailureItemAndIsNotFetchedAgain) {
    // A feed that starts well and does not stop: the reader gives up at its limit.
    QByteArray body = feedWithItems(1);
    // The spaces go in before the closing tag, so the document stays well formed and its one item
    // is complete. Its length alone, the limit plus the feed itself, makes the fetch fail, and
    // "Item 1" must not be shown from the part already read.
    body.insert(body.indexOf("</channel>"), QByteArray(XmlDocument::defaultSizeLimit, ' '));
    serveFeed(body);
    showConsole();
    ASSERT_TRUE(waitForFetch());
    // Checked with ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(console->newsItems().size(), 1);
    EXPECT_EQ(console->newsItems().front(), ConsoleViewController::failureItem());
    EXPECT_EQ(console->cell(2, 1).text, QStringLiteral("Unable to fetch updates"));
    EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());

    harness.disappear();
    harness.appear();
    EXPECT_FALSE(console->isFetching());
    EXPECT_EQ(server.requestCount(QStringLiteral("/feed.xml")), 1);
    EXPECT_EQ(console->numberOfRowsInSection(2), 2);
}

TEST_F(ConsoleTest, HttpErrorStatusIsAFinishedFetchParsedLikeAnyOther) {
    // The server answered: its body is read as the feed. A page that is no feed adds nothing and
    // the next appearance asks again; a feed sent with an error status counts as a feed.
    const struct {
        int status;
        QByteArray body;
        int items;
    } cases[] = {
        {404, "<html><body>Not Found</body></html>", 0},
        {500, "server trouble", 0},
        {503, QByteArray(), 0},
        {503, feedWithItems(2), 2},
    };
    // Each pass runs a whole console life: show, fetch, check, dismiss. The cases differ in status
    // and body, and the number of items expected depends on the body alone: 503 with an empty body
    // gives 0, 503 with a feed of two gives 2.
    for (const auto& check : cases) {
        SCOPED_TRACE(testing::Message() << check.status << " " << check.body.left(20).constData());
        server.setResponse(QStringLiteral("/feed.xml"), {check.status, check.body, "text/html", {}});
        ConsoleViewController::setDefaultNewsUrl(server.url(QStringLiteral("/feed.xml")));
        // The server lives through all the cases and keeps counting, so each pass compares with
        // the count at its own start.
        const int before = server.requestCount(QStringLiteral("/feed.xml"));
        showConsole();
        ASSERT_TRUE(waitForFetch());
        EXPECT_EQ(server.requestCount(QStringLiteral("/feed.xml")), before + 1);
        ASSERT_EQ(console->newsItems().size(), check.items);
        if (check.items == 0) {
            EXPECT_EQ(console->cell(2, 1).text, QStringLiteral("Connecting to Velmo Online"));
            harness.disappear();
            harness.appear();
            // With no items the console still shows its placeholder and asks again when it
            // reappears, which makes two requests in this pass. A pass that has found items makes
            // one.
            EXPECT_TRUE(console->isFetching());
            ASSERT_TRUE(waitForFetch());
            EXPECT_EQ(server.requestCount(QStringLiteral("/feed.xml")), before + 2);
            EXPECT_TRUE(console->newsItems().isEmpty());
        } else {
            EXPECT_EQ(console->cell(2, 1).text, QStringLiteral("Item 1"));
        }
        EXPECT_FALSE(NetworkActivityIndicator::shared()->isVisible());
        // Destroys this pass's console, so the next one starts without items and no older console
        // reacts alongside it.
        harness.dismiss();
    }
}

TEST_F(ConsoleTest, UnreachableServiceShowsTheFailureItem) {
    showConsole(); // the fixture's feed address refuses connections
    // A refused connection ends the fetch as well, and leads to the same item as a transfer that
    // breaks off.
    ASSERT_TRUE(waitForFetch());
    ASSERT_EQ(console->newsItems().size(), 1);
    EXPECT_EQ(console->newsItems().front(), ConsoleViewController::failureItem());
}

TEST_F(ConsoleTest, RedirectIsFollowed) {
    // The last field is the address the redirect points to, in encoded form as a header needs it.
    server.setResponse(QStringLiteral("/old.xml"),
                       {302, {}, "text/plain", server.url(QStringLiteral("/feed.xml")).toEncoded()});
    server.setResponse(QStringLiteral("/feed.xml"), {200, feedWithItems(2), "application/rss+xml", {}});
    ConsoleViewController::setDefaultNewsUrl(server.url(QStringLiteral("/old.xml")));
    showConsole();
    ASSERT_TRUE(waitForFetch());
    // Comparing the whole list checks the order and that each address was asked once.
    EXPECT_EQ(server.requests(), (QList<QString>{QStringLiteral("/old.xml"), QStringLiteral("/feed.xml")}));
    ASSERT_EQ(console->newsItems().size(), 2);
    EXPECT_EQ(console->cell(2, 1).text, QStringLiteral("Item 1"));
}

TEST_F(ConsoleTest, UnreadableFeedAddsNothingAndIsFetchedAgainOnTheNextAppearance) {
    // The elements are never closed, so the document does not parse, although the transfer itself
    // succeeds with status 200. That is why no failure item appears: the list stays empty, the
    // placeholder stays, and the next appearance fetches again.
    serveFeed("<rss><channel><item>");
    showConsole();
    ASSERT_TRUE(waitForFetch());
    EXPECT_TRUE(console->newsItems().isEmpty());
    EXPECT_EQ(console->cell(2, 1).text, QStringLiteral("Connecting to Velmo Online"));

    harness.disappear();
    harness.appear();
    EXPECT_TRUE(console->isFetching());
    ASSERT_TRUE(waitForFetch());
    EXPECT_EQ(server.requestCount(QStringLiteral("/feed.xml")), 2);
}

// Three items, each with its own irregularity, still give three rows. A field that cannot be used
// is left out and does not cost the item its row. Row n shows item n - 1, since row 0 is the
// title.
TEST_F(ConsoleTest, ItemFieldsFollowTheFeed) {
    // Bad date, no link, markup in the title, a non-web link, several titles (the last one counts).
    serveFeed("<rss><channel>"
              "<item><title>Bad date</title><pubDate>14 Dec "
              "2026</pubDate><link>https://velmo.online/a</link></item>"
              "<item><title><![CDATA[<b>Bold</b> <img src=\"http://tracker/x.png\"> & more]]></title></item>"
              "<item><title>first</title><title>Script link</title><link>javascript:alert(1)</link></item>"
              "</channel></rss>");
    showConsole();
    ASSERT_TRUE(waitForFetch());
    ASSERT_EQ(console->newsItems().size(), 3);

    const TableCell badDate = console->cell(2, 1);
    EXPECT_EQ(badDate.text, QStringLiteral("Bad date"));
    EXPECT_TRUE(badDate.detail.isEmpty()) << "no age line";
    // The date is absent from the item, not stored as an invalid value, and the row then has an
    // empty detail line.
    EXPECT_FALSE(console->newsItems().at(0).contains(QStringLiteral("date")));

    const TableCell markup = console->cell(2, 2);
    // CDATA hands the markup through the XML parser as characters. The row must show them as they
    // stand, without bold type and without loading the image named there.
    EXPECT_EQ(markup.text, QStringLiteral("<b>Bold</b> <img src=\"http://tracker/x.png\"> & more"))
        << "titles are plain text";
    EXPECT_FALSE(markup.hasDisclosureIndicator());
    EXPECT_FALSE(markup.highlightsWhenTouched());

    const TableCell script = console->cell(2, 3);
    // The item has two titles, "first" and "Script link"; the later one replaces the earlier.
    EXPECT_EQ(script.text, QStringLiteral("Script link"));
    EXPECT_FALSE(script.hasDisclosureIndicator()) << "only http and https links open";
    // Selecting the row directly shows that the link is refused by the selection itself, and not
    // merely by the missing arrow.
    console->selectRowAtIndexPath({2, 3});
    EXPECT_EQ(harness.top(), console);
}

// Needs no fixture: ageOfDate() is static and is given the current time. Within the same day it
// counts hours and minutes and drops the seconds: 3725 seconds are 1 hour, 2 minutes and 5
// seconds, shown as "1 hours, 2 minutes ago". Below one hour the hours are left out, so 59 seconds
// give "0 minutes ago". The words stay plural for 1 as well.
TEST(ConsoleAgeTest, AgeLines) {
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime);
    struct Case {
        QDateTime date;
        QString expected;
    };
    const Case cases[] = {
        {now.addSecs(-3725), QStringLiteral("1 hours, 2 minutes ago")},
        {now.addSecs(-59), QStringLiteral("0 minutes ago")},
        {now.addSecs(-7200), QStringLiteral("2 hours, 0 minutes ago")},
        {now.addSecs(-3 * 3600), QStringLiteral("3 hours, 0 minutes ago")},
        // The day before, however few hours ago.
        {QDateTime(QDate(2026, 12, 14), QTime(23, 30), Qt::LocalTime), QStringLiteral("December 14, 2026")},
        {QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::LocalTime), QStringLiteral("January 2, 2026")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleViewController::ageOfDate(c.date, now), c.expected)
            << c.date.toString(Qt::ISODate).toStdString();

    // Only 20 minutes lie between the two times, but midnight does too. The calendar day decides,
    // not the distance, so the date is shown.
    const QDateTime justAfterMidnight(QDate(2026, 12, 15), QTime(0, 10), Qt::LocalTime);
    EXPECT_EQ(ConsoleViewController::ageOfDate(QDateTime(QDate(2026, 12, 14), QTime(23, 50), Qt::LocalTime),
                                               justAfterMidnight),
              QStringLiteral("December 14, 2026"));
}

TEST_F(ConsoleTest, NewsRowShowsTheAgeOfItsItem) {
    serveFeed(feedWithItems(1));
    showConsole();
    // The item is dated 10:00 at -0800 and the clock stands at 11:01:05 local time. The expected
    // hour and minute hold when local time is eight hours behind UTC; the 5 seconds are dropped.
    // The clock is replaced before the wait, so the row is built with it once the item is there.
    console->setClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(11, 1, 5), Qt::LocalTime); });
    ASSERT_TRUE(waitForFetch());
    EXPECT_EQ(console->cell(2, 1).detail, QStringLiteral("1 hours, 1 minutes ago"));
}

TEST_F(ConsoleTest, FetchCredentialsTwicePushesOneAccountScreen) {
    showConsole();
    NotificationCenter::defaultCenter().postNotification(NotificationNames::fetchCredentials);
    NotificationCenter::defaultCenter().postNotification(NotificationNames::fetchCredentials);
    // The console and one account screen. The second request finds that screen already open and
    // must not push another.
    ASSERT_EQ(harness.navigation()->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<OnlineViewController*>(harness.top()), nullptr);
}

TEST_F(ConsoleTest, SettingsRowOpensTheSettings) {
    showConsole();
    console->selectRowAtIndexPath({3, 0});
    EXPECT_NE(qobject_cast<SettingsViewController*>(harness.top()), nullptr);
}

TEST_F(ConsoleTest, DestroyedConsoleStopsObserving) {
    showConsole();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(NotificationNames::fetchCredentials), 1);
    harness.dismiss();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(NotificationNames::fetchCredentials), 0);
    // Posted once more after the console is gone: a registration left behind would now call into a
    // destroyed object. The pointer kept by the fixture must not be used from here on either.
    NotificationCenter::defaultCenter().postNotification(NotificationNames::fetchCredentials);
}

TEST_F(ConsoleTest, ConnectedSitesAreListedByName) {
    // "Lake House" is added first but expected second, so the order must come from sorting by
    // name.
    for (const char* name : {"Lake House", "Home"}) {
        auto site = std::make_shared<Site>();
        site->setName(QString::fromUtf8(name));
        ApplicationModel::sharedModel()->addSite(site);
    }
    showConsole();
    ASSERT_EQ(console->numberOfRowsInSection(1), 3);
    const SiteList sites = ApplicationModel::sharedModel()->connectedSites();
    ASSERT_EQ(sites.size(), 2);
    const QStringList names{QStringLiteral("Home"), QStringLiteral("Lake House")};
    for (int row = 1; row <= 2; ++row) {
        const TableCell cell = console->cell(1, row);
        // Row 0 is the title, so row 1 shows site 0.
        const auto& site = sites.at(row - 1);
        EXPECT_EQ(site->name(), names.at(row - 1));
        EXPECT_EQ(cell.style, TableCell::Style::Subtitle);
        EXPECT_EQ(cell.text, QStringLiteral("%1: %2").arg(names.at(row - 1), QStringLiteral("0 devices")));
        EXPECT_EQ(cell.detail, QStringLiteral("Network Status: Unknown"));
        EXPECT_FALSE(cell.image.isNull()) << "the site's image";
        EXPECT_TRUE(cell.hasDisclosureIndicator());
        EXPECT_EQ(console->siteForRow(row), site);
    }
    // The title row stands for no site, and callers get null for it.
    EXPECT_EQ(console->siteForRow(0), nullptr);

    // A new site shows once the model says so.
    auto third = std::make_shared<Site>();
    third->setName(QStringLiteral("Cabin"));
    ApplicationModel::sharedModel()->addSite(third);
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    // One status row, four in the sites section (its title and three sites), two in the news
    // section (its title and the placeholder), and one for the settings: 8 rows.
    EXPECT_EQ(console->tableView()->rows().size(), size_t(1 + 4 + 2 + 1));
}

TEST_F(ConsoleTest, SiteRowOpensThatSitesOverview) {
    for (const char* name : {"Lake House", "Home"}) {
        auto site = std::make_shared<Site>();
        site->setName(QString::fromUtf8(name));
        ApplicationModel::sharedModel()->addSite(site);
    }
    showConsole();
    // Row 2 is the second site by name, "Lake House", although it was the first to be added.
    // Opening the wrong one would show if rows followed the order of adding.
    harness.tapRow(IndexPath{1, 2});
    auto* overview = harness.topAs<FullSiteViewController>();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->site(), QStringLiteral("Lake House"));
    EXPECT_EQ(overview->title(), QStringLiteral("Lake House"));

    // The title row opens nothing.
    harness.tapBack();
    // The console has to be on top again before this tap, hence the step back first.
    harness.tapRow(IndexPath{1, 0});
    EXPECT_EQ(harness.top(), console);
}

// Two homes of one name from two accounts (a family's homes) are two rows, each naming its account
// in the detail line and opening its own objects only.
TEST_F(ConsoleTest, HomesOfOneNameAreToldApartByTheirAccounts) {
    ApplicationModel* model = ApplicationModel::sharedModel();
    // Both homes have the same name, and each gets one lamp named after its account. The lamp's
    // name in a row or on a screen thus tells whose devices are shown.
    for (const char* account : {"home@velmo.online", "cabin@velmo.online"}) {
        auto site = std::make_shared<Site>();
        site->setName(QStringLiteral("Home"));
        site->setAccount(QString::fromLatin1(account));
        model->addSite(site);
        const QByteArray element = "<d t='Lamp' i='lamp-" + QByteArray(account) + "' n='" + account + " lamp'/>";
        const XmlDocument document = XmlDocument::parse(element);
        const auto lamp = Device::deviceForXmlElement(document.root(), QString::fromLatin1(account));
        // The site name is "Home" for both lamps, so only the account given when the lamp was made
        // can tell which home it belongs to.
        lamp->setSite(QStringLiteral("Home"));
        model->addDevice(lamp);
    }
    // This site has an account too, but no other site shares its name, so its detail line leaves
    // the account out.
    auto lake = std::make_shared<Site>();
    lake->setName(QStringLiteral("Lake House"));
    lake->setAccount(QStringLiteral("lake@velmo.online"));
    model->addSite(lake);
    showConsole();
    ASSERT_EQ(console->numberOfRowsInSection(1), 4);
    for (int row = 1; row <= 2; ++row) {
        const TableCell cell = console->cell(1, row);
        // The account is read from the site behind the row, so the test does not assume which of
        // the two homes comes first. It checks that the text, the detail line and the site of a
        // row agree.
        const QString account = console->siteForRow(row)->account();
        EXPECT_EQ(cell.text, QStringLiteral("Home: 1 device: %1 lamp").arg(account));
        EXPECT_EQ(cell.detail, QStringLiteral("%1 \u2014 Network Status: Unknown").arg(account));
    }
    EXPECT_EQ(console->cell(1, 3).detail, QStringLiteral("Network Status: Unknown")) << "a name of its own";

    harness.tapRow(IndexPath{1, 2});
    auto* overview = harness.topAs<FullSiteViewController>();
    ASSERT_NE(overview, nullptr);
    // One device, not two: the overview selects by account as well as by name. By name alone, both
    // lamps would be listed here.
    ASSERT_EQ(overview->numberOfRowsInSection(HomeObjectsViewController::DevicesSection), 1);
    // The lamp has to be the one of the home in the tapped row, which the account in its name
    // shows.
    EXPECT_EQ(overview->cell(HomeObjectsViewController::DevicesSection, 0).text,
              QStringLiteral("%1 lamp").arg(console->siteForRow(2)->account()));
}

/*
 * Builds the home table from the application model, the connection manager and a short news list,
 * and opens the screen behind a selected row. Status and sites are read anew for each cell, so a
 * notification only has to reload the table; the news is the one list kept here. The first
 * appearance subscribes to the notifications and starts a fetch, which passes through
 * startFetch(), sendFetch() and fetchFinished(), with m_fetchWaiting and then m_reply marking the
 * stage it is in. The result is appended to m_newsItems and a reload shows it.
 */
#include "screens/console/ConsoleViewController.h"

#include <memory>

#include <QEvent>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "BuildConfig.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/LocationManager.h"
#include "model/Site.h"
#include "platform/DateFormatter.h"
#include "platform/NetworkActivityIndicator.h"
#include "platform/NewsFeed.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"
#include "screens/browse/FullSiteViewController.h"
#include "screens/common/ScreensLog.h"
#include "screens/common/SettingsLook.h"
#include "screens/console/WebViewController.h"
#include "screens/settings/OnlineViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"

namespace {
// The values are the section indexes the table passes in, so they also fix the order on screen.
// numberOfSections() returns its 4 separately and has to change together with this list.
enum Section { StatusSection = 0, SitesSection = 1, NewsSection = 2, SettingsSection = 3 };

// Keys under which the cells and the selection look up the values of a NewsItem. A missing key
// reads as an empty string, which is how the failure item comes to have no link to open.
const QString titleKey = QStringLiteral("title");
const QString linkKey = QStringLiteral("link");
const QString dateKey = QStringLiteral("date");
const QString errorKey = QStringLiteral("error");

// A function's static is built on first use, so the override can be set or read without regard to
// the initialisation order of globals. The reference lets setDefaultNewsUrl() assign to it.
QUrl& newsUrlOverride() {
    static QUrl url;
    return url;
}

QColor lightGrey() {
    return QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
}

TableCell titleRow(const QString& text) {
    TableCell cell;
    cell.text = text;
    cell.backgroundColor = lightGrey();
    cell.selectionStyle = TableCell::SelectionStyle::None;
    return cell;
}

} // namespace

ConsoleViewController::ConsoleViewController(QObject* parent)
    : TableViewController(TableStyle::Grouped, parent) {
    setTitle(QStringLiteral("Velmo Remote"));
}

ConsoleViewController::~ConsoleViewController() {
    // The observers are lambdas that hold this, so they have to go before the object does.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_reply) {
        // Disconnect before abort(): aborting emits finished(), and fetchFinished() would then
        // append an item and reload the table of a controller being destroyed. The indicator is
        // switched off by hand below for the same reason.
        m_reply->disconnect(this);
        m_reply->abort();
        NetworkActivityIndicator::shared()->setVisible(false);
    }
}

QUrl ConsoleViewController::defaultNewsUrl() {
    // An override counts only while it is a valid URL, so setting an empty QUrl brings the build
    // setting back.
    if (newsUrlOverride().isValid())
        return newsUrlOverride();
    return QUrl(QString::fromUtf8(BuildConfig::newsUrl));
}

// Takes effect with the next request: sendFetch() asks for the address as it sends, and a fetch
// already running keeps the one it began with.
void ConsoleViewController::setDefaultNewsUrl(const QUrl& url) {
    newsUrlOverride() = url;
}

// Counts include the heading row, so three connected sites give 4 rows. An empty list still gives
// 2: the heading and one placeholder, which cellForRowAtIndexPath() fills with "None" or the
// connecting text.
int ConsoleViewController::numberOfRowsInSection(int section) const {
    switch (section) {
    case StatusSection:
        return 1;
    case SitesSection: {
        const qsizetype sites = ApplicationModel::sharedModel()->connectedSites().size();
        return sites == 0 ? 2 : int(sites) + 1;
    }
    case NewsSection:
        return m_newsItems.isEmpty() ? 2 : int(m_newsItems.size()) + 1;
    case SettingsSection:
        return 1;
    default:
        return 0;
    }
}

qreal ConsoleViewController::heightForRowAtIndexPath(const IndexPath& indexPath) const {
    // These must stay the same rows that cellForRowAtIndexPath() builds with titleRow(), or a full
    // cell would be squeezed into half a row.
    const bool titleRow = (indexPath.section == SitesSection || indexPath.section == NewsSection) && indexPath.row == 0;
    return titleRow ? defaultRowHeight / 2 : defaultRowHeight;
}

TableCell ConsoleViewController::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    TableCell cell;
    switch (indexPath.section) {
    case StatusSection: {
        const XMPPManager* manager = XMPPManager::sharedManager();
        cell.text = manager->connectionStatus();
        cell.textColor = QColor(Qt::white);
        cell.backgroundColor = manager->connected() ? QColor::fromRgbF(0, 0.5, 0) : QColor::fromRgbF(0.5, 0, 0);
        cell.selectionStyle = TableCell::SelectionStyle::None;
        return cell;
    }
    case SitesSection:
        if (indexPath.row == 0)
            return titleRow(QStringLiteral("Connected Sites"));
        cell.style = TableCell::Style::Subtitle;
        // Null here means the placeholder row of an empty list, or a row beyond a list that has
        // since become shorter; both fall through to "None" below.
        if (const auto site = siteForRow(indexPath.row)) {
            cell.text = QStringLiteral("%1: %2").arg(site->name(), site->deviceCountDescription());
            cell.detail = site->networkDescription();
            // Two homes of the same name (a family's accounts both call theirs "Home") are told
            // apart by their accounts.
            if (ApplicationModel::sharedModel()->siteNameIsShared(*site))
                cell.detail = QStringLiteral("%1 \u2014 %2").arg(site->account(), cell.detail);
            cell.image = site->siteImage();
            if (cell.image.isNull())
                cell.imageName = QStringLiteral("computer.png");
            cell.accessory = TableCell::Accessory::DisclosureIndicator;
            return cell;
        }
        cell.text = QStringLiteral("None");
        cell.detail = QStringLiteral("No sites connected.");
        cell.imageName = QStringLiteral("console_no_sites.png");
        return cell;
    case NewsSection: {
        if (indexPath.row == 0)
            return titleRow(QStringLiteral("Velmo Online"));
        cell.style = TableCell::Style::Subtitle;
        cell.backgroundColor = QColor(Qt::white);
        if (m_newsItems.isEmpty()) {
            cell.text = QStringLiteral("Connecting to Velmo Online");
            cell.detail = QStringLiteral("Fetching the latest service updates...");
            cell.imageName = QStringLiteral("fetching_news.png");
            return cell;
        }
        // Row 1 shows item 0. Nothing checks the range here, so the table's row count must match
        // the list, which is why each append to m_newsItems is followed by reloadData().
        const NewsItem& item = m_newsItems.at(indexPath.row - 1);
        cell.imageName = QStringLiteral("news_item.png");
        // Feed texts are shown as they are, never interpreted as markup.
        cell.text = item.value(titleKey).toString();
        // The same test guards the selection, so the arrow appears exactly on the items that open
        // a page. The failure item has no link and gets none.
        if (WebViewController::canOpenUrlString(item.value(linkKey).toString())) {
            cell.accessory = TableCell::Accessory::DisclosureIndicator;
        } else {
            cell.selectionStyle = TableCell::SelectionStyle::None;
        }
        // An item with a date shows its age, even if it also had an error text. With neither key
        // the detail line stays empty.
        if (item.contains(dateKey))
            cell.detail =
                ageOfDate(item.value(dateKey).toDateTime(), m_clock ? m_clock() : QDateTime::currentDateTime());
        else if (item.contains(errorKey))
            cell.detail = item.value(errorKey).toString();
        return cell;
    }
    case SettingsSection:
        cell.text = QStringLiteral("Preferences & Settings");
        cell.accessory = TableCell::Accessory::DisclosureIndicator;
        cell.backgroundColor = QColor(Qt::white);
        cell.imageName = QStringLiteral("settings.png");
        return cell;
    default:
        return cell;
    }
}

// Row 0 is the heading, so row 1 maps to the first site. The list is fetched afresh and the bounds
// are checked, so a row that no longer has a site gives null instead of reading past the end.
std::shared_ptr<Site> ConsoleViewController::siteForRow(int row) const {
    const SiteList sites = ApplicationModel::sharedModel()->connectedSites();
    return row >= 1 && row <= sites.size() ? sites.at(row - 1) : nullptr;
}

void ConsoleViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    // While the connection manager waits to reconnect, the status line says so; selecting it
    // makes the attempt at once.
    if (indexPath.section == StatusSection) {
        XMPPManager::sharedManager()->reconnectNow();
        return;
    }
    // Only the rows below open screens; the status row is handled before this check because
    // reconnecting needs no navigation controller.
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // The last condition rules out the placeholder: with an empty list, row 1 gives 0 < 0, which
    // is false. With three items, rows 1 to 3 pass.
    if (indexPath.section == NewsSection && indexPath.row > 0 && indexPath.row - 1 < m_newsItems.size()) {
        const NewsItem& item = m_newsItems.at(indexPath.row - 1);
        const QString link = item.value(linkKey).toString();
        if (!WebViewController::canOpenUrlString(link))
            return;
        auto* web = new WebViewController;
        web->setTitle(item.value(titleKey).toString());
        web->setUrlString(link);
        navigation->pushViewController(web, true);
    } else if (indexPath.section == SitesSection) {
        if (const auto site = siteForRow(indexPath.row)) {
            auto* overview = new FullSiteViewController;
            // The name alone does not identify a site, since two accounts can each have one of the
            // same name, so the account goes with it.
            overview->setSite(site->name(), site->account());
            navigation->pushViewController(overview, true);
        }
    } else if (indexPath.section == SettingsSection) {
        navigation->pushViewController(new SettingsViewController, true);
    }
}

void ConsoleViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    m_newsItemsCreated = true;
    setTitle(QStringLiteral("Velmo Remote"));
    SettingsLook::apply(this);

    // This method runs at each appearance, but the observers stay registered until the destructor.
    // Without the flag, each return to the console would add another set, and one notification
    // would reload the table several times.
    if (!m_subscribed) {
        m_subscribed = true;
        auto& center = NotificationCenter::defaultCenter();
        center.addObserver(this, NotificationNames::modelUpdated, [this](const auto&) { reload(); });
        center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) { reload(); });
        center.addObserver(this, NotificationNames::fetchCredentials, [this](const auto&) { fetchCredentials(); });
    }

    // A fetch starts only while there is nothing to show and none is under way. A feed that
    // yielded no items leaves the list empty, so the next appearance tries again.
    if (!m_newsItems.isEmpty())
        scrollToTop();
    else if (!isFetching())
        startFetch();
    // The location reporter follows "report_location" from here on, for the rest of the run.
    LocationManager::sharedManager();
    reloadData();
}

void ConsoleViewController::reload() {
    reloadData();
}

void ConsoleViewController::fetchCredentials() {
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // The request for credentials can come more than once; with the account screen already on top,
    // a second copy would only cover the first.
    if (qobject_cast<OnlineViewController*>(navigation->topViewController()))
        return;
    navigation->pushViewController(new OnlineViewController, true);
}

void ConsoleViewController::appendNewsItem(const NewsItem& item) {
    m_newsItemsCreated = true;
    m_newsItems.append(item);
    reloadData();
}

void ConsoleViewController::startFetch() {
    // The request, and with it the network stack (bearer plugins, TLS libraries, the system
    // certificates), waits until the console has been painted once, so that loading them does not
    // hold up the app's first picture. Should no paint come (a console never shown), it goes
    // after a moment anyway.
    constexpr int firstPaintWait = 500; // ms
    // Set before anything is scheduled, so that isFetching() is already true during the wait and
    // another appearance does not start a second fetch.
    m_fetchWaiting = true;
    NetworkActivityIndicator::shared()->setVisible(true);
    TableView* table = tableView();
    if (m_painted || !table) {
        QTimer::singleShot(0, this, &ConsoleViewController::sendFetch);
        return;
    }
    // Two triggers are armed, the first paint seen by eventFilter() and this timer. Whichever
    // comes first sends the request; the other finds m_fetchWaiting cleared in sendFetch() and
    // does nothing.
    table->viewport()->installEventFilter(this);
    QTimer::singleShot(firstPaintWait, this, &ConsoleViewController::sendFetch);
}

// Only the viewport's first paint matters, so the filter removes itself then. It reports the base
// class's result and does not swallow the event, or the first picture would be lost.
bool ConsoleViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        watched->removeEventFilter(this);
        // After the rest of the window has painted in the same pass.
        QTimer::singleShot(0, this, &ConsoleViewController::sendFetch);
    }
    return TableViewController::eventFilter(watched, event);
}

void ConsoleViewController::sendFetch() {
    // Makes late or duplicate calls harmless: the flag is true for one call per startFetch(), and
    // the timers that come after it end here.
    if (!m_fetchWaiting)
        return;
    m_fetchWaiting = false;
    // One receive buffer and one running fetch: an appearance during a fetch waits for it.
    m_updateData.clear();
    m_updateTooLarge = false;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(defaultNewsUrl());
    // Redirects are followed unless they lead from https to http. The timeout ends a stalled
    // transfer; otherwise m_reply would stay set, isFetching() would stay true and no later
    // appearance could fetch.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30'000);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        NetworkActivityIndicator::shared()->setVisible(true);
        // The chunk is measured before it is appended, so an oversized body is dropped without
        // growing the buffer past the limit.
        const QByteArray chunk = m_reply->readAll();
        if (m_updateData.size() + chunk.size() > XmlDocument::defaultSizeLimit) {
            // A feed is a few kilobytes; a body this large is not one.
            m_updateTooLarge = true;
            // abort() emits finished(), so fetchFinished() may already have run and cleared
            // m_reply and the buffer when it returns. Nothing after it in this handler may use
            // them, hence the return.
            m_reply->abort();
            return;
        }
        m_updateData.append(chunk);
    });
    connect(m_reply, &QNetworkReply::finished, this, &ConsoleViewController::fetchFinished);
}

// Runs once per request, for success, failure and the abort in the readyRead handler alike. It
// takes one of three ways: too large, failed transfer, or answered.
void ConsoleViewController::fetchFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Cleared first, so isFetching() is false by the time the table reloads. The reply is deleted
    // later because this slot runs inside its own signal.
    m_reply = nullptr;
    reply->deleteLater();
    NetworkActivityIndicator::shared()->setVisible(false);

    // Tested before the transfer check: the abort leaves a cancellation error on the reply, which
    // transportFailed() would report as a network failure.
    if (m_updateTooLarge) {
        // Fetching it again would only download as much again: shown as a failed fetch.
        qCWarning(lcScreens) << "news feed larger than" << XmlDocument::defaultSizeLimit << "bytes; ignored";
        m_newsItems.append(failureItem());
    } else if (transportFailed(reply)) {
        qCInfo(lcScreens) << "news feed fetch failed:" << reply->errorString();
        m_newsItems.append(failureItem());
    } else {
        // The server answered, whatever its status: what it sent is read as the feed. A page
        // that is no feed (a 503's, say) adds nothing, and the next appearance asks again.
        if (reply->error() != QNetworkReply::NoError)
            qCInfo(lcScreens) << "news feed answered"
                              << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Picks up bytes that arrived after the last readyRead, so that the feed is parsed whole.
        m_updateData.append(reply->readAll());
        m_newsItems.append(newsItemsFromFeed(m_updateData));
    }
    m_updateData.clear();
    reloadData();
}

bool ConsoleViewController::transportFailed(const QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    // An HTTP error status comes as a content, protocol or server error with the status set. The
    // network's own errors (no route, host not found, refused, closed early, timed out, TLS) and
    // the proxy's are failures of the transfer even after a status arrived.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400;
    // A 503 has a status of at least 400 and an error code above the proxy range, so it counts as
    // answered. A 407 from a proxy has such a status too, but its error lies within the range and
    // counts as failed. A timeout after a 200 fails on the status test.
    return !answered || error <= QNetworkReply::UnknownProxyError;
}

ConsoleViewController::NewsItem ConsoleViewController::failureItem() {
    return NewsItem{{titleKey, QStringLiteral("Unable to fetch updates")},
                    {errorKey, QStringLiteral("Please check your network connection.")}};
}

QList<ConsoleViewController::NewsItem> ConsoleViewController::newsItemsFromFeed(const QByteArray& document) {
    return NewsFeed::itemsFromDocument(document, maximumNewsItems);
}

// Both moments are compared as local calendar days, not by elapsed time: an item from 23:50 seen
// at 00:10 shows its date, not "20 minutes ago".
QString ConsoleViewController::ageOfDate(const QDateTime& date, const QDateTime& now) {
    if (date.toLocalTime().date() == now.toLocalTime().date()) {
        // Fractions are cut, not rounded. For 7530 seconds, hours is 7530 / 3600 = 2 and minutes
        // is (7530 - 7200) / 60 = 5, giving "2 hours, 5 minutes ago"; 59 seconds give "0 minutes
        // ago".
        const double seconds = double(date.msecsTo(now)) / 1000.0;
        const qint64 whole = qint64(seconds);
        const qint64 hours = whole / 3600;
        const qint64 minutes = qint64(seconds - double(hours * 3600)) / 60;
        if (hours > 0)
            return QStringLiteral("%1 hours, %2 minutes ago").arg(hours).arg(minutes);
        return QStringLiteral("%1 minutes ago").arg(minutes);
    }
    static const DateFormatter dayFormat(QStringLiteral("MMMM d, yyyy"));
    return dayFormat.format(date);
}

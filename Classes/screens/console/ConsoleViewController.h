#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "ui/TableViewController.h"

class QNetworkAccessManager;
class QNetworkReply;
class Site;

// The home screen: the connection status, the connected sites, the service's news feed and the way
// into the settings, in four sections. Also where the account screen is opened when the connection
// manager asks for credentials.
class ConsoleViewController : public TableViewController {
    Q_OBJECT
public:
    // A news item: "title", "link", "date" (QDateTime) and, for the failure item only, "error".
    using NewsItem = QVariantMap;
    static constexpr int maximumNewsItems = 3;

    explicit ConsoleViewController(QObject* parent = nullptr);
    ~ConsoleViewController() override;

    // The feed address: the build setting unless the command line chose another one.
    static QUrl defaultNewsUrl();
    static void setDefaultNewsUrl(const QUrl& url);

    int numberOfSections() const override { return 4; }
    int numberOfRowsInSection(int section) const override;
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override;
    qreal heightForRowAtIndexPath(const IndexPath& indexPath) const override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void viewWillAppear(bool animated) override;

    // Notification handlers.
    void reload();
    void fetchCredentials();

    // The news list exists from the first appearance on and only grows.
    bool hasNewsItems() const { return m_newsItemsCreated; }
    const QList<NewsItem>& newsItems() const { return m_newsItems; }
    // Demo data for the screenshot tour.
    void appendNewsItem(const NewsItem& item);
    // A fetch is running, or waiting for the console's first paint to start.
    bool isFetching() const { return m_fetchWaiting || !m_reply.isNull(); }

    // The first three items of an RSS 2.0 document ("/rss/channel/item"); none when the document
    // cannot be read.
    static QList<NewsItem> newsItemsFromFeed(const QByteArray& document);
    static NewsItem failureItem();
    // Whether a finished fetch failed in the transfer itself (no network, host not found, refused,
    // cut short, timed out) rather than being answered by the server with an error status.
    static bool transportFailed(const QNetworkReply* reply);
    // The detail line of a dated news item, seen at `now`.
    static QString ageOfDate(const QDateTime& date, const QDateTime& now);

    // Test hook: the present moment used for the age lines.
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The connected site a row of the sites section shows, or none (title and "None" rows).
    std::shared_ptr<Site> siteForRow(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFetch();
    void sendFetch();
    void fetchFinished();

    bool m_subscribed = false;
    bool m_newsItemsCreated = false;
    QList<NewsItem> m_newsItems;
    QByteArray m_updateData;
    bool m_updateTooLarge = false;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_fetchWaiting = false;
    bool m_painted = false;
    std::function<QDateTime()> m_clock;
};

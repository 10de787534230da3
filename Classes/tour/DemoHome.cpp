#include "tour/DemoHome.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>

#include "link/ReportProcessor.h"
#include "link/ReportReplay.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Phone.h"
#include "platform/DateFormatter.h"
#include "platform/NewsFeed.h"
#include "platform/XmlDocument.h"
#include "tour/TourLog.h"

#include "SiteDates.h"
#include "SiteHome.h"
#include "SiteReports.h"

const QString DemoHome::phoneLine = QStringLiteral("home-phone");

// Outside any namespace: the resource's initializer is declared where this is.
static void initDemoResources() {
    // The demo homes live in this static library: register them before the first read.
    static const bool registered = [] {
        Q_INIT_RESOURCE(demo);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
// What the demo site answers a phone's history requests with: the day lists ("es") of every
// device for the days the phone asks for, read from the home's fixture as the site reads it.
QList<ReportReplay::Payload> demoHistory(const QString& from, const QString& fixture) {
    QList<ReportReplay::Payload> payloads;
    SiteHome home;
    QString error;
    if (!home.loadFile(fixture, &error)) {
        qCWarning(lcTour) << "demo history not read:" << error;
        return payloads;
    }
    const QDate today = QDate::currentDate();
    for (xmlNodePtr device : home.devices()) {
        const QString identifier = XmlDocument::attribute(device, "i").value_or(QString());
        for (int back = XMPPManager::historyDays - 1; back >= 0; --back) {
            const auto events = home.eventsOn(identifier, today.addDays(-back));
            if (!events.empty())
                payloads.append({from, fixture, SiteReports::eventList(identifier, events).toByteArray()});
        }
    }
    return payloads;
}

// What only a demo site keeps, as the reports it sends when asked: per camera its "photos" list
// (a camera takes in only photos a list named) and a "photo" report for each of its photos (image
// files beside the home), and its recorder's "recordings" as they stand.
QList<ReportReplay::Payload> demoPhotoAndRecordingReports(const ReportReplay::Payload& site) {
    QList<ReportReplay::Payload> reports;
    const XmlDocument home = XmlDocument::parse(site.xml);
    if (home.isNull())
        return reports;
    const DateFormatter photoDate = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd kk:mm:ss z"));
    const QDateTime now = QDateTime::currentDateTime();
    for (const xmlNodePtr photos : XmlDocument::childElements(home.root(), "photos")) {
        const QString camera = XmlDocument::attribute(photos, "camera").value_or(QString());
        QString list = QStringLiteral("<photos camera=\"%1\">").arg(camera.toHtmlEscaped());
        for (const xmlNodePtr photo : XmlDocument::childElements(photos, "photo"))
            list += QStringLiteral("<photo id=\"%1\"/>")
                        .arg(XmlDocument::attribute(photo, "id").value_or(QString()).toHtmlEscaped());
        reports.append({site.from, site.file, (list + QStringLiteral("</photos>")).toUtf8()});
        for (const xmlNodePtr photo : XmlDocument::childElements(photos, "photo")) {
            QFile image(QStringLiteral(":/demo/") + XmlDocument::attribute(photo, "file").value_or(QString()));
            if (!image.open(QIODevice::ReadOnly))
                continue;
            const QDateTime taken = now.addSecs(
                -std::max<qint64>(0, SiteDates::duration(XmlDocument::attribute(photo, "ago").value_or(QString()))));
            const QString report = QStringLiteral("<photo camera=\"%1\" id=\"%2\" date=\"%3\">%4</photo>")
                                       .arg(camera.toHtmlEscaped(),
                                            XmlDocument::attribute(photo, "id").value_or(QString()).toHtmlEscaped(),
                                            photoDate.format(taken), QString::fromLatin1(image.readAll().toBase64()));
            reports.append({site.from, image.fileName(), report.toUtf8()});
        }
    }
    for (const xmlNodePtr recordings : XmlDocument::childElements(home.root(), "recordings"))
        reports.append({site.from, site.file, home.toByteArray(recordings)});
    return reports;
}

} // namespace

bool DemoHome::load() {
    initDemoResources();
    struct DemoSite {
        const char* jid;
        const char* file;
    };
    const DemoSite sites[] = {{"home@velmo.online/site", ":/demo/home.xml"},
                              {"cabin@velmo.online/site", ":/demo/cabin.xml"}};
    QStringList roster;
    QList<ReportReplay::Payload> payloads;
    for (const DemoSite& site : sites) {
        QString error;
        const auto payload =
            ReportReplay::readPayload(QString::fromLatin1(site.jid), QString::fromLatin1(site.file), &error);
        if (!payload) {
            qCWarning(lcTour) << "demo home not read:" << error;
            return false;
        }
        roster << ReportProcessor::bareJid(payload->from);
        payloads << *payload << demoPhotoAndRecordingReports(*payload)
                 << demoHistory(payload->from, QString::fromLatin1(site.file));
    }
    ReportReplay replay(roster, payloads);
    QString error;
    if (!replay.run(&error)) {
        qCWarning(lcTour) << "demo home not read:" << error;
        return false;
    }
    XMPPManager::sharedManager()->setConnected(true);
    return true;
}

void DemoHome::addCalls(const QDateTime& now) {
    initDemoResources();
    const auto line = std::dynamic_pointer_cast<Phone>(ApplicationModel::sharedModel()->deviceForIdentifier(phoneLine));
    if (!line || !line->storedEvents().isEmpty())
        return;
    SiteHome home;
    QString error;
    if (!home.loadFile(QStringLiteral(":/demo/home.xml"), &error)) {
        qCWarning(lcTour) << "demo calls not read:" << error;
        return;
    }
    // The site dates its calls back from when it read the home: keep their distance from that.
    const QDateTime read = QDateTime::currentDateTime();
    for (const SiteEvent& event : home.events(phoneLine)) {
        if (event.attribute(QStringLiteral("t")) != QLatin1String("call"))
            continue;
        line->addEvent({{QStringLiteral("s"), phoneLine},
                        {QStringLiteral("t"), QStringLiteral("call")},
                        {QStringLiteral("nm"), event.attribute(QStringLiteral("nm"))},
                        {QStringLiteral("nb"), event.attribute(QStringLiteral("nb"))},
                        {QStringLiteral("date"), now.addSecs(-event.when.secsTo(read))}});
    }
}

QList<QVariantMap> DemoHome::newsItems(const QDateTime& now, int maximum) {
    initDemoResources();
    QFile file(QStringLiteral(":/demo/news/feed.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcTour) << "demo news not read:" << file.errorString();
        return {};
    }
    // The feed as the demo serves it: its pages under the service's news address, each date the
    // given number of minutes before now.
    QString feed = QString::fromUtf8(file.readAll());
    feed.replace(QStringLiteral("@BASE_URL@"), QStringLiteral("https://velmo.online/news"));
    static const QRegularExpression date(QStringLiteral("@DATE (\\d+)@"));
    for (auto match = date.match(feed); match.hasMatch(); match = date.match(feed)) {
        const QDateTime when = now.addSecs(-match.captured(1).toLongLong() * 60).toUTC();
        feed.replace(match.capturedStart(), match.capturedLength(), when.toString(Qt::RFC2822Date));
    }
    return NewsFeed::itemsFromDocument(feed.toUtf8(), maximum);
}

#pragma once

#include <QDateTime>
#include <QList>
#include <QVariantMap>

// The offline model of the demo: the homes the demo sites serve ("Home" and "Cabin"), read from
// their fixture files (compiled into the tour) as a signed-in phone would receive them, for a tour
// taken without a service. The people, numbers, photos and news it shows are the fixtures', so the
// offline pictures and the running demo show the same home.
class DemoHome {
public:
    // The demo's phone line.
    static const QString phoneLine;

    // Reads both homes into the home model as their site-information reports, with their photos,
    // recordings and history, and a connection status as a signed-in phone shows it. False when a
    // home cannot be read.
    static bool load();

    // The phone line's calls as the site "Home" logs them, dated back from `now`, for a phone that
    // cannot ask the site for them; nothing when the line is missing or already has calls.
    static void addCalls(const QDateTime& now);

    // The first `maximum` items of the demo's news feed, dated back from `now`, as the console
    // reads a fetched feed.
    static QList<QVariantMap> newsItems(const QDateTime& now, int maximum);
};

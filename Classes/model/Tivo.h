#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include "model/Device.h"

// One entry of a recorder's listing. A recording: "title", "episode", "episode_number",
// "high_definition", "station", "synopsis", "rating", "duration" (texts, absent when not reported)
// and "recorded" (a point in time). A folder: "title" and "children", the entries inside it as a
// list (recordings first, then folders, at every level).
using ShowRecord = QVariantMap;
using ShowList = QList<ShowRecord>;

// A TiVo digital video recorder and the listing of what it recorded. The listing is asked for the
// first time a device list shows the recorder, and replaced whole by each report.
class Tivo : public Device {
public:
    explicit Tivo(const xmlNode* element);

    const ShowList& shows() const { return m_shows; }
    void clearShows() { m_shows.clear(); }
    void addShow(const ShowRecord& show) { m_shows.append(show); }

    // Whether an entry is a folder: it has "children".
    static bool isFolder(const ShowRecord& show) { return show.contains(QStringLiteral("children")); }
    // The recordings in a list, counting those inside folders at any depth.
    static int countShows(const ShowList& shows);
    static int countShows(const QVariantList& shows);
    int showCount() const { return countShows(m_shows); }
    // "1 recording", "%d recordings".
    static QString countPhrase(int recordings);

    // Asks the recorder's site for the listing (a request still waiting is not repeated).
    void fetchShows() const;

    QString type() const override { return QStringLiteral("TiVo Digital Video Recorder"); }
    // "1 recording", "%d recordings"; an empty recorder asks its site for the listing.
    QString description() const override;

private:
    ShowList m_shows;
};

// The wire's date-times read by hours and by steady offsets, against ICU parsing each text whole.
#include <gtest/gtest.h>

#include "platform/DateFormatter.h"
#include "platform/WireDateReader.h"

// Sparse runs (an event every half hour, hour or day) reuse the offset a zone designation
// was last read with while the zone keeps it: walk them across years, transitions, zones of
// half-hour and odd offsets and designations that are not the zone's own at the time, and compare
// with ICU parsing each text whole.
TEST(WireDateReaderTest, SparseRunsAgreeWithIcuInEveryZone) {
    for (const char* pattern : {"yyyy-MM-dd kk:mm.ssz", "yyyy-MM-dd HH:mm.ssz"}) {
        const DateFormatter icu = DateFormatter::forWire(QString::fromLatin1(pattern));
        WireDateReader reader(QString::fromLatin1(pattern));
        const struct {
            const char* zone;
            const char* swap[2]; // designations exchanged in a second pass, as a confused site might
        } zones[] = {
            {"America/Los_Angeles", {"PST", "PDT"}},      {"America/New_York", {"EST", "EDT"}},
            {"Europe/London", {"GMT+01:00", "GMT"}},      {"Australia/Lord_Howe", {"GMT+10:30", "GMT+11"}},
            {"Asia/Kolkata", {"GMT+05:30", "GMT+05:30"}},
        };
        const qint64 steps[] = {30 * 60, 60 * 60, 24 * 60 * 60, 7 * 3600 + 13 * 60 + 17};
        const QDateTime starts[] = {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(1883, 11, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(1580, 6, 1), QTime(0, 0), Qt::UTC)};
        int compared = 0;
        int swapped = 0;
        for (const auto& zone : zones) {
            const DateFormatter site(QString::fromLatin1(pattern), QStringLiteral("en_US_POSIX"),
                                     QString::fromLatin1(zone.zone));
            for (const qint64 step : steps) {
                for (const QDateTime& start : starts) {
                    for (int pass = 0; pass < 2; ++pass) {
                        for (int n = 0; n < 400; ++n) {
                            QString text = site.format(start.addSecs(step * n));
                            if (pass == 1) {
                                const QString from = QString::fromLatin1(zone.swap[0]);
                                const QString to = QString::fromLatin1(zone.swap[1]);
                                if (text.endsWith(from))
                                    text = text.left(text.size() - from.size()) + to;
                                else if (text.endsWith(to))
                                    text = text.left(text.size() - to.size()) + from;
                                else
                                    continue;
                                ++swapped;
                            }
                            const QDateTime read = reader.readUtc(text);
                            ASSERT_EQ(read, icu.parseUtc(text)) << text.toStdString() << " in " << zone.zone;
                            compared += read.isValid();
                        }
                    }
                }
            }
        }
        EXPECT_GE(compared, 5 * 4 * 3 * 400) << pattern;
        EXPECT_GE(swapped, 4000) << pattern;
    }
}

// The hours each pattern takes, the days ICU refuses and texts of other shapes, read in a run
// (the reader keeps what it read before) and alone.
TEST(WireDateReaderTest, EdgesOfTheShapeReadAsIcuReadsThem) {
    const char* texts[] = {
        "2026-12-14 24:00.00PST", "2026-12-14 00:15.00PST",  "2026-12-14 23:59.59PST",       "2026-12-14 25:00.00PST",
        "2026-02-29 10:00.00PST", "2028-02-29 10:00.00PST",  "2026-13-01 10:00.00PST",       "2026-00-10 10:00.00PST",
        "1582-10-10 10:00.00PST", "1599-12-31 23:00.00PST",  "1600-01-01 01:00.00PST",       "2026-03-08 02:30.00PST",
        "2026-03-08 02:30.00PDT", "2026-11-01 01:30.00PDT",  "2026-11-01 01:30.00PST",       "2026-12-14 10:15.60PST",
        "2026-12-14 10:15.30",    "2026-12-14 10:15.30 PST", "2026-12-14 10:15.30GMT-05:00", "2026-12-14 10:15.30XYZ",
    };
    for (const char* pattern : {"yyyy-MM-dd kk:mm.ssz", "yyyy-MM-dd HH:mm.ssz"}) {
        const DateFormatter icu = DateFormatter::forWire(QString::fromLatin1(pattern));
        WireDateReader run(QString::fromLatin1(pattern));
        for (const char* text : texts) {
            WireDateReader alone(QString::fromLatin1(pattern));
            const QString dt = QString::fromLatin1(text);
            EXPECT_EQ(run.readUtc(dt), icu.parseUtc(dt)) << pattern << ": " << text;
            EXPECT_EQ(alone.readUtc(dt), icu.parseUtc(dt)) << pattern << ": " << text;
        }
    }
}

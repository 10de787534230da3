/*
 * Checks DateFormatter in both directions: reading text into a QDateTime under a pattern, and
 * writing an instant as text. The parse cases sit in one table that a parameterised test runs
 * through. Results are compared in UTC, so the zone a text was written in drops out of the
 * comparison. The formatting tests depend on the process's zone and locale, except where the
 * formatter is given its own.
 */
#include <gtest/gtest.h>

#include "platform/DateFormatter.h"

namespace {
struct ParseCase {
    const char* pattern;
    const char* text;
    const char* utc; // ISO 8601 in UTC, or nullptr when the text must not parse
};

// gtest finds this overload through argument-dependent lookup and names a failing case by its
// text; without it the struct would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

// The trailing Z in the strings passed here makes Qt::ISODate return a UTC value.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

const char* eventPattern = "yyyy-MM-dd kk:mm.ssz";
const char* feedPattern = "EEE, dd MMM yyyy HH:mm:ss ZZ";

// The tests run in America/Los_Angeles with the en_US locale (see TestMain).
const ParseCase parseCases[] = {
    {eventPattern, "2026-03-01 13:45.30PST", "2026-03-01T21:45:30Z"},
    {eventPattern, "2026-07-04 09:05.07PDT", "2026-07-04T16:05:07Z"},
    {eventPattern, "2026-07-04 09:05.07EDT", "2026-07-04T13:05:07Z"},
    {eventPattern, "2026-07-04 09:05.07GMT+02:00", "2026-07-04T07:05:07Z"},
    {eventPattern, "2026-07-04 09:05.07GMT-05:30", "2026-07-04T14:35:07Z"},
    {eventPattern, "2026-07-04 09:05.07GMT", "2026-07-04T09:05:07Z"},
    // "k" counts hours 1 to 24: hour 24 is the midnight that starts the day.
    {eventPattern, "2026-03-01 24:00.00GMT", "2026-03-01T00:00:00Z"},
    {eventPattern, "2026-03-01 24:30.15PST", "2026-03-01T08:30:15Z"},
    {eventPattern, "2026-03-01 13:45:30PST", nullptr},
    {eventPattern, "2026-03-01 13:45.30", nullptr},
    {eventPattern, "", nullptr},
    {eventPattern, "yesterday", nullptr},
    {eventPattern, "2026-03-01 13:45.30PST trailing", nullptr},
    {feedPattern, "Tue, 15 Dec 2026 08:30:00 +0100", "2026-12-15T07:30:00Z"},
    {feedPattern, "Mon, 01 Jun 2026 23:59:59 -0700", "2026-06-02T06:59:59Z"},
    {feedPattern, "15 Dec 2026 08:30:00 +0100", nullptr},
    {"yyyy-MM-dd HH:mm:ss ZZZ", "2026-01-02 03:04:05 -0500", "2026-01-02T08:04:05Z"},
    {"yyyy-MM-dd kk:mm:ss z", "2026-01-02 03:04:05 PST", "2026-01-02T11:04:05Z"},
};
} // namespace

class DateFormatterParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateFormatterParse, ReadsTheWholeText) {
    const ParseCase& c = GetParam();
    const QDateTime parsed = DateFormatter(QString::fromLatin1(c.pattern)).parse(QString::fromLatin1(c.text));
    // A null utc marks text that must be refused as a whole, such as a good date followed by "
    // trailing".
    if (!c.utc) {
        EXPECT_FALSE(parsed.isValid()) << c.text << " parsed as " << parsed.toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(parsed.isValid()) << c.text;
    EXPECT_EQ(parsed.toUTC(), utc(c.utc)) << c.text << " → " << parsed.toUTC().toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Patterns, DateFormatterParse, ::testing::ValuesIn(parseCases));

TEST(DateFormatter, FormatsInTheLocalZoneAndLocale) {
    const QDateTime moment = utc("2026-12-15T07:30:00Z"); // 23:30 the day before in Los Angeles
    EXPECT_EQ(DateFormatter(QStringLiteral("yyyy-MM-dd")).format(moment), QStringLiteral("2026-12-14"));
    EXPECT_EQ(DateFormatter(QStringLiteral("MMMM d, yyyy")).format(moment), QStringLiteral("December 14, 2026"));
    EXPECT_EQ(DateFormatter(QStringLiteral("h:mm a")).format(moment), QStringLiteral("11:30 PM"));
    // 08:05:09 UTC is 00:05:09 in Los Angeles, and kk writes that midnight hour as 24 while the
    // date stays the 15th.
    EXPECT_EQ(DateFormatter(QStringLiteral("yyyy-MM-dd kk:mm.ss")).format(utc("2026-12-15T08:05:09Z")),
              QStringLiteral("2026-12-15 24:05.09"));
}

TEST(DateFormatter, ExplicitLocaleAndZone) {
    const DateFormatter german(QStringLiteral("EEEE d. MMMM"), QStringLiteral("de_DE"),
                               QStringLiteral("Europe/Berlin"));
    // 23:30 UTC is 00:30 the next day in Berlin, so the weekday and the day number both move on.
    EXPECT_EQ(german.format(utc("2026-12-15T23:30:00Z")), QStringLiteral("Mittwoch 16. Dezember"));
}

TEST(DateFormatter, FormatThenParseRoundTrips) {
    const DateFormatter formatter(QString::fromLatin1(eventPattern));
    // Whole seconds only: the pattern has no field for milliseconds, so a finer instant would not
    // come back equal.
    const QDateTime moment = utc("2026-08-09T10:11:12Z");
    EXPECT_EQ(formatter.parse(formatter.format(moment)).toUTC(), moment);
}

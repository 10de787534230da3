// The site's home: the fixture format, the day lists of past events, the environment it
// reports, and the demo homes.
#include <QDir>
#include <QFile>
#include <QSet>

#include <optional>

#include <gtest/gtest.h>

#include "support/LogRecorder.h"

#include "SiteDates.h"
#include "SiteTestHome.h"
#include "platform/XmlDocument.h"

namespace {
using SiteHomeTest = SiteTestHome;

// Takes the XML behind the first bar of an "address|xml" report; later bars belong to the payload
// and are kept.
XmlDocument payloadOf(const QString& report) {
    return XmlDocument::parse(report.section(QLatin1Char('|'), 1).toUtf8());
}

TEST_F(SiteHomeTest, EnvironmentLeavesTheSiteOnlyPartsOut) {
    ASSERT_TRUE(load(fixture));
    const XmlDocument environment = home->environment();
    xmlNodePtr root = environment.root();
    EXPECT_EQ(XmlDocument::attribute(root, "name"), QStringLiteral("Test & Co"));
    QStringList children;
    for (xmlNodePtr child : XmlDocument::childElements(root))
        children.append(XmlDocument::name(child));
    // Exactly these three lists, in this order. Site-only parts of the fixture, such as its
    // history, must not reach the phones.
    EXPECT_EQ(children, QStringList({QStringLiteral("ds"), QStringLiteral("ss"), QStringLiteral("ts")}));
    const auto devices = XmlDocument::childElements(XmlDocument::childElements(root, "ds").front(), "d");
    EXPECT_EQ(devices.size(), 11u);
    // Entity references stay as the site wrote them; phones decode device names.
    EXPECT_EQ(XmlDocument::attribute(devices.at(1), "n"), QStringLiteral("Lamp &amp; Shade"));
    const auto triggers = XmlDocument::childElements(XmlDocument::childElements(root, "ts").front(), "t");
    ASSERT_EQ(triggers.size(), 2u);
    // A trigger is sent as a bare element; the actions it performs stay with the site.
    EXPECT_TRUE(XmlDocument::childElements(triggers.front()).empty());
    // The fixture is indented for reading. Those line breaks would only make each report longer,
    // so they must not be passed on.
    EXPECT_FALSE(environment.toByteArray().contains("\n  ")); // no fixture layout
}

TEST_F(SiteHomeTest, CallsSetTheLinesLastCaller) {
    ASSERT_TRUE(load(fixture));
    xmlNodePtr line = home->device(QStringLiteral("line"));
    // Name, number and time on the line come from a past call in the fixture, at 09:00, an hour
    // before the test home's clock.
    EXPECT_EQ(XmlDocument::attribute(line, "nm"), QStringLiteral("Front Desk"));
    EXPECT_EQ(XmlDocument::attribute(line, "nb"), QStringLiteral("5551234567"));
    EXPECT_EQ(XmlDocument::attribute(line, "dt"), QStringLiteral("2026-12-15 09:00.00PST"));
    ASSERT_TRUE(run(
        QStringLiteral("velmo:sendEventsForDevice_toJid_forDateString(\"line\", \"%1\", \"2026-12-15\")").arg(phoneA)));
    // The same call is also listed as an event of its day, with the same three values.
    EXPECT_EQ(takeReports(),
              QStringList(phoneA + QStringLiteral(R"(|<es d="line"><e t="call" nm="Front Desk" nb="5551234567" )"
                                                  R"(dt="2026-12-15 09:00.00PST"/></es>)")));
}

TEST_F(SiteHomeTest, SeriesFillTheLastDaysAndEachDayIsListedApart) {
    QByteArray xml = fixture;
    // Puts <history> back with two series behind it, so the fixture's own history stays. The first
    // gives one event an hour for ten days, the second takes its values 1 and 0 in turn every six
    // hours.
    xml.replace("<history>", R"(<history><series s="thermo" every="1h" days="10" min="60" max="80"/>
                                          <series s="lock" every="6h" days="3" values="1 0"/>)");
    ASSERT_TRUE(load(xml));
    int total = 0;
    // Eleven dates for ten days: the clock stands at 10:00, so the series begins partway through
    // the date ten days back.
    for (int back = 0; back < 11; ++back) {
        const QDate day = now.date().addDays(-back);
        ASSERT_TRUE(run(QStringLiteral("velmo:sendEventsForDevice_toJid_forDateString(\"thermo\", \"%1\", \"%2\")")
                            .arg(phoneA, day.toString(Qt::ISODate))));
        const XmlDocument list = payloadOf(takeReports().value(0));
        ASSERT_FALSE(list.isNull());
        const auto events = XmlDocument::childElements(list.root(), "e");
        for (xmlNodePtr e : events) {
            const double value = XmlDocument::attribute(e, "v")->toDouble();
            EXPECT_GE(value, 60);
            EXPECT_LE(value, 80);
            // An event must be listed under its own date. Together with the total of 240 this
            // shows that no event is lost or listed under two days.
            EXPECT_TRUE(XmlDocument::attribute(e, "dt")->startsWith(day.toString(Qt::ISODate)));
        }
        total += int(events.size());
    }
    EXPECT_EQ(total, 240); // hourly over ten days
    // The lock's state travels in "lv" as well.
    const auto& lockEvents = home->events(QStringLiteral("lock"));
    // Four events a day for three days.
    ASSERT_EQ(lockEvents.size(), 12u);
    EXPECT_EQ(lockEvents.front().attribute(QStringLiteral("lv")), QStringLiteral("1"));
}

// A fault made by replacing a piece of the good fixture, and a part of the message it must lead
// to.
struct BrokenFixture {
    const char* name;
    // Has to occur in the fixture. Otherwise the replacement does nothing, the home loads and the
    // test fails, which shows that the row no longer fits.
    QByteArray from;
    QByteArray to;
    const char* error;
};

void PrintTo(const BrokenFixture& c, std::ostream* out) {
    *out << c.name;
}

class SiteBrokenFixtureTest : public SiteTestHome, public ::testing::WithParamInterface<BrokenFixture> {};

TEST_P(SiteBrokenFixtureTest, IsRefusedWithAReason) {
    QByteArray xml = fixture;
    // Replaces every occurrence, so the WrongRoot row renames the opening and the closing tag
    // alike and the XML stays well-formed; only the check of the root can refuse it.
    xml.replace(GetParam().from, GetParam().to);
    QString error;
    EXPECT_FALSE(load(xml, &error));
    // Looks for a part of the message only, so its wording may change around that part.
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << qPrintable(error);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SiteBrokenFixtureTest,
    ::testing::Values(BrokenFixture{"NotXml", "</site-information>", "", "not well-formed"},
                      BrokenFixture{"WrongRoot", "site-information", "home", "root"},
                      BrokenFixture{"MissingPhoto", "photos/p1.jpg", "photos/none.jpg", "none.jpg"},
                      BrokenFixture{"PhotosOfNoCamera", "camera=\"cam\"", "camera=\"lamp\"", "unknown camera"},
                      BrokenFixture{"CallsOfNoLine", "phone=\"line\"", "phone=\"nobody\"", "unknown phone line"},
                      BrokenFixture{"BadAgo", "ago=\"1d\"", "ago=\"yesterday\"", "bad \"ago\""},
                      BrokenFixture{"EntityDeclaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                    "<!DOCTYPE x [<!ENTITY big \"boom\">]>", "entities"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SiteDates, DurationsAndDays) {
    // A number without a unit counts seconds. Units can be strung together, largest first here,
    // and are added up; an unknown unit or an empty text gives -1, which no real duration can be.
    EXPECT_EQ(SiteDates::duration(QStringLiteral("90")), 90);
    EXPECT_EQ(SiteDates::duration(QStringLiteral("45m")), 2700);
    EXPECT_EQ(SiteDates::duration(QStringLiteral("1d2h30m5s")), 86400 + 7200 + 1800 + 5);
    EXPECT_EQ(SiteDates::duration(QStringLiteral("2x")), -1);
    EXPECT_EQ(SiteDates::duration(QStringLiteral("")), -1);
    EXPECT_EQ(SiteDates::day(QStringLiteral("2026-12-14")), QDate(2026, 12, 14));
    EXPECT_FALSE(SiteDates::day(QStringLiteral("2026-12-14x")).isValid());
    EXPECT_FALSE(SiteDates::day(QStringLiteral("2026-13-01")).isValid());
    // Hours run from 1 to 24 in event times.
    EXPECT_EQ(SiteDates::eventTime(QDateTime(QDate(2026, 12, 15), QTime(0, 5, 7))),
              QStringLiteral("2026-12-15 24:05.07PST"));
    // The same moment with hours from 0 to 23. The date is the same in both forms, so 24:05 in an
    // event time lies at the start of the 15th, not at its end.
    EXPECT_EQ(SiteDates::recordTime(QDateTime(QDate(2026, 12, 15), QTime(0, 5, 7))),
              QStringLiteral("2026-12-15 00:05.07PST"));
}

TEST_F(SiteHomeTest, LargeReportsKeepEveryCharacter) {
    // A home with hundreds of devices named in several scripts, far beyond 64 KiB.
    QByteArray xml = "<site-information name=\"Küche 🏠\"><ds>";
    for (int i = 0; i < 1000; ++i)
        xml += QStringLiteral("<d t=\"Lamp\" i=\"lamp-%1\" n=\"Küche 🏠 Lampe %1 — ☃ ✓ 東京\" l=\"Küche 🏠\" lv=\"0\"/>")
                   .arg(i)
                   .toUtf8();
    xml += "</ds></site-information>";
    ASSERT_TRUE(load(xml));
    ASSERT_TRUE(run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\")").arg(phoneA)));
    const QString report = takeReports().value(0);
    // Measured in UTF-8 bytes, the form in which payloadOf() parses the report; QString's own size
    // would count UTF-16 units.
    EXPECT_GT(report.toUtf8().size(), 64 * 1024);
    const XmlDocument environment = payloadOf(report);
    ASSERT_FALSE(environment.isNull());
    EXPECT_EQ(XmlDocument::attribute(environment.root(), "name"), QStringLiteral("Küche 🏠"));
    const auto devices = XmlDocument::childElements(XmlDocument::childElements(environment.root(), "ds").front(), "d");
    ASSERT_EQ(devices.size(), 1000u);
    // The last device shows that the text is whole right to its end and that no character was
    // split on the way.
    EXPECT_EQ(XmlDocument::attribute(devices.at(999), "n"), QStringLiteral("Küche 🏠 Lampe 999 — ☃ ✓ 東京"));
}

class SiteDemoFixtureTest : public SiteTestHome, public ::testing::WithParamInterface<const char*> {};

// Loads a demo home, checks that no two devices share an identifier, then activates every snapshot
// and fires every trigger the environment lists.
TEST_P(SiteDemoFixtureTest, LoadsAndEverySnapshotAndTriggerWorks) {
    QFile file(QStringLiteral(VELMO_FIXTURES_DIR "/demo/%1").arg(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    home = std::make_unique<SiteHome>();
    QString error;
    ASSERT_TRUE(home->loadFile(file.fileName(), &error)) << qPrintable(error);
    // Given a home from a file, the test sets up its own commands and engine. Reports are
    // collected in the same "address|xml" form that load() leads to, so payloadOf() can read them.
    commands = std::make_unique<SiteCommands>(*home, [this](const QString& to, XmlDocument payload) {
        reports.append(to + QLatin1Char('|') + QString::fromUtf8(payload.toByteArray()));
    });
    engine = std::make_unique<SiteScriptEngine>(*commands);

    QSet<QString> identifiers;
    for (xmlNodePtr device : home->devices()) {
        const QString identifier = *XmlDocument::attribute(device, "i");
        EXPECT_FALSE(identifiers.contains(identifier)) << qPrintable(identifier);
        identifiers.insert(identifier);
    }
    // Every snapshot entry and every trigger action does something, with no warnings.
    std::optional<LogRecorder> log(std::in_place, "velmo.site");
    // The environment comes first because it subscribes phone A; without a subscriber the events
    // of the snapshots and triggers would reach nobody and the last check would fail.
    ASSERT_TRUE(engine->run(QStringLiteral("velmo:sendEnvironmentToJid(\"%1\")").arg(phoneA), phoneA));
    // Taken out of the list, so the environment itself cannot satisfy the check at the end that
    // something was sent.
    const XmlDocument environment = payloadOf(reports.takeFirst());
    for (xmlNodePtr list : XmlDocument::childElements(environment.root(), "ss"))
        for (xmlNodePtr snapshot : XmlDocument::childElements(list, "s"))
            EXPECT_TRUE(engine->run(
                QStringLiteral("velmo:activateSnapshot(\"%1\")").arg(*XmlDocument::attribute(snapshot, "i")), phoneA));
    for (xmlNodePtr list : XmlDocument::childElements(environment.root(), "ts"))
        for (xmlNodePtr trigger : XmlDocument::childElements(list, "t"))
            EXPECT_TRUE(engine->run(
                QStringLiteral("velmo:fireTrigger(\"%1\")").arg(*XmlDocument::attribute(trigger, "i")), phoneA));
    // Read before reset() destroys the recorder. A warning here means that an entry names
    // something the home cannot act on.
    const QStringList warnings = log->warnings();
    log.reset();
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(QLatin1Char('\n')));
    EXPECT_FALSE(reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Demo, SiteDemoFixtureTest, ::testing::Values("home.xml", "cabin.xml"));

TEST_F(SiteHomeTest, DemoHomeHasEveryDeviceKindPhotosAndNestedRecordings) {
    SiteHome demo;
    QString error;
    ASSERT_TRUE(demo.loadFile(QStringLiteral(VELMO_FIXTURES_DIR "/demo/home.xml"), &error)) << qPrintable(error);
    QSet<QString> kinds;
    for (xmlNodePtr device : demo.devices())
        kinds.insert(SiteHome::kind(device));
    for (const char* kind :
         {"Appliance", "Lamp", "Thermostat", "Telephone / Modem", "TiVo Digital Video Recorder", "Controller",
          "Motion Sensor", "House", "Chime", "Aperture Sensor", "Power Sensor", "Lock", "Power Meter Sensor", "Camera"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
    EXPECT_EQ(demo.photos(QStringLiteral("home-camera-porch")).size(), 4u);
    xmlNodePtr listing = demo.recordings(QStringLiteral("home-tivo"));
    ASSERT_NE(listing, nullptr);
    const auto folders = XmlDocument::childElements(listing, "folder");
    ASSERT_FALSE(folders.empty());
    // A folder within a folder, so the demo home also shows nested listings.
    EXPECT_FALSE(XmlDocument::childElements(folders.front(), "folder").empty());
    // Reckoned from today's date, since this home is loaded without the test's clock and its past
    // events have to lie before the real present.
    EXPECT_FALSE(demo.eventsOn(QStringLiteral("home-thermostat"), QDate::currentDate().addDays(-9)).empty());
}
} // namespace

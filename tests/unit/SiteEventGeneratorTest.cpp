// --events-every: the site's own changes reach the phones and the day lists.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "SiteEventGenerator.h"
#include "SiteTestHome.h"

namespace {
using SiteEventGeneratorTest = SiteTestHome;

TEST_F(SiteEventGeneratorTest, SensorsMetersAndThePhoneLineProduceEvents) {
    QByteArray xml = fixture;
    xml.replace("<d t=\"Chime\"", R"(<d t="Power Meter Sensor" i="meter" lv="500"/>
                                     <d t="Motion Sensor" i="motion" lv="0"/><d t="Chime")");
    ASSERT_TRUE(load(xml));
    subscribePhones();
    const size_t callsBefore = home->events(QStringLiteral("line")).size();
    SiteEventGenerator generator(*home, *commands);
    for (int i = 0; i < 10; ++i)
        generator.tick();

    int meter = 0, thermostat = 0, motion = 0, calls = 0;
    for (const QString& report : takeReports()) {
        ASSERT_TRUE(report.startsWith(phoneA + QLatin1Char('|')) || report.startsWith(phoneB + QLatin1Char('|')));
        meter += report.contains(QLatin1String("s=\"meter\""));
        thermostat += report.contains(QLatin1String("s=\"thermo\""));
        motion += report.contains(QLatin1String("s=\"motion\""));
        calls += report.contains(QLatin1String("t=\"call\""));
    }
    EXPECT_EQ(meter, 20); // every round, to both phones
    EXPECT_EQ(thermostat, 20);
    EXPECT_GT(motion, 0);
    EXPECT_EQ(calls, 4); // every fifth round
    EXPECT_EQ(home->events(QStringLiteral("line")).size(), callsBefore + 2);
    EXPECT_EQ(home->events(QStringLiteral("meter")).size(), 10u);
    // The line names its latest caller in later environments.
    EXPECT_EQ(XmlDocument::attribute(home->device(QStringLiteral("line")), "dt"),
              QStringLiteral("2026-12-15 10:00.00PST"));
}

// --event-rounds: a run that counts events needs the home to fall quiet at a known point.
TEST_F(SiteEventGeneratorTest, AfterItsRoundsTheHomeFallsQuiet) {
    QByteArray xml = fixture;
    xml.replace("<d t=\"Chime\"", R"(<d t="Power Meter Sensor" i="meter" lv="500"/><d t="Chime")");
    ASSERT_TRUE(load(xml));
    subscribePhones();
    SiteEventGenerator generator(*home, *commands);
    generator.start(1, 2);
    const auto meterEvents = [&] { return home->events(QStringLiteral("meter")).size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return meterEvents() >= 2; }, 20000));
    // A third round would come within a second; none does.
    QTest::qWait(1500);
    EXPECT_EQ(meterEvents(), 2u);
}
// --event-speedup: a week of a home's life in minutes, each round dated as if it came in its time.
TEST_F(SiteEventGeneratorTest, SpedUpRoundsAreDatedAPeriodApartEndingNow) {
    QByteArray xml = fixture;
    xml.replace("<d t=\"Chime\"", R"(<d t="Power Meter Sensor" i="meter" lv="500"/><d t="Chime")");
    ASSERT_TRUE(load(xml));
    subscribePhones();
    const QDateTime now = commands->now();
    SiteEventGenerator generator(*home, *commands);
    QElapsedTimer elapsed;
    elapsed.start();
    generator.start(4, 3, 1000);
    const auto meterEvents = [&] { return home->events(QStringLiteral("meter")).size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return meterEvents() >= 3; }, 20000));
    EXPECT_LT(elapsed.elapsed(), 4000) << "three rounds of four seconds, a thousand times faster";
    QList<QDateTime> dates;
    for (const SiteEvent& event : home->events(QStringLiteral("meter")))
        dates.append(event.when);
    EXPECT_EQ(dates, (QList<QDateTime>{now.addSecs(-8), now.addSecs(-4), now}));
    EXPECT_EQ(commands->now(), now) << "the site's own clock is left as it was";
}
} // namespace

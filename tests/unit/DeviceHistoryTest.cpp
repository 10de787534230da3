// What a device keeps of its events: the readings of the last ten days and its newest record,
// dropped as new events arrive and at the day's turn.
#include <gtest/gtest.h>

#include "model/Appliance.h"
#include "model/ApplicationModel.h"
#include "model/HistoryDays.h"
#include "model/Phone.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {
QDateTime on(int month, int day, const char* time) {
    return QDateTime(QDate(2026, month, day), QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm")));
}

EventRecord reading(const QDateTime& date, const char* value, const char* type = "device") {
    return {{QStringLiteral("t"), QString::fromLatin1(type)},
            {QStringLiteral("v"), QString::fromLatin1(value)},
            {QStringLiteral("date"), date},
            {QStringLiteral("s"), QStringLiteral("lamp")}};
}

QList<QDateTime> readingTimes(const Device& device) {
    QList<QDateTime> times;
    for (const Device::Reading& kept : device.readings())
        times.append(QDateTime::fromMSecsSinceEpoch(kept.time));
    return times;
}

class DeviceHistory : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        model()->historyDays().setClockForTesting([this] { return now; });
    }
    static ApplicationModel* model() { return ApplicationModel::sharedModel(); }
    std::shared_ptr<Device> added(const char* xml) {
        const auto device = ModelFixtures::device(xml);
        model()->addDevice(device);
        return device;
    }

    // The chart's ten days on 14 December run from 5 December, midnight.
    QDateTime now = on(12, 14, "15:00");
};

TEST_F(DeviceHistory, TheFirstPointKeptIsMidnightTenDaysBackOrTheChartsStartAcrossAChange) {
    const struct {
        QDateTime now;
        QDateTime first;
    } rows[] = {
        {on(12, 14, "15:00"), on(12, 5, "00:00")},
        {on(12, 14, "00:00"), on(12, 5, "00:00")},
        {on(12, 14, "23:59"), on(12, 5, "00:00")},
        // Summer time ended on 1 November: midnight comes first, an hour before ten days of
        // 86,400 seconds counted back from today's.
        {on(11, 5, "12:00"), on(10, 27, "00:00")},
        // Summer time began on 8 March: counted back in such days, the chart's oldest strip starts
        // at 23:00 the evening before, and that is kept too.
        {on(3, 12, "12:00"), on(3, 2, "23:00")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(HistoryDays::startAt(row.now)), row.first)
            << row.now.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(DeviceHistory, EventsBeforeTheTenDaysGoAsNewOnesArriveAndTheLatestStateStays) {
    const auto lamp = std::dynamic_pointer_cast<Appliance>(added(R"(<d t="Lamp" i="lamp" lv="0"/>)"));
    ASSERT_TRUE(lamp);
    // A history newest first, as some sites send it, and a live event.
    lamp->addEvent(reading(on(12, 14, "09:00"), "255"));
    lamp->addEvent(reading(on(12, 5, "00:00"), "10"));
    lamp->addEvent(reading(on(12, 4, "23:59"), "20"));
    lamp->addEvent(reading(on(11, 30, "12:00"), "30"));
    lamp->addEvent(reading(on(12, 14, "14:00"), "0"));
    EXPECT_EQ(readingTimes(*lamp), (QList<QDateTime>{on(12, 5, "00:00"), on(12, 14, "09:00"), on(12, 14, "14:00")}));
    ASSERT_EQ(lamp->storedEvents().size(), 1);
    EXPECT_EQ(lamp->lastUpdate(), on(12, 14, "14:00"));
    EXPECT_EQ(lamp->description(), QStringLiteral("Current Level: 0%"));

    // A device whose last event is older than the days kept draws nothing, and its state stays.
    const auto quiet = std::dynamic_pointer_cast<Appliance>(added(R"(<d t="Lamp" i="quiet" lv="0"/>)"));
    quiet->addEvent(reading(on(11, 1, "08:00"), "255"));
    EXPECT_TRUE(quiet->readings().empty());
    ASSERT_EQ(quiet->storedEvents().size(), 1);
    EXPECT_EQ(quiet->lastUpdate(), on(11, 1, "08:00"));
    EXPECT_EQ(quiet->description(), QStringLiteral("Current Level: 100%"));
}

TEST_F(DeviceHistory, AtTheDaysTurnTheOldestDayGoesFromEveryDevice) {
    const auto lamp = std::dynamic_pointer_cast<Appliance>(added(R"(<d t="Lamp" i="lamp" lv="0"/>)"));
    const auto line = std::dynamic_pointer_cast<Phone>(added(R"(<d t="Phone" i="line"/>)"));
    // A reading an hour and a call every four hours over the ten days.
    for (QDateTime at = on(12, 5, "00:00"); at <= now; at = at.addSecs(3600)) {
        lamp->addEvent(reading(at, at.time().hour() % 2 ? "255" : "0"));
        if (at.time().hour() % 4 == 0) {
            EventRecord call = reading(at, "call", "call");
            call.insert(QStringLiteral("caller"), QStringLiteral("Front Desk"));
            line->addEvent(call);
        }
    }
    EXPECT_EQ(lamp->readings().size(), 9u * 24 + 16);
    // The line lists its calls: each kept whole. Its "call" events draw nothing.
    EXPECT_EQ(line->storedEvents().size(), 9 * 6 + 4);
    EXPECT_TRUE(line->readings().empty());

    int refreshes = 0;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::viewRefresh,
                                                    [&](const auto&) { ++refreshes; });
    // The same day: nothing goes.
    now = on(12, 14, "23:59");
    model()->historyDays().checkDayTurn();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(lamp->readings().size(), 9u * 24 + 16);

    now = on(12, 15, "00:00").addSecs(1);
    model()->historyDays().checkDayTurn();
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(refreshes, 1) << "open charts move on by a day";
    EXPECT_EQ(lamp->readings().size(), 8u * 24 + 16);
    EXPECT_EQ(readingTimes(*lamp).constFirst(), on(12, 6, "00:00"));
    EXPECT_EQ(line->storedEvents().size(), 8 * 6 + 4);
    EXPECT_EQ(Device::eventDate(line->storedEvents().constFirst()), on(12, 6, "00:00"));
    EXPECT_EQ(line->calls().constFirst().value(QStringLiteral("caller")).toString(), QStringLiteral("Front Desk"));

    // Ten days on, only the latest state is left.
    now = on(12, 25, "12:00");
    model()->historyDays().checkDayTurn();
    EXPECT_TRUE(lamp->readings().empty());
    ASSERT_EQ(lamp->storedEvents().size(), 1);
    EXPECT_EQ(lamp->lastUpdate(), on(12, 14, "15:00"));
    EXPECT_EQ(lamp->description(), QStringLiteral("Current Level: 100%"));
    ASSERT_EQ(line->storedEvents().size(), 1);
    EXPECT_EQ(line->lastUpdate(), on(12, 14, "12:00"));
}
// A line that rings every few minutes keeps its newest calls, however many the days held.
TEST_F(DeviceHistory, ALineKeepsItsNewestCalls) {
    const auto line = std::dynamic_pointer_cast<Phone>(added(R"(<d t="Phone" i="line"/>)"));
    const QDateTime first = on(12, 14, "00:00");
    for (int i = 0; i < Phone::callsKept + 50; ++i)
        line->addEvent(reading(first.addSecs(i * 300), "call", "call"));
    // One older than all of them changes nothing.
    line->addEvent(reading(on(12, 13, "12:00"), "call", "call"));
    ASSERT_EQ(line->storedEvents().size(), Phone::callsKept);
    EXPECT_EQ(Device::eventDate(line->storedEvents().constFirst()), first.addSecs(50 * 300));
    EXPECT_EQ(line->calls().constFirst(), line->storedEvents().constLast());
    EXPECT_EQ(line->lastUpdate(), first.addSecs((Phone::callsKept + 49) * 300));
}
} // namespace

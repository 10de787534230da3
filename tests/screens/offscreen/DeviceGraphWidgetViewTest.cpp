// The device history chart: the per-second timeline, the day strips with their bars, labels, axes
// and ticks, the texts and the status circle, the timeline cache, and the chart on the device screen.
#include <cmath>

#include <QCoreApplication>
#include <QPainter>

#include "model/ApplicationModel.h"
#include "model/PowerMeterSensor.h"
#include "model/Thermostat.h"
#include "screens/devices/DeviceGraphWidgetView.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/PresenceTimeline.h"
#include "support/FakeSiteLink.h"
#include "support/ModelFixtures.h"
#include "support/screens/ScreenTest.h"

namespace {
QDateTime on(int day, const char* time) {
    return QDateTime(QDate(2026, 12, day), QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm")));
}

EventRecord reading(const QDateTime& date, const char* value, const char* type = "device") {
    EventRecord record;
    record.insert(QStringLiteral("t"), QString::fromLatin1(type));
    record.insert(QStringLiteral("v"), QString::fromLatin1(value));
    record.insert(QStringLiteral("date"), date);
    record.insert(QStringLiteral("s"), QStringLiteral("dev"));
    return record;
}

// A bar as (x from the strip's left edge, width, height).
struct Bar {
    int x, width, height;
    bool operator==(const Bar& other) const { return x == other.x && width == other.width && height == other.height; }
};
void PrintTo(const Bar& bar, std::ostream* os) {
    *os << "{x " << bar.x << ", width " << bar.width << ", height " << bar.height << "}";
}

class DeviceGraphTest : public ScreenTest {
protected:
    static constexpr int days = 10;

    // A chart 367 high (ten strips) whose strips are 288 columns wide, so that every column is
    // five minutes: the label column decides how wide the view has to be.
    void SetUp() override {
        ScreenTest::SetUp();
        const double end = DeviceGraphWidgetView::dayBounds(now, days).second;
        qreal column = 0;
        for (const auto& label : DeviceGraphWidgetView::labelsForDays(end, days, 10, 55))
            column = std::max(column, label.width);
        gap = int(std::ceil(column + 5));
        view.resize(288 + 20 + gap, 367);
        view.setClockForTesting([this] { return now; });
        ApplicationModel::sharedModel()->historyDays().setClockForTesting([this] { return now; });
    }

    // The chart does not own its device: the fixture holds it, as the screen does.
    std::shared_ptr<Device> show(const char* xml, const QList<EventRecord>& events = {}) {
        shown = ModelFixtures::device(xml);
        for (const auto& event : events)
            shown->addEvent(event);
        view.setDevice(shown);
        return shown;
    }
    QImage render() { return view.grab().toImage(); }

    QRectF strip(int i) const { return QRectF(10 + gap, 55 + 30 * i, 288, 30); }
    double stripStart(int i) const { return DeviceGraphWidgetView::dayBounds(now, days).second - 86400.0 * (i + 1); }
    // The bars of strip i of the chart as last drawn, relative to the strip's left edge.
    QList<Bar> bars(int i) {
        render();
        const auto& cache = view.timelineCache();
        EXPECT_EQ(cache.size(), 1u);
        QList<Bar> result;
        if (cache.empty())
            return result;
        const QRectF rect = strip(i);
        for (const QRectF& bar :
             DeviceGraphWidgetView::barsForTimeline(*cache.begin()->second, stripStart(i), rect, *view.device())) {
            EXPECT_EQ(bar.bottom(), rect.bottom()) << "bars stand on the strip's bottom edge";
            result.append({int(bar.x() - rect.x()), int(bar.width()), int(bar.height())});
        }
        return result;
    }

    QDateTime now = on(14, "15:00");
    std::shared_ptr<Device> shown;
    DeviceGraphWidgetView view;
    int gap = 0;
};

bool isColour(const QImage& image, int x, int y, const QColor& colour) {
    return QColor(image.pixel(x, y)).rgb() == colour.rgb();
}
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}
int whitePixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += isWhite(image.pixel(x, y));
    return count;
}
} // namespace

TEST(PresenceTimeline, SpanValuesAndAverages) {
    PresenceTimeline timeline(100.7, 110.2, 1.0f);
    EXPECT_EQ(timeline.start(), 100);
    EXPECT_EQ(timeline.end(), 110);
    EXPECT_EQ(timeline.length(), 10u);
    EXPECT_TRUE(std::isinf(timeline.first()));
    // Nothing set yet: every average is 0 whatever the initial value.
    EXPECT_EQ(timeline.averageForStartEnd(100, 110), 0);

    timeline.setValueAtIntervalNextInterval(5, 102.9, 105);
    EXPECT_EQ(timeline.first(), 102.9);
    EXPECT_EQ(timeline.values()[1], 1);
    EXPECT_EQ(timeline.values()[2], 5);
    EXPECT_EQ(timeline.values()[4], 5);
    EXPECT_EQ(timeline.values()[5], 1);
    // Times before the span are its first second; after it, nothing is written.
    timeline.setValueAtIntervalNextInterval(7, 50, 101);
    EXPECT_EQ(timeline.first(), 50);
    EXPECT_EQ(timeline.values()[0], 7);
    EXPECT_EQ(timeline.values()[1], 1);
    timeline.setValueAtInterval(9, 108);
    EXPECT_EQ(timeline.values()[7], 1);
    EXPECT_EQ(timeline.values()[8], 9);
    EXPECT_EQ(timeline.values()[9], 9);
    timeline.setValueAtInterval(3, 1e30);

    EXPECT_DOUBLE_EQ(timeline.averageForStartEnd(102, 104), 5);
    EXPECT_DOUBLE_EQ(timeline.averageForStartEnd(108, 110), 9);
    // Past the end the missing seconds count as 0: the sum is divided by the full width.
    EXPECT_DOUBLE_EQ(timeline.averageForStartEnd(108, 112), 4.5);
    // Nothing set at or before the span's end: 0.
    EXPECT_EQ(timeline.averageForStartEnd(10, 40), 0);
    // Empty and reversed spans.
    EXPECT_EQ(timeline.averageForStartEnd(104, 104), 0);
    EXPECT_EQ(timeline.averageForStartEnd(106, 103), 0);

    const PresenceTimeline empty(5, 5, 2.0f);
    EXPECT_EQ(empty.length(), 1u);
    EXPECT_EQ(empty.values()[0], 2);
}

TEST(PresenceTimeline, BuiltFromStepsAsIfEachWereSetInTurn) {
    using Step = PresenceTimeline::Step;
    const double nan = std::nan("");
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"none", {}},
        {"in order", {{90, 4}, {100.5, 5}, {103, 6}, {103.4, 7}, {110.9, 8}, {125, 0}}},
        {"equal times", {{104, 1}, {104, 2}, {108, 3}, {108, 0}}},
        {"all before the span", {{20, 1}, {100, 2}}},
        {"running past the end", {{101, 1}, {140, 2}, {150, 0}}},
        {"ending before the end", {{112, 3}}},
        {"a later step first", {{105, 1}, {120, 2}, {115, 0}}},
        {"an earlier step last", {{105, 1}, {110, 2}, {95, 0}}},
        {"a step without a time", {{105, 1}, {nan, 2}, {115, 3}, {118, 0}}},
    };
    for (const auto& c : cases) {
        const auto built = PresenceTimeline::fromSteps(100.2, 130, c.steps);
        PresenceTimeline expected(100.2, 130, 0.0f);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (!(c.steps[i].time > 100.2))
                continue;
            if (i + 1 < c.steps.size())
                expected.setValueAtIntervalNextInterval(c.steps[i].value, c.steps[i].time, c.steps[i + 1].time);
            else
                expected.setValueAtInterval(c.steps[i].value, c.steps[i].time);
        }
        ASSERT_EQ(built->length(), expected.length()) << c.name;
        EXPECT_EQ(built->first(), expected.first()) << c.name;
        for (std::size_t i = 0; i < expected.length(); ++i)
            EXPECT_EQ(built->values()[i], expected.values()[i]) << c.name << " second " << i;
    }
}

TEST(PresenceTimeline, AveragesEqualAddingEachSecondInTurn) {
    // Levels, half degrees and readings with many digits add exactly in any order; a huge value
    // beside small ones does not (2^60 + 1 rounds back to 2^60), and must still add in turn.
    const struct {
        const char* name;
        std::vector<PresenceTimeline::Step> steps;
    } cases[] = {
        {"levels", {{1000, 255}, {1003, 0}, {1010, 128}, {1500, 17}, {1999, 3}}},
        {"half degrees", {{1000, 70.5f}, {1100, 71}, {1333, 69.5f}}},
        {"many digits", {{1000, 1234.5678f}, {1001, 0.1f}, {1700, 88.25f}}},
        {"huge beside small", {{1000, 1152921504606846976.0f}, {1001, 1}, {1900, 0.1f}}},
        {"negative and tiny", {{1000, -3.5f}, {1200, 1e-30f}, {1400, 2}}},
    };
    for (const auto& c : cases) {
        const auto timeline = PresenceTimeline::fromSteps(999.5, 2000, c.steps);
        for (const auto& [from, to] :
             {std::pair{1000.0, 2000.0}, {1000.0, 1013.0}, {1001.0, 1937.0}, {1002.0, 1009.0}, {1500.0, 2100.0}}) {
            double sum = 0;
            for (std::size_t i = timeline->index(from); i < std::min(timeline->index(to), timeline->length()); ++i)
                sum += timeline->values()[i];
            const double expected = sum / double(timeline->index(to) - timeline->index(from));
            EXPECT_EQ(timeline->averageForStartEnd(from, to), expected) << c.name << " " << from << "-" << to;
        }
    }
}

TEST_F(DeviceGraphTest, DeviceWithoutEventsShowsEmptyStripsAxesTicksAndLabels) {
    show(R"(<d t="Lamp" i="lamp-1" n="Porch" lv="255"/>)");
    const QImage image = render();
    for (int i = 0; i < days; ++i)
        EXPECT_TRUE(bars(i).isEmpty()) << i;
    const int rx = 10 + gap;
    for (int i : {0, 9}) {
        const int top = 55 + 30 * i;
        // The axis left of the strip from 10 below its top to the baseline, the baseline under it.
        EXPECT_TRUE(isWhite(image.pixel(rx - 1, top + 10))) << i;
        EXPECT_TRUE(isWhite(image.pixel(rx - 1, top + 28))) << i;
        EXPECT_FALSE(isWhite(image.pixel(rx - 1, top + 8))) << i;
        EXPECT_TRUE(isWhite(image.pixel(rx + 200, top + 29))) << i;
        EXPECT_FALSE(isWhite(image.pixel(rx + 200, top + 20))) << i;
        // A label in the column left of the strip.
        EXPECT_GT(whitePixels(image, QRect(10, top + 18, gap - 5, 11)), 5) << i;
    }
    // Hour ticks (12 columns an hour): 6 long at 6, 4 at 3, 2 at 1.
    const int below = 55 + 30;
    for (const auto& [hour, reach] : {std::pair{6, 5}, {3, 3}, {1, 1}}) {
        const int tx = rx - 1 + 12 * hour;
        EXPECT_TRUE(isWhite(image.pixel(tx, below + reach))) << hour;
        EXPECT_FALSE(isWhite(image.pixel(tx, below + reach + 2))) << hour;
        EXPECT_FALSE(isWhite(image.pixel(tx + 2, below + 1))) << hour;
    }
    // The whole view is black between the strips' bars and beyond the chart.
    EXPECT_TRUE(isColour(image, rx + 100, 55 + 30 * 10 + 8, Qt::black));
}

TEST_F(DeviceGraphTest, TodaysValueHoldsUntilNowThenNothing) {
    show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)", {reading(on(14, "09:00"), "255")});
    // 09:00 is column 108, 15:00 column 180; the strips start a second before midnight, so the
    // column after now still holds one second of the value: a bar one point high.
    EXPECT_EQ(bars(0), (QList<Bar>{{108, 72, 20}, {180, 1, 1}}));
    EXPECT_TRUE(bars(1).isEmpty());

    const QImage image = render();
    const QColor lamp = view.device()->color();
    const int rx = 10 + gap;
    EXPECT_TRUE(isColour(image, rx + 150, 55 + 10, lamp));
    EXPECT_TRUE(isColour(image, rx + 150, 55 + 28, lamp));
    EXPECT_TRUE(isColour(image, rx + 150, 55 + 9, Qt::black));
    EXPECT_TRUE(isColour(image, rx + 100, 55 + 20, Qt::black));
    EXPECT_TRUE(isColour(image, rx + 200, 55 + 20, Qt::black));
}

TEST_F(DeviceGraphTest, EventsBeforeTheOldestMidnightAreIgnored) {
    // The oldest strip is 5 December; the 4 December value does not reach into it.
    show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)", {reading(on(4, "12:00"), "255"), reading(on(5, "12:00"), "128")});
    EXPECT_EQ(bars(9), (QList<Bar>{{144, 143, 11}}));
}

TEST_F(DeviceGraphTest, BarHeightsFollowTheKindsRange) {
    // A whole day (13 December) at one value: one bar over every column but the last.
    const struct {
        const char* xml;
        const char* value;
        int minimum, maximum; // a thermostat's range seen
        int height;
    } cases[] = {
        {R"(<d t="Lamp" i="l" n="L"/>)", "255", 0, 0, 20},
        {R"(<d t="Lamp" i="l" n="L"/>)", "128", 0, 0, 11},
        {R"(<d t="Motion Sensor" i="m" n="M"/>)", "1", 0, 0, 1},
        {R"(<d t="Thermostat" i="t" n="T"/>)", "70", 60, 80, 10},
        {R"(<d t="Thermostat" i="t" n="T"/>)", "80", 60, 80, 20},
        {R"(<d t="Thermostat" i="t" n="T"/>)", "85", 60, 80, 20},
        {R"(<d t="Thermostat" i="t" n="T"/>)", "60", 60, 80, 0},
        {R"(<d t="Thermostat" i="t" n="T"/>)", "55", 60, 80, 0},
    };
    for (const auto& c : cases) {
        view.refresh();
        const auto device = show(c.xml, {reading(on(12, "12:00"), c.value), reading(on(14, "00:00"), "0")});
        if (auto thermostat = std::dynamic_pointer_cast<Thermostat>(device)) {
            thermostat->setMinTemp(c.minimum);
            thermostat->setMaxTemp(c.maximum);
        }
        const QList<Bar> expected = c.height ? QList<Bar>{{0, 287, c.height}} : QList<Bar>{};
        EXPECT_EQ(bars(1), expected) << c.xml << " " << c.value;
    }
}

TEST_F(DeviceGraphTest, RangePerKind) {
    const auto thermostat = ModelFixtures::deviceOf<Thermostat>(R"(<d t="Thermostat" i="t"/>)");
    thermostat->setMinTemp(60);
    thermostat->setMaxTemp(80);
    EXPECT_EQ(DeviceGraphWidgetView::rangeForDevice(*thermostat), (std::pair<unsigned, unsigned>{60, 20}));
    // Nothing seen yet (lowest above highest), or below zero: 0.
    thermostat->setMinTemp(-5);
    thermostat->setMaxTemp(-10);
    EXPECT_EQ(DeviceGraphWidgetView::rangeForDevice(*thermostat), (std::pair<unsigned, unsigned>{0, 0}));
    const auto meter = ModelFixtures::deviceOf<PowerMeterSensor>(R"(<d t="Power Meter Sensor" i="p"/>)");
    meter->setMinPower(240);
    meter->setMaxPower(1850);
    EXPECT_EQ(DeviceGraphWidgetView::rangeForDevice(*meter), (std::pair<unsigned, unsigned>{240, 1610}));
    EXPECT_EQ(DeviceGraphWidgetView::rangeForDevice(*ModelFixtures::device(R"(<d t="Lock" i="k"/>)")),
              (std::pair<unsigned, unsigned>{0, 255}));
}

TEST_F(DeviceGraphTest, OnlyDeviceEventsAreChartedAndTheStripsEndEmpty) {
    // A thermostat's settings are not its reading; an undated event is skipped.
    EventRecord undated = reading(on(13, "01:00"), "255");
    undated.remove(QStringLiteral("date"));
    show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)",
         {undated, reading(on(13, "06:00"), "255"), reading(on(13, "08:00"), "0", "device_mode"),
          reading(on(13, "12:00"), "0")});
    EXPECT_EQ(bars(1), (QList<Bar>{{72, 72, 20}, {144, 1, 1}}));
}

TEST_F(DeviceGraphTest, LabelsAreTodayAndEarlierRightAligned) {
    const double end = DeviceGraphWidgetView::dayBounds(now, days).second;
    const auto labels = DeviceGraphWidgetView::labelsForDays(end, 3, 10, 55);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0].text, QStringLiteral("Dec 14"));
    EXPECT_EQ(labels[1].text, QStringLiteral("Dec 13"));
    EXPECT_EQ(labels[2].text, QStringLiteral("Dec 12"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(labels[i].topLeft.x() + labels[i].width, labels[0].topLeft.x() + labels[0].width);
        EXPECT_EQ(labels[i].topLeft.y(), 55 + 30 * i + 18);
    }

    // Drawn: the rightmost white pixel of each label's row lines up.
    show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)");
    const QImage image = render();
    auto rightEdge = [&](int row) {
        int edge = -1;
        for (int y = 55 + 30 * row + 18; y < 55 + 30 * row + 30; ++y)
            for (int x = 0; x < 10 + gap - 2; ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    edge = std::max(edge, x);
        return edge;
    };
    EXPECT_GT(rightEdge(0), 10);
    EXPECT_NEAR(rightEdge(1), rightEdge(0), 1);
    EXPECT_LE(rightEdge(0), 10 + gap - 5);
}

TEST_F(DeviceGraphTest, DayBoundsRunFromLocalMidnight) {
    const auto [start, end] = DeviceGraphWidgetView::dayBounds(on(14, "00:00").addSecs(1), 2);
    EXPECT_EQ(end, double(on(15, "00:00").toSecsSinceEpoch() - 1));
    EXPECT_EQ(start, double(on(13, "00:00").toSecsSinceEpoch()));
    // The last second of a day still belongs to it.
    EXPECT_EQ(DeviceGraphWidgetView::dayBounds(on(14, "23:59").addSecs(59), 1).second, end);
    EXPECT_EQ(DeviceGraphWidgetView::daysForHeight(416), 11);
    EXPECT_EQ(DeviceGraphWidgetView::daysForHeight(367), 10);
    EXPECT_EQ(DeviceGraphWidgetView::daysForHeight(50), 0);
}

TEST_F(DeviceGraphTest, ShortDescriptionOnlyOnDevicesThatCannotBeControlled) {
    const struct {
        const char* xml;
        bool text;
    } cases[] = {
        {R"(<d t="Lamp" i="x" n="X" m="LM465"/>)", false},
        {R"(<d t="Appliance" i="x" n="X" m="AM466"/>)", false},
        {R"(<d t="Thermostat" i="x" n="X" m="TZ45" tp="71"/>)", false},
        {R"(<d t="Motion Sensor" i="x" n="X" m="MS16A"/>)", true},
        {R"(<d t="House" i="x" n="X" a="A"/>)", true},
        {R"(<d t="Chime" i="x" n="X" m="SC546A"/>)", true},
    };
    for (const auto& c : cases) {
        show(c.xml);
        const QImage image = render();
        EXPECT_EQ(whitePixels(image, QRect(10, 8, 180, 40)) > 20, c.text) << c.xml;
    }
}

TEST_F(DeviceGraphTest, StatusCircleInTheDevicesColourAtItsIntensity) {
    const int centre = view.width() - 45 + 16;
    show(R"(<d t="Lamp" i="x" n="X" lv="255"/>)");
    QImage image = render();
    EXPECT_TRUE(isColour(image, centre, 26, view.device()->color()));
    // The grey ring, 4 wide, on the circle's edge.
    const QColor ring = image.pixelColor(view.width() - 45, 26);
    EXPECT_NEAR(ring.red(), 84, 3);
    EXPECT_NEAR(ring.blue(), 84, 3);
    show(R"(<d t="Lamp" i="x" n="X" lv="0"/>)");
    image = render();
    EXPECT_TRUE(isColour(image, centre, 26, Qt::black));
}

TEST_F(DeviceGraphTest, TimelineIsReusedUntilRefreshAndANewDayMakesANewOne) {
    auto device = show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)", {reading(on(14, "09:00"), "255")});
    render();
    ASSERT_EQ(view.timelineCache().size(), 1u);
    const auto [start, end] = DeviceGraphWidgetView::dayBounds(now, days);
    const QString key = QStringLiteral("dev-%1-%2").arg(start, 0, 'f', 6).arg(end, 0, 'f', 6);
    EXPECT_EQ(view.timelineCache().begin()->first, key);
    const PresenceTimeline* first = view.timelineCache().begin()->second.get();
    EXPECT_EQ(first->length(), std::size_t(days) * 86400 - 1);

    // A new event alone changes nothing drawn until the chart is refreshed.
    device->addEvent(reading(on(14, "12:00"), "0"));
    render();
    ASSERT_EQ(view.timelineCache().size(), 1u);
    EXPECT_EQ(view.timelineCache().begin()->second.get(), first);
    EXPECT_EQ(bars(0), (QList<Bar>{{108, 72, 20}, {180, 1, 1}}));
    view.refresh();
    EXPECT_TRUE(view.timelineCache().empty());
    EXPECT_EQ(bars(0), (QList<Bar>{{108, 36, 20}, {144, 1, 1}}));

    // After midnight the span moves by a day: a second timeline under a new key.
    now = on(15, "00:30");
    render();
    EXPECT_EQ(view.timelineCache().size(), 2u);
}

// The device keeps only the readings of the days the chart shows and its newest record: drawn from
// them, the chart is the one the whole history draws, before and after the day's turn.
TEST_F(DeviceGraphTest, WhatTheDeviceKeepsDrawsTheChartOfItsWholeHistory) {
    QList<EventRecord> history;
    // Fourteen days, a reading every seven minutes, and other events between them.
    for (QDateTime at = on(1, "00:00"); at <= now; at = at.addSecs(420)) {
        history.append(reading(at, QByteArray::number((at.toSecsSinceEpoch() / 420) % 256).constData()));
        history.append(reading(at.addSecs(60), "7", "battery"));
    }
    const auto device = show(R"(<d t="Lamp" i="dev" n="Porch"/>)", history);
    ASSERT_LT(device->readings().size(), std::size_t(history.size()) / 2);
    const QRectF bounds(QPointF(0, 0), QSizeF(view.size()));
    const auto draw = [&](const EventList& events, const Device* source) {
        view.refresh();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.drawChartForEventsDays(painter, bounds, events, 0, source);
        return image;
    };
    const QImage whole = draw(history, nullptr);
    EXPECT_EQ(draw(device->storedEvents(), device.get()), whole);
    EXPECT_GT(whitePixels(whole, whole.rect()), 0);

    // After midnight the chart moves on by a day, and so does what is kept.
    const std::size_t before = device->readings().size();
    now = on(15, "00:30");
    ApplicationModel::sharedModel()->addDevice(device);
    ApplicationModel::sharedModel()->historyDays().checkDayTurn();
    EXPECT_LT(device->readings().size(), before);
    EXPECT_GE(device->readings().front().time, on(6, "00:00").toMSecsSinceEpoch());
    const QImage nextDay = draw(history, nullptr);
    EXPECT_NE(nextDay, whole);
    EXPECT_EQ(draw(device->storedEvents(), device.get()), nextDay);
}

TEST_F(DeviceGraphTest, DeviceScreenShowsTheChartAndRebuildsItOncePerReport) {
    auto lamp = ModelFixtures::device(R"(<d t="Lamp" i="lamp-1" n="Porch" lv="0"/>)");
    harness.present(new ViewController);
    auto* screen = harness.push(qobject_cast<DeviceViewController*>(DeviceViewController::controllerForDevice(lamp)));
    auto* chart = qobject_cast<DeviceGraphWidgetView*>(screen->widget());
    ASSERT_TRUE(chart);
    chart->setClockForTesting([this] { return now; });
    QCoreApplication::processEvents();

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    chart->installEventFilter(&counter);
    // A day's history arriving as one report: one event every five minutes.
    for (int i = 0; i < 288; ++i)
        lamp->addEvent(reading(on(13, "00:00").addSecs(300 * i), i % 2 ? "255" : "0"));
    EXPECT_TRUE(chart->timelineCache().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(chart->timelineCache().size(), 1u);
    chart->removeEventFilter(&counter);
}

TEST_F(DeviceGraphTest, ChartOfADeviceWithoutEventsAsksItsSite) {
    FakeSiteLink& link = harness.siteLink();
    link.clear();
    show(R"(<d t="Lamp" i="lamp-1" n="Porch"/>)");
    const QString request = QStringLiteral("velmo:sendEventsForDevice_toJid_forDateString(\"lamp-1\"");
    render();
    const int asked = link.scripts(request).size();
    EXPECT_GT(asked, 0);
    // Drawn again while the requests still wait: nothing is asked twice.
    render();
    EXPECT_EQ(link.scripts(request).size(), asked);
}

// The device history chart at eleven days (a chart 416 points high) with 50,000 events: a cold
// drawing (the per-second timeline built from the events, then averaged and painted) and a warm
// one (the cached timeline averaged and painted), each beside the floor of two passes over a float
// array as long as the timeline (one writing it, one adding it up). Goal: cold at most three times
// the floor. The averaging alone shows what a warm drawing spends on it beside the painting.
// Memory: the bytes of one timeline, and the heap after ten device screens opened and closed.
#include <malloc.h>

#include <random>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "model/ApplicationModel.h"
#include "model/Device.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"
#include "screens/devices/DeviceGraphWidgetView.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/PresenceTimeline.h"
#include "ui/NavigationController.h"

namespace {
constexpr int chartDays = 11;
constexpr int eventCount = 50000;
const QSize chartSize(320, 416);

std::shared_ptr<Device> lampWithHistory(const QDateTime& now) {
    const XmlDocument element = XmlDocument::parse(R"(<d t="Lamp" i="bench-lamp" n="Bench Lamp" lv="0"/>)");
    auto lamp = Device::deviceForXmlElement(element.root());
    std::mt19937 random(42);
    std::uniform_int_distribution<int> level(0, 255);
    const qint64 span = qint64(chartDays) * 86400 * 1000;
    const qint64 first = now.toMSecsSinceEpoch() - span;
    for (int i = 0; i < eventCount; ++i) {
        EventRecord event;
        event.insert(QStringLiteral("t"), QStringLiteral("device"));
        event.insert(QStringLiteral("v"), QString::number(level(random)));
        event.insert(QStringLiteral("s"), QStringLiteral("bench-lamp"));
        event.insert(QStringLiteral("date"),
                     QDateTime::fromMSecsSinceEpoch(first + span * i / eventCount, Qt::LocalTime));
        lamp->addEvent(event);
    }
    return lamp;
}

struct Chart {
    Chart()
        : now(QDateTime::currentDateTime())
        , lamp(lampWithHistory(now))
        , image(chartSize, QImage::Format_ARGB32_Premultiplied) {
        view.resize(chartSize);
        view.setDevice(lamp);
        view.setClockForTesting([this] { return now; });
    }
    void draw() {
        QPainter painter(&image);
        view.drawRect(painter, QRectF(QPointF(), QSizeF(chartSize)));
    }
    QDateTime now;
    std::shared_ptr<Device> lamp;
    DeviceGraphWidgetView view;
    QImage image;
};

std::size_t timelineLength() {
    return std::size_t(chartDays) * 86400 - 1;
}
} // namespace

static void BM_Chart_Floor_TwoPassesOverTheTimelinesFloats(benchmark::State& state) {
    std::unique_ptr<float[]> values(new float[timelineLength()]);
    float value = 0;
    for (auto _ : state) {
        value += 1;
        std::fill_n(values.get(), timelineLength(), value);
        double sum = 0;
        for (std::size_t i = 0; i < timelineLength(); ++i)
            sum += values[i];
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.counters["floats"] = double(timelineLength());
}
BENCHMARK(BM_Chart_Floor_TwoPassesOverTheTimelinesFloats)->Unit(benchmark::kMicrosecond);

static void BM_Chart_ColdDraw11Days50000Events(benchmark::State& state) {
    Chart chart;
    for (auto _ : state) {
        chart.view.refresh();
        chart.draw();
    }
    const auto& cache = chart.view.timelineCache();
    const std::size_t length = cache.empty() ? 0 : cache.begin()->second->length();
    state.counters["timeline_floats"] = double(length);
    state.counters["timeline_bytes"] = double(length * sizeof(float) + sizeof(PresenceTimeline));
}
BENCHMARK(BM_Chart_ColdDraw11Days50000Events)->Unit(benchmark::kMicrosecond);

static void BM_Chart_WarmDraw11Days50000Events(benchmark::State& state) {
    Chart chart;
    chart.draw();
    for (auto _ : state)
        chart.draw();
    state.counters["timelines_built"] = double(chart.view.timelineCache().size());
}
BENCHMARK(BM_Chart_WarmDraw11Days50000Events)->Unit(benchmark::kMicrosecond);

// The warm drawing's averaging without any painting: every strip's bars.
static void BM_Chart_WarmAveragingOnly11Days(benchmark::State& state) {
    Chart chart;
    chart.draw();
    const PresenceTimeline& timeline = *chart.view.timelineCache().begin()->second;
    const double end = DeviceGraphWidgetView::dayBounds(chart.now, chartDays).second;
    // The strips' width as the chart lays them out: the label column and its gap taken off.
    qreal column = 0;
    for (const auto& label : DeviceGraphWidgetView::labelsForDays(end, chartDays, 10, 55))
        column = std::max(column, label.width);
    const qreal gap = std::ceil(column + 5);
    std::size_t bars = 0;
    for (auto _ : state) {
        for (int i = 0; i < chartDays; ++i) {
            const QRectF strip(10 + gap, 55 + 30 * i, chartSize.width() - 20 - gap, 30);
            bars += std::size_t(
                DeviceGraphWidgetView::barsForTimeline(timeline, end - 86400.0 * (i + 1), strip, *chart.lamp).size());
        }
    }
    state.counters["bars_per_drawing"] = double(bars) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Chart_WarmAveragingOnly11Days)->Unit(benchmark::kMicrosecond);

// Ten device screens opened (chart drawn), closed and deleted: the heap in use afterwards against
// before, once the first screen has warmed up the fonts and caches.
static void BM_Chart_TenScreensOpenedAndClosed(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTime();
    const auto lamp = lampWithHistory(now);
    auto openAndClose = [&] {
        NavigationController stack(new ViewController);
        stack.resize(chartSize);
        stack.show();
        auto* screen = qobject_cast<DeviceViewController*>(DeviceViewController::controllerForDevice(lamp));
        stack.pushViewController(screen, false);
        QCoreApplication::processEvents();
        QImage image(chartSize, QImage::Format_ARGB32_Premultiplied);
        screen->view()->render(&image);
        stack.popViewController(false);
        QCoreApplication::processEvents();
    };
    openAndClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            openAndClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const std::size_t after = mallinfo2().uordblks;
    state.counters["heap_before_bytes"] = double(before);
    state.counters["heap_growth_bytes"] = double(after) - double(before);
}
BENCHMARK(BM_Chart_TenScreensOpenedAndClosed)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}

/*
 * Draws a device's history as one strip per day, newest first, below a header with an optional
 * description and a status circle. paintEvent() leads to drawRect(), which passes the device's
 * events to drawChartForEventsDays(); that works out the span of days, gets one timeline for the
 * whole span and lets each strip read its own day from it. Timelines are kept in m_timelineCache
 * by event list and span, so refresh() must follow a change of history, or the old timeline may go
 * on being drawn.
 */
#include "screens/devices/DeviceGraphWidgetView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QFontMetricsF>
#include <QPainter>

#include "model/LeadingNumber.h"
#include "model/PowerMeterSensor.h"
#include "model/Thermostat.h"
#include "platform/DateFormatter.h"

namespace {
constexpr double secondsPerDay = 86400;

QFont helveticaBold(int pixelSize) {
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Text drawn with its top-left corner at `topLeft`.
void drawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text) {
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(painter.font()).ascent()), text);
}

double secondsOf(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// In UTC: the formatters apply the phone's zone themselves, and a UTC date-time converts without
// asking the system's time zone database.
QDateTime dateOf(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)), Qt::UTC);
}

std::vector<PresenceTimeline::Step> chartPoints(const EventList& events, const Device* source, double now) {
    std::vector<PresenceTimeline::Step> points;
    // The test compares addresses, not contents: an equal copy of the list takes the other branch,
    // which reads each event and leaves out those without a reading or a valid date.
    if (source && &source->storedEvents() == &events) {
        points.reserve(source->readings().size() + 1);
        for (const Device::Reading& reading : source->readings())
            points.push_back({double(reading.time) / 1000.0, reading.value});
    } else {
        points.reserve(std::size_t(events.size()) + 1);
        for (const EventRecord& event : events) {
            const std::optional<float> reading = Device::readingOf(event);
            const QDateTime date = Device::eventDate(event);
            if (reading && date.isValid())
                points.push_back({secondsOf(date), *reading});
        }
    }
    // The list ends with 0 at the present moment, so it is never empty and the last reading is not
    // its last step; the reserves above count this extra point.
    points.push_back({now, 0});
    return points;
}

// The last event's "s" value stands for the whole list, so lists that end alike share a key over
// the same span. The current time is not in it: a cached timeline keeps the closing point of the
// moment it was built.
QString cacheKey(const EventList& events, double start, double end) {
    // Cocoa's "%@" of a missing object.
    QString identifier = QStringLiteral("(null)");
    if (!events.isEmpty()) {
        const auto found = events.constLast().constFind(QStringLiteral("s"));
        if (found != events.constLast().constEnd())
            identifier = found->toString();
    }
    return QStringLiteral("%1-%2-%3").arg(identifier, QString::number(start, 'f', 6), QString::number(end, 'f', 6));
}
} // namespace

DeviceGraphWidgetView::DeviceGraphWidgetView(QWidget* parent)
    : DeviceWidgetView(parent) {}

DeviceGraphWidgetView::~DeviceGraphWidgetView() = default;

void DeviceGraphWidgetView::refresh() {
    m_timelineCache.clear();
    DeviceWidgetView::refresh();
}

QDateTime DeviceGraphWidgetView::now() const {
    return m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
}

void DeviceGraphWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawRect(painter, QRectF(rect()));
}

int DeviceGraphWidgetView::daysForHeight(qreal height) {
    // A chart 367 high has 302 left after the 65, which is 10.07 strips, cut to 10; below 95 high
    // the answer is 0, never negative.
    const qreal fitting = (height - 65) / stripHeight;
    return fitting > 0 ? int(fitting) : 0;
}

void DeviceGraphWidgetView::drawRect(QPainter& painter, const QRectF& bounds) {
    painter.fillRect(bounds, Qt::black);
    const std::shared_ptr<Device> shown = device();
    if (!shown)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    drawChartForEventsDays(painter, bounds, shown->events(), 0, shown.get());

    if (!shown->editable()) {
        painter.setFont(helveticaBold(32));
        painter.setPen(Qt::white);
        drawTextAt(painter, {10, 8}, shown->shortDescription());
    }

    const QRectF circle(bounds.width() - 45, 10, 33, 33);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shown->color());
    // The opacity follows the device's intensity, clamped because setOpacity() takes 0 to 1; it
    // goes back to 1 afterwards so that the ring is solid at any intensity.
    painter.setOpacity(std::clamp(shown->intensity(), 0.0, 1.0));
    painter.drawEllipse(circle);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0.33, 0.33, 0.33, 1), 4));
    painter.drawEllipse(circle);
}

std::pair<double, double> DeviceGraphWidgetView::dayBounds(const QDateTime& now, int days) {
    // Today's midnight through the date text sites and phones exchange, so that the chart's days
    // are the days the history requests name.
    static const DateFormatter wire = DateFormatter::forWire(QStringLiteral("yyyy-MM-dd kk:mm.ss"));
    const QString text = wire.format(now);
    QDateTime midnight = wire.parseUtc(text.left(text.indexOf(QLatin1Char(' '))) + QStringLiteral(" 00:00.00"));
    if (!midnight.isValid())
        midnight = now.toLocalTime().date().startOfDay();
    // With 3 days of 86400 seconds, end is today's midnight + 86399 and start is end - 259200 + 1,
    // that is midnight - 172800, where the oldest day begins.
    const double end = std::floor(secondsOf(midnight)) + (secondsPerDay - 1);
    const double start = end - double(float(days) * float(secondsPerDay)) + 1;
    return {start, end};
}

QList<DeviceGraphWidgetView::Label> DeviceGraphWidgetView::labelsForDays(double end, int days, qreal left, qreal top) {
    static const DateFormatter format(QStringLiteral("MMM d"));
    const QFontMetricsF metrics(helveticaBold(10));
    QList<Label> labels;
    qreal column = 0;
    for (int i = 0; i < days; ++i) {
        Label label;
        label.text = format.format(dateOf(end - i * secondsPerDay));
        label.width = metrics.horizontalAdvance(label.text);
        column = std::max(column, label.width);
        labels.append(label);
    }
    // The right edge is known only once the widest label has been measured, hence the second pass:
    // a label 20 wide in a column of 30 starts at left + 10.
    for (int i = 0; i < labels.size(); ++i)
        labels[i].topLeft = QPointF(left + column - labels[i].width, top + stripHeight * i + 18);
    return labels;
}

// Builds the timeline on the first request for a key and returns the stored one after that. The
// reference points into the cache: further entries leave it valid, but it must not be used once
// refresh() has cleared the map.
const PresenceTimeline& DeviceGraphWidgetView::timelineFor(const EventList& events, const Device* source, double start,
                                                           double end, double now) {
    const QString key = cacheKey(events, start, end);
    auto found = m_timelineCache.find(key);
    if (found != m_timelineCache.end())
        return *found->second;
    auto timeline = PresenceTimeline::fromSteps(start, end, chartPoints(events, source, now));
    return *m_timelineCache.emplace(key, std::move(timeline)).first->second;
}

void DeviceGraphWidgetView::drawChartForEventsDays(QPainter& painter, const QRectF& bounds, const EventList& events,
                                                   int days, const Device* source) {
    const qreal left = bounds.x() + 10;
    const qreal top = bounds.y() + 55;
    const qreal width = bounds.width() - 20;
    // 0 days stands for as many as fit; if none fit, days stays 0 and neither labels nor strips
    // are drawn.
    if (days <= 0)
        days = daysForHeight(bounds.height());

    const QDateTime current = now();
    const auto [start, end] = dayBounds(current, days);
    const PresenceTimeline& timeline = timelineFor(events, source, start, end, secondsOf(current));

    const QList<Label> labels = labelsForDays(end, days, left, top);
    painter.setPen(Qt::white);
    painter.setFont(helveticaBold(10));
    qreal column = 0;
    for (const Label& label : labels) {
        drawTextAt(painter, label.topLeft, label.text);
        column = std::max(column, label.width);
    }

    const qreal gap = std::ceil(column + 5);
    for (int i = 0; i < days; ++i) {
        const double stripEnd = end - i * secondsPerDay;
        drawTimelineStartEndInRect(painter, timeline, stripEnd - secondsPerDay, stripEnd,
                                   QRectF(left + gap, top + stripHeight * i, width - gap, stripHeight));
    }
}

void DeviceGraphWidgetView::drawTimelineStartEndInRect(QPainter& painter, const PresenceTimeline& timeline,
                                                       double start, double end, const QRectF& rect) {
    if (const std::shared_ptr<Device> shown = device())
        drawTimelineStartEndInRectObject(painter, timeline, start, end, rect, *shown);
}

std::pair<unsigned, unsigned> DeviceGraphWidgetView::rangeForDevice(const Device& device) {
    long long location = 0;
    long long length = 255;
    if (const auto* thermostat = dynamic_cast<const Thermostat*>(&device)) {
        location = thermostat->minTemp();
        length = (long long)thermostat->maxTemp() - thermostat->minTemp();
    } else if (const auto* meter = dynamic_cast<const PowerMeterSensor*>(&device)) {
        location = meter->minPower();
        length = (long long)meter->maxPower() - meter->minPower();
    }
    // Negative values become 0 before the cast, since an unsigned would wrap them to huge numbers.
    // A thermostat from 50 to 90 gives {50, 40}; kinds other than the two tested get {0, 255}.
    return {unsigned(std::max(0LL, location)), unsigned(std::max(0LL, length))};
}

// Averages the timeline over each column one point wide, scales the average to a height and joins
// neighbouring columns of equal height into one bar, so that steady values cost few rectangles.
QVector<QRectF> DeviceGraphWidgetView::barsForTimeline(const PresenceTimeline& timeline, double start,
                                                       const QRectF& rect, const Device& device) {
    const int limit = int(rect.height()) - 10;
    const float perColumn = float(secondsPerDay) / float(rect.width());
    const auto [location, span] = rangeForDevice(device);
    const double lo = location;
    const double range = span;
    const int lastColumn = int(rect.width() - 1);

    QVector<QRectF> rects;
    // A bar of `height` over the columns from `x`, when there is one.
    const auto addBar = [&](int x, int width, int height) {
        if (height > 0 && width > 0)
            rects.append(QRectF(rect.x() + x, rect.y() + 10 + (limit - height), width, height));
    };
    int previous = 0;
    int runStart = 0;
    int runLength = 0;
    for (int c = 0; c < rect.width(); ++c) {
        const float average = float(timeline.averageForStartEnd(start + double(float(c) * perColumn),
                                                                start + double(float(c + 1) * perColumn)));
        // With a span of 255 from 0 and a limit of 20, an average of 127.5 gives 0.5 and a bar 10
        // high.
        double fraction = (average - lo) / range;
        // Also a flat range (0 / 0): no bar.
        if (!(fraction > 0))
            fraction = 0;
        fraction = std::min(fraction, 1.0);
        // Rounding up gives any value above the lowest at least one point of height. The last
        // column is forced to 0 so that the height changes there and a run still open is added.
        const int height = c == lastColumn ? 0 : int(std::ceil(fraction * limit));
        if (height != previous) {
            // For heights 0, 5, 5, 0 the first column moves runStart to 1, the next two make
            // runLength 2, and the last adds a bar at 1, 2 wide and 5 high.
            addBar(runStart, runLength, previous);
            runStart += runLength;
            runLength = 0;
        }
        if (height == 0)
            ++runStart;
        else
            ++runLength;
        previous = height;
    }
    return rects;
}

void DeviceGraphWidgetView::drawTimelineStartEndInRectObject(QPainter& painter, const PresenceTimeline& timeline,
                                                             double start, double, const QRectF& rect,
                                                             const Device& device) {
    const QColor fill = device.color();
    const QVector<QRectF> bars = barsForTimeline(timeline, start, rect, device);
    // The bars lie on whole points: filled without antialiasing, which is the raster's fast path.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& bar : bars)
        painter.fillRect(bar, fill);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    const qreal x = rect.x() - 0.5;
    const qreal baseline = rect.y() + rect.height() - 0.5;
    // Butt ends: a tick ends where its length says.
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, rect.y() + 10), QPointF(x, baseline));
    painter.drawLine(QPointF(x, baseline), QPointF(rect.x() + rect.width() - 1, baseline));

    const qreal hour = rect.width() / 24;
    for (int j = 1; j <= 23; ++j) {
        // Hours 6, 12 and 18 get the longest tick, hours 3, 9, 15 and 21 the middle one. In a
        // strip 240 wide an hour is 10, so hour 6 stands at x + 60; rounding up keeps the ticks on
        // the axis's half points.
        const qreal length = j % 6 == 0 ? 6 : j % 3 == 0 ? 4 : 2;
        const qreal tx = x + std::ceil(j * hour);
        painter.drawLine(QPointF(tx, baseline), QPointF(tx, baseline + length + 0.5));
    }
}

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVector>

#include "model/Device.h"
#include "screens/devices/DeviceWidgetView.h"
#include "screens/devices/PresenceTimeline.h"

class QPainter;

// The history chart behind a device screen's panel: one strip per day, today at the top, each
// showing the device's value over the day as bars of per-column averages, with a date label, an
// axis and hour ticks; above them the short description (for devices that cannot be controlled)
// and a status circle. The per-second timelines behind the strips are built on the first drawing
// and reused until refresh().
class DeviceGraphWidgetView : public DeviceWidgetView {
    Q_OBJECT
public:
    static constexpr int stripHeight = 30;

    // A date label as drawn: its text, its top-left corner and its width.
    struct Label {
        QString text;
        QPointF topLeft;
        qreal width = 0;
    };

    explicit DeviceGraphWidgetView(QWidget* parent = nullptr);
    ~DeviceGraphWidgetView() override;

    // Drops the cached timelines (the device's history changed), then asks for a redraw.
    void refresh() override;

    // The timelines built so far, by "identifier-start-end".
    const std::map<QString, std::unique_ptr<PresenceTimeline>>& timelineCache() const { return m_timelineCache; }

    // The whole chart in `bounds`.
    void drawRect(QPainter& painter, const QRectF& bounds);
    // The labels and day strips of the history: as many days as fit when `days` is 0. When
    // `events` is `source`'s own list, its readings (what it keeps of its history) are drawn.
    void drawChartForEventsDays(QPainter& painter, const QRectF& bounds, const EventList& events, int days = 0,
                                const Device* source = nullptr);
    // One day strip of the chart's device, from `start` to `end`, in `rect`.
    void drawTimelineStartEndInRect(QPainter& painter, const PresenceTimeline& timeline, double start, double end,
                                    const QRectF& rect);
    void drawTimelineStartEndInRectObject(QPainter& painter, const PresenceTimeline& timeline, double start, double end,
                                          const QRectF& rect, const Device& device);

    // The bars of one day strip starting at `start` in `rect`, as they are filled, left to right.
    static QVector<QRectF> barsForTimeline(const PresenceTimeline& timeline, double start, const QRectF& rect,
                                           const Device& device);
    // The vertical range of the device's values: (lowest, span).
    static std::pair<unsigned, unsigned> rangeForDevice(const Device& device);
    // The first and last second of the `days` days ending with today (local time) at `now`.
    static std::pair<double, double> dayBounds(const QDateTime& now, int days);
    // The date labels of `days` strips ending at `end`, right-aligned in a column at `left`, the
    // first strip's top at `top`.
    static QList<Label> labelsForDays(double end, int days, qreal left, qreal top);
    // Number of strips that fit in a chart `height` high.
    static int daysForHeight(qreal height);

    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateTime now() const;
    const PresenceTimeline& timelineFor(const EventList& events, const Device* source, double start, double end,
                                        double now);

    std::map<QString, std::unique_ptr<PresenceTimeline>> m_timelineCache;
    std::function<QDateTime()> m_clock;
};

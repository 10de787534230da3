/*
 * Paints the strip by hand and keeps it current with two timers. The fast one turns the activity
 * spokes and runs only while the shared NetworkActivityIndicator is visible; the slow one redraws
 * the clock and tells assistive tools when the text has changed. Painting and shownText() both
 * take the time from shownTime(), so what is drawn and what is read out agree.
 */
#include "screens/shell/StatusBarView.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>

#include "platform/DateFormatter.h"
#include "platform/NetworkActivityIndicator.h"
#include "ui/accessibility/DrawnLabelAccessible.h"
#include "ui/accessibility/ScreenAccessibility.h"

namespace {
const QString serviceName = QStringLiteral("Velmo");

QString shownTime() {
    static const DateFormatter timeFormat(QStringLiteral("h:mm a"));
    return timeFormat.format(QDateTime::currentDateTime());
}
} // namespace

StatusBarView::StatusBarView(QWidget* parent)
    : QWidget(parent)
    , m_spin(new QTimer(this)) {
    setFixedHeight(height);
    m_spin->setInterval(80);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        m_phase = (m_phase + 1) % 12;
        update();
    });
    auto follow = [this](bool visible) {
        if (visible)
            m_spin->start();
        else
            m_spin->stop();
        update();
    };
    connect(NetworkActivityIndicator::shared(), &NetworkActivityIndicator::visibilityChanged, this, follow);
    // Applies the present state as well, so a bar made while the indicator is already visible
    // spins without waiting for a signal.
    follow(NetworkActivityIndicator::shared()->isVisible());
    auto* clock = new QTimer(this);
    // Only minutes are shown, so looking every ten seconds keeps the clock about ten seconds late
    // at worst.
    clock->start(10'000);
    connect(clock, &QTimer::timeout, this, &StatusBarView::tick);
    m_announcedText = shownText();
    // To assistive tools the bar is a text: what it shows.
    ScreenAccessibility::registerInterface(QStringLiteral("StatusBarView"),
                                           [](QObject* object) -> QAccessibleInterface* {
                                               auto* bar = static_cast<StatusBarView*>(object);
                                               return new DrawnLabelAccessible(bar, [bar] { return bar->shownText(); });
                                           });
}

QString StatusBarView::shownText() const {
    return serviceName + QStringLiteral(", ") + shownTime();
}

void StatusBarView::tick() {
    update();
    const QString text = shownText();
    // The minute changes at about every sixth tick; the others redraw but announce nothing.
    if (text == m_announcedText)
        return;
    m_announcedText = text;
    DrawnLabelAccessible::announceChange(this, QAccessible::NameChanged);
}

bool StatusBarView::activityShown() const {
    return NetworkActivityIndicator::shared()->isVisible();
}

void StatusBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);

    painter.drawText(QRectF(6, 0, 60, height), Qt::AlignLeft | Qt::AlignVCenter, serviceName);
    const qreal serviceWidth = QFontMetricsF(font).horizontalAdvance(serviceName);

    if (activityShown()) {
        // The spinning indicator: twelve spokes, the leading one brightest.
        const QPointF centre(6 + serviceWidth + 12, height / 2.0);
        for (int i = 0; i < 12; ++i) {
            // Steps since the leading spoke stood here: with m_phase 2, spoke 2 has age 0, spoke 1
            // age 1 and spoke 3 age 11. Adding 12 keeps the remainder from going negative.
            const int age = (m_phase - i + 12) % 12;
            // The matching restore() also brings back the white pen, which the time is drawn with.
            painter.save();
            painter.translate(centre);
            painter.rotate(i * 30.0);
            // Opacity falls by 18 a step, from 255 at age 0 to 57 at age 11.
            painter.setPen(QPen(QColor(255, 255, 255, 255 - age * 18), 1.6, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -3), QPointF(0, -6.5));
            painter.restore();
        }
    }

    painter.drawText(QRectF(0, 0, width(), height), Qt::AlignCenter, shownTime());

    // A full battery at the right.
    const QRectF battery(width() - 32, 6, 22, 9);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(battery, 1.5, 1.5);
    painter.fillRect(battery.adjusted(2, 2, -2, -2), Qt::white);
    // The battery's tip, 4 high: the 2.5 offset centres it on the 9-high outline.
    painter.fillRect(QRectF(battery.right() + 1, battery.top() + 2.5, 2, 4), Qt::white);
}

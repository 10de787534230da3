/*
 * Holds an integer value within a range and a separate shown value for drawing, which trails
 * behind while an animation runs. Mouse and keys turn their input into a value and pass it to
 * setValue(), which clamps and stores it without a signal. valueCommitted() comes only at the end
 * of a drag or from commitValue(), so listeners are spared the steps in between.
 */
#include "ui/SliderControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/accessibility/ControlAccessibility.h"

namespace {
constexpr qreal thumbRadius = 11;
}

SliderControl::SliderControl(QWidget* parent)
    : QWidget(parent) {
    ControlAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    // Touches then arrive as the mouse events Qt makes from them, so the mouse handlers serve
    // both.
    setAttribute(Qt::WA_AcceptTouchEvents, false);
}

// A maximum below the minimum collapses the range to the minimum. The current value is clamped
// again, without a signal.
void SliderControl::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    setValue(m_value);
}

void SliderControl::setValue(int value, bool animated) {
    value = qBound(m_minimum, value, m_maximum);
    // The new slide starts from what is on screen, so a change in the middle of an earlier
    // animation does not jump. m_value itself changes at once.
    const qreal from = m_shownValue;
    m_value = value;
    if (m_animation)
        m_animation->stop();
    if (!animated || !isVisible()) {
        m_shownValue = value;
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(qreal(value));
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) {
        m_shownValue = shown.toReal();
        update();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Reports the clamped value, even if it is unchanged; keyPressEvent() checks for a change before
// calling.
void SliderControl::commitValue(int value) {
    setValue(value);
    emit valueCommitted(m_value);
}

// The track is inset by the thumb's radius, which leaves room for the thumb at either end.
qreal SliderControl::trackLeft() const {
    return thumbRadius;
}

qreal SliderControl::trackWidth() const {
    // At least 1, because valueAt() divides by it even when the widget is very narrow.
    return qMax<qreal>(1, width() - 2 * thumbRadius);
}

// With width 222 and range 0 to 100 the track is 200 long, so 25 lies at 11 + 50 = 61. An empty
// range counts as a span of 1 to avoid dividing by zero.
QPointF SliderControl::thumbCenter(int value) const {
    const qreal span = qMax(1, m_maximum - m_minimum);
    return {trackLeft() + trackWidth() * (value - m_minimum) / span, height() / 2.0};
}

// The reverse of thumbCenter(): x 61 gives 0.25 and so 25. Positions beyond the track give the end
// values.
int SliderControl::valueAt(qreal x) const {
    const qreal fraction = qBound<qreal>(0, (x - trackLeft()) / trackWidth(), 1);
    return m_minimum + qRound(fraction * (m_maximum - m_minimum));
}

void SliderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    // Saved before the press moves the value, so that a plain click on the track counts as a
    // change on release, and dragging back to the start does not.
    m_valueAtPress = m_value;
    setValue(valueAt(event->localPos().x()));
}

void SliderControl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking)
        return;
    setValue(valueAt(event->localPos().x()));
}

void SliderControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking)
        return;
    m_tracking = false;
    setValue(valueAt(event->localPos().x()));
    if (m_value != m_valueAtPress)
        emit valueCommitted(m_value);
}

int SliderControl::steppedValue(int value, int steps) const {
    // Steps counted from the minimum; a value between two accepted ones first goes to the one on
    // the side of the move.
    const int offset = value - m_minimum;
    // With minimum 0 and step 10, one step from 25 goes up to 30 (index 2 + 1) or down to 20
    // (index 3 - 1). From 20 it gives 30 or 10. The step must be at least 1.
    int index = steps > 0 ? offset / m_singleStep : (offset + m_singleStep - 1) / m_singleStep;
    index += steps;
    // Computed in 64 bits so that a target past the int range is clamped instead of overflowing.
    const qint64 target = qint64(m_minimum) + qint64(index) * m_singleStep;
    return int(qBound<qint64>(m_minimum, target, m_maximum));
}

void SliderControl::keyPressEvent(QKeyEvent* event) {
    // A page is an eighth of the range, in whole steps (at least one).
    const int pageSteps = qMax(1, (m_maximum - m_minimum) / 8 / m_singleStep);
    int target = m_value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = steppedValue(m_value, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target = steppedValue(m_value, 1);
        break;
    case Qt::Key_PageDown:
        target = steppedValue(m_value, -pageSteps);
        break;
    case Qt::Key_PageUp:
        target = steppedValue(m_value, pageSteps);
        break;
    case Qt::Key_Home:
        target = m_minimum;
        break;
    case Qt::Key_End:
        target = m_maximum;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // At an end of the range the target equals the value, and nothing is committed.
    if (target != m_value)
        commitValue(target);
}

void SliderControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    const QPointF thumb =
        thumbCenter(0) + QPointF(trackWidth() * (m_shownValue - m_minimum) / qMax(1, m_maximum - m_minimum), 0);
    const QRectF track(trackLeft(), middle - 4.5, trackWidth(), 9);

    // Filled part blue up to the thumb, the rest white.
    QPainterPath whole;
    whole.addRoundedRect(track, 4.5, 4.5);
    painter.fillPath(whole, QColor(0xf4, 0xf4, 0xf4));
    painter.save();
    // Filling the same shape through a clip keeps its left end rounded, and the knob drawn later
    // hides the straight cut. restore() lifts the clip, which would otherwise cut off the outline
    // and the knob.
    painter.setClipRect(QRectF(0, 0, thumb.x(), height()));
    QLinearGradient blue(track.topLeft(), track.bottomLeft());
    blue.setColorAt(0, QColor(0x1a, 0x5c, 0xd8));
    blue.setColorAt(1, QColor(0x6a, 0xa8, 0xf8));
    painter.fillPath(whole, blue);
    painter.restore();
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    painter.drawPath(whole);

    const QRectF knob(thumb.x() - thumbRadius, middle - thumbRadius, 2 * thumbRadius, 2 * thumbRadius);
    QRadialGradient shine(knob.center() - QPointF(3, 4), thumbRadius * 1.4);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, QColor(0xb8, 0xb8, 0xb8));
    painter.setBrush(shine);
    painter.setPen(QPen(hasFocus() ? QColor(0x2c, 0x9c, 0xf0) : QColor(0x6a, 0x6a, 0x6a), hasFocus() ? 2 : 1));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

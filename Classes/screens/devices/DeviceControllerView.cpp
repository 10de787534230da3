/*
 * Runs a panel that slides down from the top of its parent and is dragged by the tab at its lower
 * edge. Touch and mouse events both feed dragAt, which follows the finger, and releaseAt, which
 * settles the panel through show or hide; those two move it with moveTo and tell the screen.
 * Subclasses add their controls in buildControls and size the open panel with fullSize. The device
 * should be set before the first showing, because buildControls runs once and may depend on it.
 */
#include "screens/devices/DeviceControllerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTouchEvent>

#include "model/Device.h"
#include "screens/devices/DeviceViewController.h"
#include "ui/TangentArc.h"

DeviceControllerView::DeviceControllerView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
}

DeviceControllerView::~DeviceControllerView() {
    // The animation drives this widget's position, so it is stopped before the widget is taken
    // apart.
    if (m_animation)
        m_animation->stop();
}

void DeviceControllerView::setDevice(const std::shared_ptr<Device>& device) {
    m_device = device;
}

void DeviceControllerView::setNeedsDisplay() {
    update();
}

QRectF DeviceControllerView::mutableArea() const {
    const QRectF bounds(rect());
    return bounds.adjusted(0, 0, 0, -tabHeight);
}

QSizeF DeviceControllerView::fullSize() const {
    return {qreal(width()), height() / 2.0};
}

// The panel's lower edge then lies at tabHeight in the parent, so only the tab is in view. In
// openY it lies fullSize's height further down: 142 more for an appliance.
qreal DeviceControllerView::closedY() const {
    return tabHeight - height();
}

qreal DeviceControllerView::openY() const {
    return tabHeight + fullSize().height() - height();
}

void DeviceControllerView::hide(bool animated) {
    // The screen is told at once, while an animated move is still under way.
    moveTo(closedY(), animated);
    if (auto* screen = qobject_cast<DeviceViewController*>(m_parentController.data()))
        screen->setControlsVisible(false);
}

void DeviceControllerView::show(bool animated) {
    moveTo(openY(), animated);
    if (auto* screen = qobject_cast<DeviceViewController*>(m_parentController.data()))
        screen->setControlsVisible(true);
}

void DeviceControllerView::moveTo(qreal y, bool animated) {
    // A running animation would go on setting the position and override the new move.
    if (m_animation)
        m_animation->stop();
    const QPoint target(x(), qRound(y));
    if (!animated) {
        move(target);
        return;
    }
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setEndValue(target);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DeviceControllerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_controlsBuilt)
        return;
    // Show events come each time the panel reappears; the flag keeps the controls from being added
    // twice.
    m_controlsBuilt = true;
    buildControls();
    setNeedsDisplay();
}

bool DeviceControllerView::onTab(const QPointF& point) const {
    return point.y() > height() - tabHeight;
}

bool DeviceControllerView::controlAt(const QPointF& point) const {
    // Labels let touches through; any other child is a control that takes them itself.
    return childAt(point.toPoint()) != nullptr;
}

void DeviceControllerView::dragAt(const QPointF& point) {
    if (!onTab(point) || !parentWidget())
        return;
    // The finger's height in the parent. The panel follows only while this lies between the closed
    // and open positions of its lower edge.
    const qreal q = y() + point.y();
    const qreal top = parentWidget()->rect().y();
    if (q > tabHeight && q < top + fullSize().height() + tabHeight) {
        if (m_animation)
            m_animation->stop();
        // Puts the lower edge under the finger: with a height of 480 and the finger at 100, y
        // becomes -380. The finger thus stays on the tab, which the next drag event requires.
        move(x(), qRound(q - height()));
    }
}

void DeviceControllerView::releaseAt(const QPointF& point) {
    if (!parentWidget())
        return;
    // A release on the body closes the panel, wherever the press began.
    if (!onTab(point)) {
        hide(true);
        return;
    }
    const qreal q = y() + point.y();
    const qreal top = parentWidget()->rect().y();
    if (q <= tabHeight || q >= top + fullSize().height() + tabHeight)
        return;
    // A panel let go part of the way does not stay there: above the threshold it closes, from the
    // threshold down it opens fully.
    if (q < snapThreshold)
        hide(true);
    else
        show(true);
}

bool DeviceControllerView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // Without a touch point there is no position to read, and taking the first of an empty
        // list is not allowed.
        if (touch->touchPoints().isEmpty())
            return QWidget::event(event);
        const QPointF point = touch->touchPoints().constFirst().pos();
        if (event->type() == QEvent::TouchBegin) {
            // A touch on a control is the control's: left unhandled, it reaches it as a mouse press.
            if (controlAt(point)) {
                event->ignore();
                return false;
            }
        } else if (event->type() == QEvent::TouchUpdate) {
            dragAt(point);
        } else {
            releaseAt(point);
        }
        // Accepting the begin event is what brings the later updates and the end here. It also
        // keeps Qt from turning the touch into mouse events, which would run the same drag a
        // second time.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void DeviceControllerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDown = true;
}

void DeviceControllerView::mouseMoveEvent(QMouseEvent* event) {
    if (m_mouseDown)
        dragAt(event->localPos());
}

void DeviceControllerView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left press that this panel received itself counts, so a stray release neither closes
    // nor moves it.
    if (!m_mouseDown || event->button() != Qt::LeftButton)
        return;
    m_mouseDown = false;
    releaseAt(event->localPos());
}

void DeviceControllerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The outline is set 2 inside the left, right and bottom edges, leaving room for the 2-wide
    // pen, while its top lies at -2, out of sight. At a width of 320, L is 2 and E is 318. M is
    // where the body ends and the narrower tab begins.
    const qreal L = bounds.x() + 2;
    const qreal T = bounds.y() - 2;
    const qreal B = T + bounds.height();
    const qreal R = L + tabWidth;
    const qreal M = B - tabHeight;
    const qreal E = L + (bounds.width() - 4);

    painter.setPen(QPen(QColor::fromRgbF(0.25, 0.25, 0.25, 1), 2));
    painter.setBrush(QColor::fromRgbF(0.1, 0.1, 0.1, 0.9));
    QPainterPath path(QPointF(L, T));
    path.lineTo(L, T - 10);
    addTangentArc(path, {L, B}, {L + 10, B}, 10);
    path.lineTo(R - 10, B);
    addTangentArc(path, {R, B}, {R, B - 10}, 10);
    path.lineTo(R, M + 5);
    addTangentArc(path, {R, M}, {R + 5, M}, 5);
    path.lineTo(E - 5, M);
    addTangentArc(path, {E, M}, {E, M - 5}, 5);
    path.lineTo(E, T);
    path.lineTo(L, T);
    path.closeSubpath();
    painter.drawPath(path);

    const std::shared_ptr<Device> shown = device();
    // Without a device the panel and its tab are still drawn, just with no name.
    if (!shown)
        return;
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    const QPointF topLeft(16, B - 8 - metrics.height());
    // drawText takes the baseline, so the ascent is added to the top of the text; the line's lower
    // edge ends 8 above the tab's.
    painter.drawText(topLeft + QPointF(0, metrics.ascent()), shown->shortDescription());
}

/*
 * Draws an image scaled by two pieces of state: m_zoom, relative to the fitted size, and m_offset,
 * the shift of the photo's centre. Wheel, pinch and double click end in zoomBy() and dragging in
 * panBy(); both pass through keepInView() before repainting. photoRect() turns the state into the
 * rectangle that is painted.
 */
#include "ui/PhotoView.h"

#include <algorithm>
#include <cmath>

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

PhotoView::PhotoView(QWidget* parent)
    : QWidget(parent) {
    // Holds because paintEvent() fills the whole view with black before anything else, even
    // without an image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    setAccessibleName(QStringLiteral("Photo"));
}

void PhotoView::setImage(const QImage& image) {
    m_image = image;
    m_zoom = 1;
    m_offset = {};
    update();
}

// A 1600x1200 image in a 400x400 view gives 400x300 at (0, 50). A null image gives an empty
// rectangle, which the callers rely on.
QRectF PhotoView::fittedRect() const {
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF PhotoView::photoRect() const {
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return {};
    QRectF zoomed(QPointF(), fitted.size() * m_zoom);
    zoomed.moveCenter(QRectF(rect()).center() + m_offset);
    return zoomed;
}

// A fitted size of 400x300 at zoom 2 in a 400x400 view leaves 200 sideways and 100 up and down. At
// zoom 1 both are 0, which centres the photo again.
void PhotoView::keepInView() {
    // The zoomed photo may be moved only as far as it is larger than the view.
    const QSizeF zoomed = fittedRect().size() * m_zoom;
    const qreal spareX = std::max<qreal>(0, (zoomed.width() - width()) / 2);
    const qreal spareY = std::max<qreal>(0, (zoomed.height() - height()) / 2);
    m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
    m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
}

void PhotoView::zoomBy(qreal factor, const QPointF& anchor) {
    // Written as a negation so that NaN is turned away too.
    if (m_image.isNull() || !(factor > 0))
        return;
    const qreal zoom = std::clamp(m_zoom * factor, qreal(1), maximumZoom);
    // The clamped ratio, not the factor asked for: doubling from 6 stops at 8, and the offset must
    // scale by 1.33 as well or the anchor would drift.
    const qreal applied = zoom / m_zoom;
    const QPointF centre = QRectF(rect()).center();
    // The anchor's photo point stays under the anchor: offsets scale about it.
    m_offset = (m_offset - (anchor - centre)) * applied + (anchor - centre);
    m_zoom = zoom;
    keepInView();
    update();
}

void PhotoView::panBy(const QPointF& delta) {
    m_offset += delta;
    keepInView();
    update();
}

bool PhotoView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        gesture(static_cast<QGestureEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        // Touchpads report pinches as native zoom gestures.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1 + native->value(), native->localPos());
            return true;
        }
    }
    return QWidget::event(event);
}

void PhotoView::gesture(QGestureEvent* event) {
    if (auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture))) {
        // scaleFactor() is the change since the previous report, so the steps multiply up.
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint().toPoint()));
        event->accept(pinch);
    }
}

void PhotoView::wheelEvent(QWheelEvent* event) {
    // One notch (120) zooms by a quarter.
    const qreal notches = event->angleDelta().y() / 120.0;
    // The power makes notches undo each other: one forward is 1.25, one back 0.8.
    if (notches != 0)
        zoomBy(std::pow(1.25, notches), event->position());
    event->accept();
}

void PhotoView::mousePressEvent(QMouseEvent* event) {
    m_lastDrag = event->localPos();
}

void PhotoView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->localPos() - m_lastDrag);
    // Each step starts from the last position, so after pushing against an edge the photo follows
    // at once when the drag turns back.
    m_lastDrag = event->localPos();
}

void PhotoView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Back to the whole photo, or in to twice the size where it was touched.
    if (m_zoom > 1)
        setImage(m_image);
    else
        zoomBy(2, event->localPos());
}

void PhotoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRectF target = photoRect();
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

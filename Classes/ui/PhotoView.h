#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

class QGestureEvent;

// One photo on black, fitted into the view whole; the wheel or a pinch zooms in (up to eight
// times, never below the fitted size) and dragging pans the zoomed photo. A null image shows as an
// empty photo: the black field alone.
class PhotoView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal maximumZoom = 8;

    explicit PhotoView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    qreal zoom() const { return m_zoom; }
    // Zooms by `factor` keeping the photo point under `anchor` (view coordinates) in place.
    void zoomBy(qreal factor, const QPointF& anchor);
    void panBy(const QPointF& delta);
    // Where the photo is drawn, in view coordinates.
    QRectF photoRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void gesture(QGestureEvent* event);
    QRectF fittedRect() const;
    void keepInView();

    QImage m_image;
    qreal m_zoom = 1;
    QPointF m_offset; // of the zoomed photo's centre from the view's centre
    QPointF m_lastDrag;
};

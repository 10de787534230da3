/*
 * Rounds a corner of a path by turning its two edges into unit vectors, finding the tangent points
 * and the arc's center from the angle between them, and appending the arc as a start angle and
 * sweep.
 */
#include "ui/TangentArc.h"

#include <cmath>

#include <QPainterPath>
#include <QRectF>
#include <QtMath>

namespace {

QPointF unit(const QPointF& v) {
    const qreal length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// Qt's arc angles: degrees, 0 at three o'clock, counter-clockwise on screen (y grows downwards).
qreal screenAngle(const QPointF& center, const QPointF& point) {
    return qRadiansToDegrees(std::atan2(center.y() - point.y(), point.x() - center.x()));
}

} // namespace

void addTangentArc(QPainterPath& path, const QPointF& corner, const QPointF& towards, qreal radius) {
    const QPointF start = path.currentPosition();
    const QPointF in = unit(start - corner);
    const QPointF out = unit(towards - corner);
    const qreal cosine = QPointF::dotProduct(in, out);
    // With both edges in the same direction the divisions by tan and sin below would be by zero;
    // with opposite ones in + out has no direction to place the center.
    if (radius <= 0 || in.isNull() || out.isNull() || std::abs(cosine) >= 1.0 - 1e-9) {
        path.lineTo(corner);
        return;
    }

    const qreal half = std::acos(cosine) / 2; // half the angle between the two edges
    // At a right angle, half is 45 degrees: radius 10 puts both tangent points 10 from the corner
    // and the center about 14.14 away.
    const qreal toTangent = radius / std::tan(half);
    const QPointF first = corner + in * toTangent;
    const QPointF last = corner + out * toTangent;
    const QPointF center = corner + unit(in + out) * (radius / std::sin(half));

    path.lineTo(first);
    const qreal startAngle = screenAngle(center, first);
    qreal sweep = screenAngle(center, last) - startAngle;
    // Brings the sweep into (-180, 180] so the arc goes the short way round: from 170 to -170
    // degrees the difference is -340, which becomes 20.
    while (sweep > 180)
        sweep -= 360;
    while (sweep <= -180)
        sweep += 360;
    path.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

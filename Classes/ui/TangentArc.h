#pragma once

#include <QPointF>

class QPainterPath;

// Drawing's "tangent arc through a corner": from the path's current point, a line towards
// `corner` that turns into an arc of `radius` tangent to both the incoming edge and the edge from
// `corner` to `towards`, ending on that second edge. The path's current point is then the arc's
// end. When the three points lie on one line (or the radius is zero) it is a plain line to
// `corner`. Console boxes, grouped table rows and the control panel tab all draw their corners
// with it.
void addTangentArc(QPainterPath& path, const QPointF& corner, const QPointF& towards, qreal radius);

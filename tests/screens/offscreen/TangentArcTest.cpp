// The corner helper every drawn shape shares.
#include <cmath>

#include <gtest/gtest.h>

#include <QPainterPath>

#include "ui/TangentArc.h"

namespace {

qreal distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Every point the arc part of the path passes through lies on the circle around `center`.
void expectArcOnCircle(const QPainterPath& path, qreal fromPercent, const QPointF& center, qreal radius) {
    for (qreal t = fromPercent; t <= 1.0; t += (1.0 - fromPercent) / 8)
        EXPECT_NEAR(distance(path.pointAtPercent(std::min(t, 1.0)), center), radius, 0.05) << t;
}

} // namespace

TEST(TangentArcTest, RightAngleCornerEndsOnTheOutgoingEdge) {
    struct Case {
        QPointF start, corner, towards, end, center;
    };
    // Clockwise around a 100 × 50 box from its top edge, radius 10.
    const Case cases[] = {
        {{0, 0}, {100, 0}, {100, 50}, {100, 10}, {90, 10}},
        {{100, 0}, {100, 50}, {0, 50}, {90, 50}, {90, 40}},
        {{100, 50}, {0, 50}, {0, 0}, {0, 40}, {10, 40}},
        {{0, 50}, {0, 0}, {100, 0}, {10, 0}, {10, 10}},
    };
    for (const Case& c : cases) {
        QPainterPath path;
        path.moveTo(c.start);
        addTangentArc(path, c.corner, c.towards, 10);
        EXPECT_NEAR(distance(path.currentPosition(), c.end), 0, 1e-6) << c.corner.x() << "," << c.corner.y();
        // The straight run is 90 long and the quarter circle 15.7: the arc begins after ~85%.
        expectArcOnCircle(path, 0.86, c.center, 10);
        // The corner itself is cut off.
        EXPECT_GT(distance(path.pointAtPercent(0.93), c.corner), 10 * (std::sqrt(2.0) - 1) - 0.05);
    }
}

TEST(TangentArcTest, AcuteCornerIsTangentToBothEdges) {
    // A 60° corner at the origin: tangent points lie r / tan(30°) from it along each edge.
    QPainterPath path;
    path.moveTo(100, 0);
    const QPointF towards(50, 50 * std::sqrt(3.0));
    addTangentArc(path, {0, 0}, towards, 5);
    const qreal along = 5 / std::tan(M_PI / 6);
    EXPECT_NEAR(distance(path.currentPosition(), towards / 100 * along), 0, 0.01);
    const QPointF center = QPointF(along, 5);
    expectArcOnCircle(path, 0.92, center, 5);
}

TEST(TangentArcTest, StraightOrZeroRadiusIsALineToTheCorner) {
    for (const auto& [towards, radius] : {std::pair{QPointF(200, 0), qreal(10)}, std::pair{QPointF(100, 50), qreal(0)},
                                          std::pair{QPointF(100, 0), qreal(10)}}) {
        QPainterPath path;
        path.moveTo(0, 0);
        addTangentArc(path, {100, 0}, towards, radius);
        EXPECT_EQ(path.currentPosition(), QPointF(100, 0));
        EXPECT_EQ(path.elementCount(), 2);
    }
}

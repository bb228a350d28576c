/*
 * Checks the path builders for a triangle and a gear, and the angle and vector functions beside
 * them. Triangles are compared corner by corner, in drawing order. The gear is judged by its
 * bounds and by sample points that must lie inside or outside the filled shape, so its exact
 * outline can change without breaking the test.
 */
#include "AppKit/ns_bezier_path_draw_utilities.h"

#include <QtMath>
#include <gtest/gtest.h>

#include "Frameworks/Toolkit/QKToolkit/Source/log_capture.h"

namespace {

// Equal neighbours are merged, so a point drawn twice in a row counts once. Control points of
// curves would be listed as corners too, so this suits straight-sided paths only.
QList<QPointF> corners(const QPainterPath& path) {
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        if (points.isEmpty() || points.last() != p)
            points.append(p);
    }
    return points;
}

TEST(Triangle, ApexAtTheMiddleOfTheEdge) {
    const QRectF r(0, 0, 10, 10);
    struct Case {
        unsigned long edge;
        QList<QPointF> points;
    };
    // The edge number says where the apex lies: 0 at the smallest x, 1 at the smallest y, 2 at the
    // largest x, 3 at the largest y. For edge 3 the base runs from (0, 0) to (10, 0) and the apex
    // is (5, 10).
    for (const Case& c :
         {Case{3, {{0, 0}, {5, 10}, {10, 0}}}, Case{1, {{0, 10}, {5, 0}, {10, 10}}},
          Case{0, {{10, 0}, {0, 5}, {10, 10}}}, Case{2, {{0, 0}, {10, 5}, {0, 10}}}}) {
        QList<QPointF> got =
            corners(NSBezierPath::bezierPathWithIsoscelesTriangleInRect(r, c.edge));
        ASSERT_GE(got.size(), 3) << c.edge;
        EXPECT_EQ(got.mid(0, 3), c.points) << c.edge;
        if (got.size() > 3) { // closing returns to the start
            EXPECT_EQ(got.last(), c.points.first()) << c.edge;
        }
    }
    // Offset rectangles move the points with them.
    EXPECT_EQ(corners(NSBezierPath::bezierPathWithIsoscelesTriangleInRect(QRectF(2, 3, 4, 6), 3))
                  .mid(0, 3),
              (QList<QPointF>{{2, 3}, {4, 9}, {6, 3}}));
}

// Edge 4 is the first number past the four known ones. It gives an empty path and a single log
// line, so a caller that draws the result draws nothing.
TEST(Triangle, UnknownEdgeLogsAndGivesNothing) {
    LogCapture log;
    EXPECT_TRUE(
        NSBezierPath::bezierPathWithIsoscelesTriangleInRect(QRectF(0, 0, 1, 1), 4).isEmpty());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Unknown edge: 4")});
}

TEST(Gear, EightTeethAroundAHole) {
    const QRectF r(0, 0, 100, 100);
    const QPainterPath gear = NSBezierPath::bezierPathWithGearInRect(r, QSizeF(10, 12), 15);
    const QRectF bounds = gear.boundingRect();
    EXPECT_NEAR(bounds.top(), 0.0, 0.5);
    EXPECT_NEAR(bounds.bottom(), 100.0, 3.0);
    EXPECT_NEAR(bounds.center().x(), 50.0, 3.0);
    // The hole is empty, the body filled, a tooth tip filled.
    EXPECT_FALSE(gear.contains(QPointF(50, 50)));
    // This point is 20 units from the centre and the next one 45, both straight along the y axis,
    // where a tooth stands.
    EXPECT_TRUE(gear.contains(QPointF(50, 70)));
    EXPECT_TRUE(gear.contains(QPointF(50, 95)));
    // Between two teeth, at the tips' distance, there is no material.
    const QPointF between(50 + 45 * std::cos(qDegreesToRadians(67.5)),
                          50 + 45 * std::sin(qDegreesToRadians(67.5)));
    // Eight teeth are 45 degrees apart. With one at 90 degrees the next is at 45, so 67.5 degrees
    // is midway between them; the point is about (67.2, 91.6).
    EXPECT_FALSE(gear.contains(between));
}

TEST(Geometry, Functions) {
    EXPECT_DOUBLE_EQ(QKDegreesToRadians(180), M_PI);
    EXPECT_DOUBLE_EQ(QKRadiansToDegrees(M_PI / 2), 90.0);
    EXPECT_EQ(QKVectorSubtract(QPointF(5, 7), QPointF(2, 3)), QPointF(3, 4));
    EXPECT_DOUBLE_EQ(QKVectorLength(QPointF(3, 4)), 5.0);
    // The radius comes first, then the angle in radians. The cosine of a rounded pi / 2 is not
    // exactly 0, hence the tolerance.
    const QPointF p = QKPointFromPolarCoordinates(2, M_PI / 2);
    EXPECT_NEAR(p.x(), 0.0, 1e-12);
    EXPECT_NEAR(p.y(), 2.0, 1e-12);
}

} // namespace

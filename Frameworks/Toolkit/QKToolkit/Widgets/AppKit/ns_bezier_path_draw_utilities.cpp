/*
 * Builds a triangle and a gear as painter paths from a few plane geometry helpers. The gear is
 * traced clockwise, in y-up coordinates, as teeth joined by arcs, and its hole is added as a
 * second subpath.
 */
#include "AppKit/ns_bezier_path_draw_utilities.h"

#include "qk_log.h"

#include <QtDebug>

#include <cmath>
#include <numbers>

qreal QKDegreesToRadians(qreal degrees) {
    return degrees / 180.0 * std::numbers::pi;
}
qreal QKRadiansToDegrees(qreal radians) {
    return radians * 180.0 / std::numbers::pi;
}
QPointF QKVectorSubtract(const QPointF& a, const QPointF& b) {
    return QPointF(a.x() - b.x(), a.y() - b.y());
}
qreal QKVectorLength(const QPointF& v) {
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}
// The angle is in radians, so callers working in degrees convert first.
QPointF QKPointFromPolarCoordinates(qreal radius, qreal angle) {
    return QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

namespace {

// Appends an arc around the centre; like a platform arc, it first draws a line to the arc's start.
void append_arc(QPainterPath& path, const QPointF& centre, qreal radius, qreal start_degrees,
                qreal end_degrees) {
    const qreal sweep = end_degrees - start_degrees;
    // The arc is a chain of straight pieces of at most 2 degrees each, and never fewer than two: a
    // sweep of -25 degrees takes 13. A negative sweep runs clockwise.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / 2.0)));
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = QKDegreesToRadians(start_degrees + sweep * i / steps);
        path.lineTo(centre + QKPointFromPolarCoordinates(radius, angle));
    }
}

} // namespace

namespace NSBezierPath {

QPainterPath bezierPathWithIsoscelesTriangleInRect(const QRectF& rect, unsigned long edge) {
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Start is a corner of the base; first leads from it to the apex and second from the apex to
    // the other corner. For QKMinXEdge in a 10 by 4 rectangle at the origin, the points are
    // (10,0), (0,2) and (10,4).
    QPointF start, first, second;
    switch (edge) {
    case QKMinXEdge:
        start = {x + w, y};
        first = {-w, h / 2};
        second = {w, h / 2};
        break;
    case QKMinYEdge:
        start = {x, y + h};
        first = {w / 2, -h};
        second = {w / 2, h};
        break;
    case QKMaxXEdge:
        start = {x, y};
        first = {w, h / 2};
        second = {-w, h / 2};
        break;
    case QKMaxYEdge:
        start = {x, y};
        first = {w / 2, h};
        second = {w / 2, -h};
        break;
    default:
        qCWarning(lcToolkit).noquote() << QStringLiteral("Unknown edge: %1").arg(edge);
        return QPainterPath();
    }
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(start + first);
    path.lineTo(start + first + second);
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithGearInRect(const QRectF& rect, const QSizeF& toothSize,
                                      qreal holeRadius) {
    const qreal tw = toothSize.width(), th = toothSize.height();
    const QPointF c(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
    const QPointF left_base(c.x() - tw / 2, rect.y() + rect.height() - th);
    const QPointF right_base(c.x() + tw / 2, rect.y() + rect.height() - th);
    const qreal body = QKVectorLength(QKVectorSubtract(left_base, c));
    const QPointF l = QKVectorSubtract(left_base, c), r = QKVectorSubtract(right_base, c);
    // The angle the tooth's base spans as seen from the centre. A 20 by 10 tooth in a 100 by 100
    // rectangle gives about 28 degrees, leaving arcs of about 17. It has to stay below 45 for the
    // arcs to keep running clockwise.
    const qreal tooth_angle =
        QKRadiansToDegrees(std::atan2(l.y(), l.x()) - std::atan2(r.y(), r.x()));

    QPainterPath path;
    path.moveTo(left_base);
    qreal start = 90.0 - tooth_angle / 2;
    for (int i = 0; i < 8; ++i) {
        // The direction the tooth points in: straight up first, then 45 degrees further clockwise
        // each time. The outline goes out along it, across the tip and back in, ending where the
        // arc starts.
        const qreal d = 90.0 - 45.0 * i;
        QPointF p = path.currentPosition();
        p += QKPointFromPolarCoordinates(th, QKDegreesToRadians(d));
        path.lineTo(p);
        p += QKPointFromPolarCoordinates(tw, QKDegreesToRadians(d - 90));
        path.lineTo(p);
        p += QKPointFromPolarCoordinates(th, QKDegreesToRadians(d - 180));
        path.lineTo(p);
        append_arc(path, c, body, start, start - (45.0 - tooth_angle));
        start -= 45.0;
    }
    // The last arc ends back at the first tooth's left base, and the outline is closed before the
    // hole starts its own subpath.
    path.closeSubpath();
    // Separate insets keep the hole round in a rectangle that is not square: 100 by 80 with radius
    // 15 gives 35 and 25, leaving 30 by 30. The path's default odd-even fill leaves the ellipse
    // empty.
    const qreal inset_x = (rect.width() - 2 * holeRadius) / 2,
                inset_y = (rect.height() - 2 * holeRadius) / 2;
    path.addEllipse(rect.adjusted(inset_x, inset_y, -inset_x, -inset_y));
    return path;
}

} // namespace NSBezierPath

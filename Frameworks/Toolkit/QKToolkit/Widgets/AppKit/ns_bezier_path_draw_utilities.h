#pragma once
// Path shapes and plane geometry. Coordinates are in y-up mathematics (edge 1 is the bottom,
// edge 3 the top); flip the painter when drawing into a widget.
#include "qk_widgets_global.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Rectangle edges: 0 minimum x, 1 minimum y, 2 maximum x, 3 maximum y.
enum QKRectEdge { QKMinXEdge = 0, QKMinYEdge = 1, QKMaxXEdge = 2, QKMaxYEdge = 3 };

namespace NSBezierPath {

// A closed isosceles triangle filling the rectangle, its apex at the middle of the edge; an
// unknown edge logs "Unknown edge: <n>" and gives an empty path.
QKTOOLKITWIDGETS_EXPORT QPainterPath bezierPathWithIsoscelesTriangleInRect(const QRectF& rect,
                                                                           unsigned long edge);
// An eight-tooth gear centred in the rectangle, with a round hole of the radius.
QKTOOLKITWIDGETS_EXPORT QPainterPath bezierPathWithGearInRect(const QRectF& rect,
                                                              const QSizeF& toothSize,
                                                              qreal holeRadius);

} // namespace NSBezierPath

QKTOOLKITWIDGETS_EXPORT qreal QKDegreesToRadians(qreal degrees);
QKTOOLKITWIDGETS_EXPORT qreal QKRadiansToDegrees(qreal radians);
QKTOOLKITWIDGETS_EXPORT QPointF QKVectorSubtract(const QPointF& a, const QPointF& b);
QKTOOLKITWIDGETS_EXPORT qreal QKVectorLength(const QPointF& v);
QKTOOLKITWIDGETS_EXPORT QPointF QKPointFromPolarCoordinates(qreal radius, qreal angle);

/*
 * Paints the background first in widget coordinates, then flips the painter and strokes the path
 * from bottom_border_path(), which measures y up from the bottom edge.
 */
#include "app/views/collection_view_item_container_view.h"

#include "app/kit/theme.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr double kBorderBandHeight = 6.0;
// Centres the 1-wide pen on a pixel row: at y = 5.5 the line covers 5 to 6 instead of blurring
// over two rows.
constexpr double kLineOffset = 0.5;
constexpr double kNotchWidth = 9.0;
constexpr double kNotchShoulder = 1.0;
constexpr double kNotchFloorHeight = 1.5;
constexpr double kNotchFloorHalfWidth = 0.5;
} // namespace

CollectionViewItemContainerView::CollectionViewItemContainerView(QWidget* parent)
    : QWidget(parent) {}

QPainterPath CollectionViewItemContainerView::bottom_border_path(double w) {
    // For w = 100, y is 5.5 and x0 is 45.5: the line runs to x = 44.5, slopes down to a floor from
    // 49.5 to 50.5 at y = 1.5, and is back at 5.5 by x = 55.5.
    const double y = kBorderBandHeight - kLineOffset;
    const double x0 = w / 2 - kNotchWidth / 2;
    QPainterPath path;
    path.moveTo(0, y);
    path.lineTo(x0 - kNotchShoulder, y);
    path.lineTo(x0 + kNotchWidth / 2 - kNotchFloorHalfWidth, kNotchFloorHeight);
    path.lineTo(x0 + kNotchWidth / 2 + kNotchFloorHalfWidth, kNotchFloorHeight);
    path.lineTo(x0 + kNotchWidth + kNotchShoulder, y);
    path.lineTo(w, y);
    return path;
}

void CollectionViewItemContainerView::paintEvent(QPaintEvent* event) {
    // The drawing spans the chain list's width, whatever part of this view is redrawn.
    const double width = parentWidget() ? parentWidget()->width() : this->width();
    const QRect dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(QRectF(dirty.x(), dirty.y(), width, dirty.height()),
                     Theme::control_background_color());
    // The path is given with y growing upwards from the bottom edge.
    painter.translate(0, height());
    // Must follow the translate; flipping first would move the drawing out of the view.
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Theme::border_color(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bottom_border_path(width));
}

/*
 * Draws a closed pop-up button by hand, with every position derived from one inset rectangle: the
 * arrow boxes and the title rectangle are offsets from what inset_rect returns. The overload
 * taking a control draws through the title overload and then adds a focus ring where needed.
 * Colours are picked at draw time from selected_, the only state kept here.
 */
#include "app/kit/highlightable_pop_up_button_cell.h"

#include "AppKit/ns_color_draw_utilities.h"
#include "platform/named_colors.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {
constexpr double kArrowWidth = 7;
constexpr double kArrowHeight = 4;
} // namespace

// The half-pixel shift centres a 1-wide pen on a row of pixels, so the border comes out sharp. A
// 100 × 22 frame at the origin gives x 0.5 to 99.5 and y 0.5 to 20.5.
QRectF HighlightablePopUpButtonCell::inset_rect(const QRectF& f) {
    return QRectF(f.x() + 0.5, f.y() + 0.5, f.width() - 1, f.height() - 2);
}

// For that 100-wide frame the box spans x 86.5 to 93.5 and y 3.5 to 7.5; the lower box starts 6
// further down, at 9.5.
QRectF HighlightablePopUpButtonCell::upper_arrow_box(const QRectF& r) {
    return QRectF(r.right() - 6 - kArrowWidth, r.top() + 3, kArrowWidth, kArrowHeight);
}

QRectF HighlightablePopUpButtonCell::lower_arrow_box(const QRectF& r) {
    return upper_arrow_box(r).translated(0, kArrowHeight + 2);
}

QRectF HighlightablePopUpButtonCell::title_rect(const QRectF& r) {
    return r.translated(8, 1);
}

// Relative to a 7 × 4 box, the down chevron runs from (1, 0.5) through (4, 4) to (7, 0.5), and the
// up one from (1, 4.5) through (4, 1) to (7, 4.5). Any other direction gives an empty path.
QPainterPath HighlightablePopUpButtonCell::single_arrow_path(const QRectF& b, Direction direction) {
    QPainterPath path;
    const double half = b.width() / 2;
    const double h = b.height();
    if (direction == Direction::down) {
        QPointF p(b.left() + 1, b.top() + 0.5);
        path.moveTo(p);
        p += QPointF(half - 0.5, h - 0.5);
        path.lineTo(p);
        p += QPointF(half - 0.5, -h + 0.5);
        path.lineTo(p);
    } else if (direction == Direction::up) {
        QPointF p(b.left() + 1, b.bottom() + 0.5);
        path.moveTo(p);
        p += QPointF(half - 0.5, -h + 0.5);
        path.lineTo(p);
        p += QPointF(half - 0.5, h - 0.5);
        path.lineTo(p);
    }
    return path;
}

QColor HighlightablePopUpButtonCell::border_color() const {
    return selected_ ? QColor(Qt::white)
                     : NSColor::colorWithHexColorString(QStringLiteral("b2b2b2"));
}

QColor HighlightablePopUpButtonCell::arrow_color() const {
    return selected_ ? QColor(Qt::white)
                     : NSColor::colorWithHexColorString(QStringLiteral("909090"));
}

QColor HighlightablePopUpButtonCell::title_color() const {
    return selected_ ? QColor(Qt::white) : QApplication::palette().color(QPalette::ButtonText);
}

QFont HighlightablePopUpButtonCell::title_font() {
    QFont f = QApplication::font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 11.0 / 13.0);
    return f;
}

void HighlightablePopUpButtonCell::draw_with_frame(QPainter& painter, const QRectF& frame,
                                                   const platform::PopUpButton& control) {
    draw_with_frame(painter, frame, control.title_of_selected_item());
    // A pop-up reached from the keyboard shows that it has the keys (not after a click).
    if (control.hasFocus() && control.window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Drawn last and on the border's own rectangle, so the 2-wide ring covers the 1-wide
        // border.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(control.palette().color(QPalette::Highlight), 2.0));
        painter.drawRoundedRect(inset_rect(frame), 4, 4);
        painter.restore();
    }
}

void HighlightablePopUpButtonCell::draw_with_frame(QPainter& painter, const QRectF& frame,
                                                   const QString& title) {
    const QRectF r = inset_rect(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without this the painter's current brush would fill the border and the open chevrons too.
    painter.setBrush(Qt::NoBrush);

    QPainterPath border;
    border.addRoundedRect(r, 4, 4);
    painter.setPen(QPen(border_color(), 1.0));
    painter.drawPath(border);

    QPainterPath arrows;
    arrows.addPath(single_arrow_path(upper_arrow_box(r), Direction::up));
    arrows.addPath(single_arrow_path(lower_arrow_box(r), Direction::down));
    painter.setPen(QPen(arrow_color(), 1.0));
    painter.drawPath(arrows);

    if (!title.isEmpty()) {
        painter.setFont(title_font());
        painter.setPen(title_color());
        painter.drawText(title_rect(r), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    painter.restore();
}

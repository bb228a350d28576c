#pragma once
// The hand-drawn look of the closed pop-up buttons of the editors: a thin rounded border, the
// shown item's title in the small system font and a pair of chevrons at the right, all white
// while `selected` (the pop-up sits on a selected row's coloured header).
#include "platform/pop_up_button.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class HighlightablePopUpButtonCell : public platform::PopUpButtonCell {
public:
    enum class Direction { up, down, other };

    bool selected() const { return selected_; }
    // Does not redraw by itself; the next draw shows the new look.
    void set_selected(bool selected) { selected_ = selected; }

    void draw_with_frame(QPainter& painter, const QRectF& frame,
                         const platform::PopUpButton& control) override;
    // The same with an explicit title (what the control would show).
    void draw_with_frame(QPainter& painter, const QRectF& frame, const QString& title);

    // Geometry and colours, exposed for checking the drawing.
    static QRectF inset_rect(const QRectF& frame);
    static QRectF upper_arrow_box(const QRectF& r);
    static QRectF lower_arrow_box(const QRectF& r);
    static QRectF title_rect(const QRectF& r);
    static QPainterPath single_arrow_path(const QRectF& box, Direction direction);
    QColor border_color() const;
    QColor arrow_color() const;
    QColor title_color() const;
    static QFont title_font();

private:
    bool selected_ = false;
};

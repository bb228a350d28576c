/*
 * Uses the button's checked state as the open state and draws a filled triangle from it on each
 * paint. The background style affects only the colour.
 */
#include "app/views/disclosure_triangle.h"

#include "platform/focus_frame.h"

#include <QPainter>
#include <QPainterPath>

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // Reached by Tab, not taken by a click; Space opens or closes it.
    setFocusPolicy(Qt::TabFocus);
    platform::show_focus_frame(this);
}

void DisclosureTriangle::set_background_style(BackgroundStyle style) {
    background_style_ = style;
    update();
}

void DisclosureTriangle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // At the 13 by 13 size hint this leaves an 8 by 8 box from 2.5 to 10.5. Checked, the flat edge
    // lies at y = 4.1 and the tip at (6.5, 9.7); unchecked, the edge is at x = 4.1 and the tip at
    // (9.7, 6.5).
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    QPainterPath path;
    if (isChecked()) {
        path.moveTo(box.left(), box.top() + box.height() * 0.2);
        path.lineTo(box.right(), box.top() + box.height() * 0.2);
        path.lineTo(box.center().x(), box.bottom() - box.height() * 0.1);
    } else {
        path.moveTo(box.left() + box.width() * 0.2, box.top());
        path.lineTo(box.right() - box.width() * 0.1, box.center().y());
        path.lineTo(box.left() + box.width() * 0.2, box.bottom());
    }
    path.closeSubpath();
    QColor colour = background_style_ == BackgroundStyle::dark
                        ? QColor(Qt::white)
                        : palette().color(QPalette::ButtonText);
    // Fainter while pressed, as feedback before the state changes on release.
    if (isDown())
        colour.setAlphaF(0.6);
    else
        colour.setAlphaF(0.8);
    painter.fillPath(path, colour);
}

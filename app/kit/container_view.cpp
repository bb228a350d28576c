/*
 * Paints one stored colour over just the area each paint event asks for; set_background_color
 * stores the colour and schedules the repaint that shows it, painting nothing itself.
 */
#include "app/kit/container_view.h"

#include <QPaintEvent>
#include <QPainter>

ContainerView::ContainerView(QWidget* parent) : QWidget(parent) {}

void ContainerView::set_background_color(const QColor& color) {
    background_color_ = color;
    update();
}

void ContainerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    fill(painter, event->rect());
}

void ContainerView::fill(QPainter& painter, const QRect& rect) {
    // Source-over: a translucent colour blends with what lies beneath.
    painter.fillRect(rect, background_color());
}

#pragma once
// A plain view that fills what it is asked to redraw with one colour (clear at first), used as a
// pane's backdrop or, left clear, as a grouping view.
#include <QColor>
#include <QWidget>

class ContainerView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor background_color READ background_color WRITE set_background_color)
public:
    explicit ContainerView(QWidget* parent = nullptr);

    QColor background_color() const { return background_color_; }
    // Stores the colour and asks for a redraw of the whole view, also for the same colour.
    void set_background_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(QPainter& painter, const QRect& rect);
    QColor background_color_ = Qt::transparent;
};

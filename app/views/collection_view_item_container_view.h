#pragma once
// The root view of a chain item: fills what it redraws, across the whole width of the chain list,
// with the control background colour, and draws near its bottom edge a separator line with a small
// notch in its middle that dips towards the edge. Mouse presses on it go on to the chain list.
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class CollectionViewItemContainerView : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewItemContainerView(QWidget* parent = nullptr);

    // The separator for a drawing `width` wide, in the view's own coordinates (y up from the
    // bottom edge).
    static QPainterPath bottom_border_path(double width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

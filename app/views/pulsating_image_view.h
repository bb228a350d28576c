#pragma once
// The picture in the middle of the drop zone. While a file drag hovers over the empty files
// pane it beats: the image shrinks to 90 % of its size about its centre and grows back, once a
// second, until stopped.
#include <QIcon>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QAbstractAnimation;

class PulsatingImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE set_scale)
public:
    explicit PulsatingImageView(QWidget* parent = nullptr);

    void set_image(const QIcon& image);
    QIcon image() const { return image_; }

    // Starts (or restarts) the beat; there is never more than one.
    void start_animating();
    // Ends every animation of the view; the image is drawn at full size again.
    void stop_animating();
    bool animating() const;
    // The number of animations running (tests).
    int animation_count() const;

    // Moves the point about which the image is scaled (in unit coordinates of the view), keeping
    // the view where it is.
    void create_anchor_point(const QPointF& point);
    QPointF anchor_point() const { return anchor_; }
    QPointF position() const { return position_; }
    // Where a layer's position goes when its anchor moves and the layer stays in place.
    static QPointF position_after_anchor_move(const QSizeF& bounds, const QPointF& old_anchor,
                                              const QPointF& new_anchor, const QPointF& position);

    double scale() const { return scale_; }
    void set_scale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon image_;
    double scale_ = 1.0;
    QPointF anchor_{0, 0};
    QPointF position_{0, 0};
    QPointer<QAbstractAnimation> beat_;
};

/*
 * Draws an icon that can shrink and grow in an endless loop. Starting the beat moves the anchor to
 * the centre and runs two property animations in a row; they write the scale property, whose
 * setter repaints, and the painting applies the scale about the anchor. Stopping removes the
 * animations and puts the scale back to 1.
 */
#include "app/views/pulsating_image_view.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

// The beat's timing: half a second shrinking with the standard ease-out curve, half a second
// growing back along the same curve played backwards.
QEasingCurve ease_out() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
}
QEasingCurve ease_out_reversed() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    // The curve above turned by half a circle: each control point is 1 minus the opposite one, so
    // 0.58 becomes 0.42.
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return c;
}

} // namespace

PulsatingImageView::PulsatingImageView(QWidget* parent) : QWidget(parent) {
    // Drags over the picture go to a parent widget that accepts them.
    setAcceptDrops(false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void PulsatingImageView::set_image(const QIcon& image) {
    image_ = image;
    update();
}

QPointF PulsatingImageView::position_after_anchor_move(const QSizeF& bounds,
                                                       const QPointF& old_anchor,
                                                       const QPointF& new_anchor,
                                                       const QPointF& position) {
    const QPointF new_offset(bounds.width() * new_anchor.x(), bounds.height() * new_anchor.y());
    const QPointF old_offset(bounds.width() * old_anchor.x(), bounds.height() * old_anchor.y());
    // In a view of 200 by 100, moving the anchor from (0, 0) to (0.5, 0.5) takes position (0, 0)
    // to (100, 50).
    return position - old_offset + new_offset;
}

void PulsatingImageView::create_anchor_point(const QPointF& point) {
    // Needs the old anchor, so it comes before the assignment. Repeating a call with the same
    // point changes nothing.
    position_ = position_after_anchor_move(size(), anchor_, point, position_);
    anchor_ = point;
}

void PulsatingImageView::start_animating() {
    create_anchor_point(QPointF(0.5, 0.5));
    if (beat_)
        beat_->stop(); // the new beat takes the old one's place
    auto* group = new QSequentialAnimationGroup(this);
    // The name has to match the declared property, or the animation has nothing to write to.
    auto* shrink = new QPropertyAnimation(this, "scale", group);
    shrink->setStartValue(1.0);
    shrink->setEndValue(0.9);
    shrink->setDuration(500);
    shrink->setEasingCurve(ease_out());
    auto* grow = new QPropertyAnimation(this, "scale", group);
    grow->setStartValue(0.9);
    grow->setEndValue(1.0);
    grow->setDuration(500);
    grow->setEasingCurve(ease_out_reversed());
    group->addAnimation(shrink);
    group->addAnimation(grow);
    group->setLoopCount(-1);
    if (beat_)
        beat_->deleteLater();
    beat_ = group;
    group->start();
}

void PulsatingImageView::stop_animating() {
    // Direct children are the groups; the shrink and grow animations belong to a group and go with
    // it.
    for (QAbstractAnimation* a : findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly)) {
        a->stop();
        a->deleteLater();
    }
    beat_ = nullptr;
    // A beat stopped halfway leaves the scale between 0.9 and 1.
    set_scale(1.0);
}

bool PulsatingImageView::animating() const {
    return beat_ && beat_->state() == QAbstractAnimation::Running;
}

int PulsatingImageView::animation_count() const {
    int n = 0;
    // The animations inside a group are not counted, so one beat counts as 1.
    for (QAbstractAnimation* a : findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
        if (a->state() == QAbstractAnimation::Running)
            ++n;
    return n;
}

void PulsatingImageView::set_scale(double scale) {
    scale_ = scale;
    update();
}

void PulsatingImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about the anchor, the centre once the beat has started.
    const QPointF centre(width() * anchor_.x(), height() * (1.0 - anchor_.y()));
    p.translate(centre);
    p.scale(scale_, scale_);
    p.translate(-centre);
    image_.paint(&p, rect());
}

/*
 * Turns clicks, held buttons and arrow keys into bounded changes of one number. Each of them ends
 * in step(), which works out the next value, passes it through set_value() and then emits
 * value_edited. set_value() is the one place that writes value_, so clamping, repainting and
 * value_changed happen there. A press sets pressed_ and starts repeat_timer_; release and loss of
 * focus undo both, and paintEvent() tints the half that pressed_ names.
 */
#include "platform/stepper.h"

#include "platform/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {
// The first repeat waits a little longer, so a click stays one step.
constexpr int kFirstRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;
} // namespace

Stepper::Stepper(QWidget* parent) : QWidget(parent), repeat_timer_(new QTimer(this)) {
    install_accessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(repeat_timer_, &QTimer::timeout, this, &Stepper::repeat);
}

void Stepper::set_value(qint64 value) {
    // std::clamp needs its lower bound not above its upper one. With min 10 and max 5 the upper
    // bound becomes 10, so the value is 10.
    value = std::clamp(value, min_, std::max(min_, max_));
    if (value == value_)
        return;
    value_ = value;
    update();
    Q_EMIT value_changed();
}

// The current value is clamped again: with value 0, a new minimum of 5 moves it to 5 and emits
// value_changed.
void Stepper::set_min_value(qint64 min) {
    min_ = min;
    set_value(value_);
}

void Stepper::set_max_value(qint64 max) {
    max_ = max;
    set_value(value_);
}

// At least 1, so that a step up cannot stand still or go down.
void Stepper::set_increment(qint64 increment) {
    increment_ = std::max<qint64>(1, increment);
}

void Stepper::set_value_wraps(bool wraps) {
    wraps_ = wraps;
}

void Stepper::step(bool up) {
    const qint64 top = std::max(min_, max_);
    qint64 next = 0;
    // A step past a bound (or past what 64 bits hold) stops there or wraps to the other one.
    const bool overflow = up ? __builtin_add_overflow(value_, increment_, &next)
                             : __builtin_sub_overflow(value_, increment_, &next);
    // Overflow is tested first because next then holds a wrapped number. In 0 to 100 by 10, a step
    // up from 95 gives 105, which becomes 100, or 0 when wrapping; the excess is dropped. From 90
    // it lands on 100, which is not past the bound.
    if (up && (overflow || next > top))
        next = wraps_ ? min_ : top;
    else if (!up && (overflow || next < min_))
        next = wraps_ ? top : min_;
    set_value(next);
    // Sent after value_changed, with the clamped value, and also when a bound left the value as it
    // was.
    Q_EMIT value_edited(value_);
}

void Stepper::edit_value(qint64 value) {
    set_value(value);
    Q_EMIT value_edited(value_);
}

// The first timeout shortens the interval, so a held button steps at about 0, 400, 460 and 520 ms.
// The next press starts the timer with the long delay again.
void Stepper::repeat() {
    repeat_timer_->setInterval(kRepeatIntervalMs);
    if (pressed_ != Part::none)
        step(pressed_ == Part::up);
}

QSize Stepper::sizeHint() const {
    // As tall as a text field of the same font, narrow like the arrows it shows.
    const int h = std::max(18, fontMetrics().height() + 8);
    return QSize(13, h);
}

void Stepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // Inset by half a pixel so that a pen one pixel wide covers whole pixels instead of blurring
    // over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double mid = r.center().y();
    QColor border = pal.color(QPalette::WindowText);
    border.setAlphaF(0.35);
    QPainterPath outline;
    outline.addRoundedRect(r, 3, 3);
    p.fillPath(outline, pal.color(QPalette::Button));
    if (pressed_ != Part::none) {
        QColor down = pal.color(QPalette::Highlight);
        down.setAlphaF(0.45);
        const QRectF half = pressed_ == Part::up
                                ? QRectF(r.left(), r.top(), r.width(), mid - r.top())
                                : QRectF(r.left(), mid, r.width(), r.bottom() - mid);
        // The clip keeps the tint inside the rounded corners; restore() lifts it before the
        // outline is drawn, whose outer half it would cut off.
        p.save();
        p.setClipPath(outline);
        p.fillRect(half, down);
        p.restore();
    }
    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : border, hasFocus() ? 1.5 : 1));
    p.drawPath(outline);
    p.setPen(QPen(border, 1));
    p.drawLine(QPointF(r.left() + 2, mid), QPointF(r.right() - 2, mid));

    // One chevron in each half, pointing away from the middle.
    const double w = std::min(r.width() - 5, 7.0);
    // At the hinted width of 13, r is 12 wide and w is 7. A height of 25 gives h = min(3.5, 5) =
    // 3.5; a height of 18 gives min(3.5, 3.25) = 3.25.
    const double h = std::min(w / 2, (mid - r.top()) / 2 - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText)
                           : pal.color(QPalette::Disabled, QPalette::ButtonText));
    const double cx = r.center().x();
    const double up_y = (r.top() + mid) / 2;
    const double down_y = (mid + r.bottom()) / 2;
    QPainterPath up;
    up.moveTo(cx - w / 2, up_y + h / 2);
    up.lineTo(cx, up_y - h / 2);
    up.lineTo(cx + w / 2, up_y + h / 2);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(cx - w / 2, down_y - h / 2);
    down.lineTo(cx, down_y + h / 2);
    down.lineTo(cx + w / 2, down_y - h / 2);
    down.closeSubpath();
    p.drawPath(up);
    p.drawPath(down);
}

void Stepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The same middle as in paintEvent(), so the half that is hit is the half that is tinted.
    pressed_ = event->position().y() < height() / 2.0 ? Part::up : Part::down;
    step(pressed_ == Part::up);
    repeat_timer_->start(kFirstRepeatDelayMs);
    // Needed for the tint: set_value() repaints only when the value changes, which it may not do
    // at a bound.
    update();
    event->accept();
}

void Stepper::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a held left button repeating.
    if (event->button() == Qt::LeftButton) {
        pressed_ = Part::none;
        repeat_timer_->stop();
        update();
    }
    event->accept();
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Stepper::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

// Ends a hold when focus goes elsewhere, so the value does not keep stepping.
void Stepper::focusOutEvent(QFocusEvent* event) {
    pressed_ = Part::none;
    repeat_timer_->stop();
    update();
    QWidget::focusOutEvent(event);
}

} // namespace platform

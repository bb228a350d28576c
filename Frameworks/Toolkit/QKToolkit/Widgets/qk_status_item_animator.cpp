/*
 * Starting saves the item's current icon, shows the first frame at once and lets a timer step
 * through the rest; stopping puts the saved icon back. The timer exists only while an animation
 * runs, so its presence is the running state.
 */
#include "qk_status_item_animator.h"

#include <QTimer>

#include <cmath>

QKStatusItemAnimator::QKStatusItemAnimator(QSystemTrayIcon* statusItem)
    : status_item_(statusItem) {}

QKStatusItemAnimator::~QKStatusItemAnimator() {
    stopAnimation();
}

bool QKStatusItemAnimator::isAnimating() const {
    return timer_ != nullptr;
}

void QKStatusItemAnimator::startAnimation() {
    // Restoring the icon first keeps original_ from being saved as a frame of the previous run.
    stopAnimation();
    if (frames_.isEmpty() || !status_item_)
        return;
    running_frames_ = frames_;
    next_frame_ = 0;
    original_ = status_item_->icon();
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(int(std::lround(double(interval_) * 1000.0)));
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { showNextFrame(); });
    showNextFrame();
    timer_->start();
}

void QKStatusItemAnimator::stopAnimation() {
    if (!timer_)
        return;
    timer_.reset();
    running_frames_.clear();
    if (status_item_)
        status_item_->setIcon(original_);
}

void QKStatusItemAnimator::showNextFrame() {
    if (!status_item_ || running_frames_.isEmpty())
        return;
    status_item_->setIcon(running_frames_.at(next_frame_));
    next_frame_ = (next_frame_ + 1) % running_frames_.size();
}

#include "qk_status_item_animator.h"

#include "platform/main_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct QKStatusItemAnimator::Run {
    std::atomic<bool> animating{true};
    std::mutex mutex;
    std::condition_variable wake;
};

QKStatusItemAnimator::QKStatusItemAnimator(QSystemTrayIcon* statusItem)
    : status_item_(statusItem) {}

QKStatusItemAnimator::~QKStatusItemAnimator() {
    stopAnimation();
}

bool QKStatusItemAnimator::isAnimating() const {
    return run_ && run_->animating.load();
}

void QKStatusItemAnimator::startAnimation() {
    stopAnimation();
    if (frames_.isEmpty() || !status_item_)
        return;
    auto run = std::make_shared<Run>();
    run_ = run;
    const QList<QIcon> frames = frames_;
    const auto interval = std::chrono::duration<float>(interval_);
    QPointer<QSystemTrayIcon> item = status_item_;
    const QIcon original = item->icon();
    std::thread([run, frames, interval, item, original] {
        qsizetype index = 0;
        while (run->animating.load()) {
            const QIcon frame = frames.at(index);
            platform::run_on_main_thread(
                [item, frame] {
                    if (item)
                        item->setIcon(frame);
                },
                false);
            index = (index + 1) % frames.size();
            std::unique_lock lock(run->mutex);
            run->wake.wait_for(lock, interval, [&] { return !run->animating.load(); });
        }
        platform::run_on_main_thread(
            [item, original] {
                if (item)
                    item->setIcon(original);
            },
            false);
    }).detach();
}

void QKStatusItemAnimator::stopAnimation() {
    if (!run_)
        return;
    {
        std::lock_guard lock(run_->mutex);
        run_->animating.store(false);
    }
    run_->wake.notify_all();
    run_.reset();
}

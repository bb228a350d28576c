#pragma once
// Cycles the icon of a status (tray) item through frames until stopped, then gives it back its
// own icon. The frames change on a thread of their own; the icon is always set on the main thread.
#include "qk_widgets_global.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSystemTrayIcon>

#include <atomic>
#include <memory>

class QKTOOLKITWIDGETS_EXPORT QKStatusItemAnimator {
public:
    explicit QKStatusItemAnimator(QSystemTrayIcon* statusItem);
    ~QKStatusItemAnimator();
    QKStatusItemAnimator(const QKStatusItemAnimator&) = delete;
    QKStatusItemAnimator& operator=(const QKStatusItemAnimator&) = delete;

    QSystemTrayIcon* statusItem() const { return status_item_; }
    QList<QIcon> animationFrames() const { return frames_; }
    void setAnimationFrames(const QList<QIcon>& frames) { frames_ = frames; }
    float animationFrameInterval() const { return interval_; }
    void setAnimationFrameInterval(float seconds) { interval_ = seconds; }
    bool isAnimating() const;

    // Without frames nothing starts; a running animation is stopped first.
    void startAnimation();
    void stopAnimation();

private:
    struct Run;
    QPointer<QSystemTrayIcon> status_item_;
    QList<QIcon> frames_;
    float interval_ = 0.9f;
    std::shared_ptr<Run> run_;
};

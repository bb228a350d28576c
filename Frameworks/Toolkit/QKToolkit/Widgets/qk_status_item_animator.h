#pragma once
// Cycles the icon of a status (tray) item through frames until stopped, then gives it back its
// own icon. The frames change on a timer of the main thread, where the icon is set.
#include "qk_widgets_global.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QTimer;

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
    void showNextFrame();

    QPointer<QSystemTrayIcon> status_item_;
    QList<QIcon> frames_;
    float interval_ = 0.9f;
    // While animating: the frames shown, the next one's index and the icon to give back.
    std::unique_ptr<QTimer> timer_;
    QList<QIcon> running_frames_;
    qsizetype next_frame_ = 0;
    QIcon original_;
};

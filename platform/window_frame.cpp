/*
 * Brings a window's outer frame inside the usable area of a connected screen.
 * `fit_window_to_screen` measures the frame, lets `screen_for_frame` choose the screen, lowers the
 * content's minimum size, and then applies what `fit_frame_into` returns. The minimum has to be
 * lowered first, because a widget cannot be resized below it.
 */
#include "platform/window_frame.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace platform {

// A 1000x700 frame at (1500, -20) on a 1920x1080 area at the origin keeps its size. Its right edge
// moves to 1919, which puts the left at 920, and its top moves to 0. An empty area leaves the
// frame as it was.
QRect fit_frame_into(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), QSize(std::min(frame.width(), available.width()),
                                        std::min(frame.height(), available.height())));
    // Right and bottom edges first, so that the left edge and the title bar win when both cannot.
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

QScreen* screen_for_frame(const QRect& frame) {
    QScreen* best = nullptr;
    qint64 best_area = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        // Widened to 64 bits before multiplying. A screen that does not touch the frame gives 0
        // and is never chosen here; on a tie the earlier screen stays.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > best_area) {
            best_area = area;
            best = screen;
        }
    }
    if (best)
        return best;
    // Reached when no screen overlaps the frame. Squared distances order the same way as real
    // ones, so no root is needed.
    qint64 best_distance = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPoint d = screen->geometry().center() - frame.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < best_distance) {
            best_distance = distance;
            best = screen;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void fit_window_to_screen(QWidget* window, QWidget* content, const QSize& content_minimum) {
    // Without a native window the decorations are unknown and count as zero.
    const QMargins margins =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // A top-level widget's position is that of its frame.
    const QRect frame(window->pos(), window->size().grownBy(margins));
    QScreen* screen = screen_for_frame(frame);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // What the window holds around the content (menu bar, toolbar) and its decorations.
    const QSize around = window->size() - content->size() +
                         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // With 60 for bars and 30 for decorations, a 1080 high area leaves the content a minimum of at
    // most 990. The outer max keeps the result from going negative on a tiny screen.
    content->setMinimumSize(
        std::max(0, std::min(content_minimum.width(), available.width() - around.width())),
        std::max(0, std::min(content_minimum.height(), available.height() - around.height())));
    // The window's own minimum follows at once, before it is resized.
    if (window->layout())
        window->layout()->activate();
    const QRect fitted = fit_frame_into(frame, available);
    // `resize()` takes the size without decorations, so the margins come off again, while `move()`
    // takes the frame's corner as it is.
    if (fitted.size() != frame.size())
        window->resize(fitted.size().shrunkBy(margins));
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

} // namespace platform

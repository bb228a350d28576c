#pragma once
// Keeping a window on a screen that is there: a frame (decorations included) remembered from an
// earlier run, another screen or another scale factor is brought inside the available area of a
// present screen, its title bar never above the top edge and never larger than the screen.
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace platform {

// `frame` moved, and shrunk where it is larger, to lie inside `available`.
QRect fit_frame_into(const QRect& frame, const QRect& available);

// The present screen showing most of `frame`, else the one nearest to its centre, else the
// primary screen.
QScreen* screen_for_frame(const QRect& frame);

// Fits the top-level `window` (its frame, decorations included, as far as they are known) to the
// available area of the screen it is on; `content` is the widget whose minimum size, lowered
// where the screen is smaller, keeps the window inside (`content_minimum` is its wanted minimum).
void fit_window_to_screen(QWidget* window, QWidget* content, const QSize& content_minimum);

} // namespace platform

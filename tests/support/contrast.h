#pragma once
// How far apart two colours look: 1 for equal ones, 21 for black on white (relative luminance,
// the measure readability guidelines use). Look tests hold text and pictures to it.
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace look {

inline double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

inline double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest ink in `area` (logical coordinates of `shot`) against `ground`: the contrast of
// the text drawn there, its smoothed edges aside.
inline double strongest_contrast(const QImage& shot, const QRect& area, const QColor& ground) {
    const qreal scale = shot.devicePixelRatio();
    const QRect pixels(int(area.x() * scale), int(area.y() * scale), int(area.width() * scale),
                       int(area.height() * scale));
    double strongest = 1;
    for (int y = std::max(0, pixels.top()); y <= std::min(shot.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(shot.width() - 1, pixels.right());
             ++x)
            strongest = std::max(strongest, contrast(shot.pixelColor(x, y), ground));
    return strongest;
}

} // namespace look

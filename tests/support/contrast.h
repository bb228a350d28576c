#pragma once
// How far apart two colours look: 1 for equal ones, 21 for black on white (relative luminance,
// the measure readability guidelines use). Look tests hold text and pictures to it.
#include <QColor>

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

} // namespace look

#include "platform/readable_colors.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Colours are aimed a little past the contrast asked for, so that drawing them in 8-bit steps
// leaves them on the side that reads.
constexpr double kMargin = 0.15;

QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// The least step from `from` towards `to` at which `reads` holds (to itself when none does
// before); `reads` is taken to hold from some step on.
template <class Reads> QColor least_step(const QColor& from, const QColor& to, Reads reads) {
    if (reads(from))
        return from;
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        (reads(mixed(from, to, mid)) ? high : low) = mid;
    }
    return mixed(from, to, high);
}

} // namespace

double relative_luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor& top, const QColor& ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

QColor readable_on(const QColor& text, const QColor& ground, double minimum) {
    const QColor shown = composited(text, ground);
    if (contrast(shown, ground) >= minimum)
        return shown;
    minimum += kMargin;
    // Away from the ground: towards black on a light ground, white on a dark one. Along the way
    // the contrast only grows, so the least step that reads is the one to take.
    const QColor extreme = contrast(Qt::black, ground) >= contrast(Qt::white, ground)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    // A text on the wrong side of the ground (darker on a dark one) starts from the ground.
    const bool wrong_side =
        (relative_luminance(shown) > relative_luminance(ground)) != (extreme == QColor(Qt::white));
    const QColor from = wrong_side && contrast(shown, ground) < minimum ? ground : shown;
    return least_step(from, extreme,
                      [&](const QColor& c) { return contrast(c, ground) >= minimum; });
}

QColor readable_ground_for(const QColor& ground, const QColor& text, double minimum) {
    const QColor opaque = composited(ground, Qt::white);
    const QColor shown = composited(text, opaque);
    if (contrast(shown, opaque) >= minimum)
        return opaque;
    minimum += kMargin;
    // Away from the text: darker under a light text, lighter under a dark one.
    const QColor extreme = relative_luminance(shown) > relative_luminance(opaque)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    return least_step(opaque, extreme,
                      [&](const QColor& c) { return contrast(shown, c) >= minimum; });
}

} // namespace platform

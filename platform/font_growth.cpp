#include "platform/font_growth.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace platform {

namespace {
constexpr int kDesignedPixelSize = 13;
} // namespace

double font_growth(const QFont& font) {
    QFont designed = font;
    designed.setPixelSize(kDesignedPixelSize);
    const double reference = QFontMetricsF(designed).height();
    if (reference <= 0)
        return 1.0;
    return std::max(1.0, QFontMetricsF(font).height() / reference);
}

double font_growth() {
    return font_growth(QGuiApplication::font());
}

} // namespace platform

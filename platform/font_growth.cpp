/*
 * Compares a font's line height with that of the same font at the designed pixel size, and reruns
 * a callback on font changes through an event filter owned by the view.
 */
#include "platform/font_growth.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QObject>

#include <algorithm>

namespace platform {

namespace {
constexpr int kDesignedPixelSize = 13;

class FontFollower : public QObject {
public:
    FontFollower(QObject* view, std::function<void()> apply)
        : QObject(view), apply_(std::move(apply)) {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
            apply_();
        return false;
    }

private:
    std::function<void()> apply_;
};
} // namespace

double font_growth(const QFont& font) {
    QFont designed = font;
    designed.setPixelSize(kDesignedPixelSize);
    const double reference = QFontMetricsF(designed).height();
    if (reference <= 0)
        return 1.0;
    // Smaller fonts are held at 1: heights of 24 over 16 give 1.5, but 12 over 16 gives 1.
    return std::max(1.0, QFontMetricsF(font).height() / reference);
}

double font_growth() {
    return font_growth(QGuiApplication::font());
}

void follow_font_growth(QObject* view, std::function<void()> apply) {
    if (!view || !apply)
        return;
    // Called first, since the move below empties apply.
    apply();
    new FontFollower(view, std::move(apply));
}

} // namespace platform

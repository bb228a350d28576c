#include "app/layouts/theme.h"

#include "AppKit/ns_color_draw_utilities.h"
#include "platform/named_colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>

#include <algorithm>
#include <cmath>

#include <mutex>

static void load_named_colors() {
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(colors);
        platform::register_named_colors_from_file(QStringLiteral(":/colors/named_colors.json"));
    });
}

namespace {
QColor named(const char* name) {
    load_named_colors();
    return platform::named_color(QString::fromLatin1(name));
}

// `top` as it shows over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a heading needs against its ground to be read at a glance.
constexpr double kReadableContrast = 3.5;
} // namespace

QColor Theme::control_background_color() {
    return named("controlBackgroundColor");
}
QColor Theme::sheet_background_color() {
    return named("sheetBackgroundColor");
}
QColor Theme::control_selected_background_color() {
    return NSColor::colorWithHexColorString(QStringLiteral("345EF2"));
}
QColor Theme::disabled_color() {
    return QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.5f);
}
QColor Theme::info_panel_label_color() {
    return NSColor::colorWithHexColorString(QStringLiteral("9f9f9f"));
}
QColor Theme::main_text_color() {
    return named("mainTextColor");
}
QColor Theme::unemphasized_text_color() {
    return named("unemphasizedTextColor");
}
QColor Theme::heading_text_color() {
    const QPalette palette = QGuiApplication::palette();
    const QColor ground = palette.color(QPalette::Active, QPalette::Base);
    const QColor secondary =
        over(palette.color(QPalette::Active, QPalette::PlaceholderText), ground);
    if (contrast(secondary, ground) >= kReadableContrast)
        return secondary;
    // A palette without a secondary colour of its own for this ground (one built in code, or a
    // desktop that left it at the light default): the text colour, a third of the way to the
    // ground.
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    QColor toned = over(QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.66f), ground);
    return contrast(toned, ground) >= kReadableContrast ? toned : text;
}

int Theme::file_icon_size() {
    return 400;
}
QColor Theme::border_color() {
    return named("borderColor");
}

QColor Theme::inactive_selection_color() {
    return named("inactiveSelectionColor");
}

void Theme::follow(QObject* context, std::function<void()> apply) {
    platform::follow_appearance(context, std::move(apply));
}

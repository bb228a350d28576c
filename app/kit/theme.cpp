#include "app/kit/theme.h"

#include "AppKit/ns_color_draw_utilities.h"
#include "platform/named_colors.h"
#include "platform/readable_colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>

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

// What a heading needs against its ground to be read as well as any other text.
constexpr double kHeadingContrast = platform::kReadableContrast;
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
        platform::composited(palette.color(QPalette::Active, QPalette::PlaceholderText), ground);
    if (platform::contrast(secondary, ground) >= kHeadingContrast)
        return secondary;
    // A palette without a secondary colour of its own for this ground (one built in code, or a
    // desktop that left it at the light default): the text colour, a third of the way to the
    // ground, or as far as it still reads.
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor toned = platform::composited(
        QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.66f), ground);
    return platform::readable_on(toned, ground, kHeadingContrast);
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

QColor Theme::selection_color() {
    const QPalette palette = QGuiApplication::palette();
    return platform::readable_ground_for(
        palette.color(QPalette::Active, QPalette::Highlight),
        palette.color(QPalette::Active, QPalette::HighlightedText));
}

QColor Theme::readable_text_color(const QColor& text, const QColor& ground) {
    return platform::readable_on(text, ground);
}

void Theme::follow(QObject* context, std::function<void()> apply) {
    platform::follow_appearance(context, std::move(apply));
}

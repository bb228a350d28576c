#include "app/layouts/theme.h"

#include "AppKit/ns_color_draw_utilities.h"
#include "platform/named_colors.h"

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

#pragma once
// Named colours with a light and a dark value; the one shown follows the application palette
// (a dark window background means the dark appearance). Colours are looked up anew at every call.
#include <QColor>
#include <QString>

namespace platform {

void register_named_color(const QString& name, const QColor& light, const QColor& dark);
// Reads {"name": {"light": "#rrggbb", "dark": "#rrggbbaa"}, …}; false when the file is unreadable.
bool register_named_colors_from_file(const QString& path);
// The colour for the current appearance; an invalid colour for an unknown name.
QColor named_color(const QString& name);
bool has_named_color(const QString& name);

bool is_dark_appearance();

} // namespace platform

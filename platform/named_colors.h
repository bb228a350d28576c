#pragma once
// Named colours with a light and a dark value; the one shown follows the application palette
// (a dark window background means the dark appearance). Colours are looked up anew at every call.
#include <QColor>
#include <QString>

#include <functional>

class QObject;

namespace platform {

void register_named_color(const QString& name, const QColor& light, const QColor& dark);
// Reads {"name": {"light": "#rrggbb", "dark": "#rrggbbaa"}, …}; false when the file is unreadable.
bool register_named_colors_from_file(const QString& path);
// The colour for the current appearance; an invalid colour for an unknown name.
QColor named_color(const QString& name);
bool has_named_color(const QString& name);

bool is_dark_appearance();

// Runs `apply` now and again whenever the appearance may have changed while the program runs (the
// desktop's colour scheme reaches it as a new application palette, a style or a theme change), for
// as long as `context` lives. Colours given to widgets once (a palette, a background) stay in step
// this way.
void follow_appearance(QObject* context, std::function<void()> apply);

} // namespace platform

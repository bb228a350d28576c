#pragma once
// How much larger than the size the forms were drawn for the desktop's font is. Fixed row
// pitches and form heights were chosen for a 13-pixel system font; with a larger desktop font
// the controls' own sizes grow with it, so the rows and forms that hold them grow by this
// factor too, and nothing is clipped.
#include <QFont>

#include <functional>

class QObject;

namespace platform {

// The line height of `font` over that of the same family at 13 pixels, never below 1.
double font_growth(const QFont& font);
// The same for the application's font.
double font_growth();

// Calls `apply` now and again whenever the application's font or `view`'s own font changes,
// for as long as `view` lives, so sizes drawn for the designed font can be grown anew.
void follow_font_growth(QObject* view, std::function<void()> apply);

} // namespace platform

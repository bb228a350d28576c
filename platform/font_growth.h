#pragma once
// How much larger than the size the forms were drawn for the desktop's font is. Fixed row
// pitches and form heights were chosen for a 13-pixel system font; with a larger desktop font
// the controls' own sizes grow with it, so the rows and forms that hold them grow by this
// factor too, and nothing is clipped.
#include <QFont>

namespace platform {

// The line height of `font` over that of the same family at 13 pixels, never below 1.
double font_growth(const QFont& font);
// The same for the application's font.
double font_growth();

} // namespace platform

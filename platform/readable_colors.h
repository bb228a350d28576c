#pragma once
// Colours that read: the contrast of two colours as readability guidelines measure it (1 for
// equal ones, 21 for black on white), and the least change to a text colour, or to the ground
// under a text, that makes the text read at a given contrast. The program's own drawing keeps the
// colours it was designed with wherever they read, and moves them only as far as needed where
// they do not (a dimmed name on a dark ground, white on a light accent).
#include <QColor>

namespace platform {

// The contrast for readable text, and for text that is only there to be noticed less.
inline constexpr double kReadableContrast = 4.5;

double relative_luminance(const QColor& colour);
double contrast(const QColor& a, const QColor& b);

// `top` as it shows over the opaque `ground`.
QColor composited(const QColor& top, const QColor& ground);

// `text` as it shows over `ground`, moved towards black or white (whichever reads better there)
// until it has `minimum` contrast; unchanged where it already has.
QColor readable_on(const QColor& text, const QColor& ground, double minimum = kReadableContrast);

// `ground` darkened or lightened, keeping its hue, until `text` has `minimum` contrast on it
// (as far as black or white where no ground would give that); unchanged where it already has.
QColor readable_ground_for(const QColor& ground, const QColor& text,
                           double minimum = kReadableContrast);

} // namespace platform

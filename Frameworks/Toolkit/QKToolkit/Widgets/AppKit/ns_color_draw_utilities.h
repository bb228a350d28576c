#pragma once
// Colours made from fixed hexadecimal texts and from byte components.
#include "qk_widgets_global.h"

#include <QColor>
#include <QString>

namespace NSColor {

// "345EF2" (an optional leading "0x" is read too; reading stops at the first character that is
// no hex digit) → an opaque colour of the low 24 bits. Text that does not begin with a hex digit,
// such as "#345EF2", gives black.
QKTOOLKITWIDGETS_EXPORT QColor colorWithHexColorString(const QString& text);

// An sRGB colour whose components are each byte / 255.
QKTOOLKITWIDGETS_EXPORT QColor sRGBColorWithRed(quint8 red, quint8 green, quint8 blue,
                                                quint8 alpha);

} // namespace NSColor

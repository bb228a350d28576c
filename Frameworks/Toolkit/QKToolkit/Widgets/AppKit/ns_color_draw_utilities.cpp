/*
 * Turns hexadecimal text or four separate bytes into a QColor. Text first goes through scan_hex,
 * which yields a 32-bit number, and colorWithHexColorString then cuts three bytes out of it. Bytes
 * handed in directly need no scanning, and both ways end in fractions of 255.
 */
#include "AppKit/ns_color_draw_utilities.h"

#include <limits>

namespace {

// Reads an unsigned hexadecimal number the way a text scanner does: leading white space is
// skipped, "0x" is optional, an overflowing number saturates.
quint32 scan_hex(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    // The prefix is skipped when a hex digit follows it; in "0xZZ" the scan reads the 0, stops at
    // the x and gives 0.
    if (i + 2 < text.size() && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
        digit(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = digit(text.at(i));
        if (d < 0)
            break;
        value = value * 16 + quint64(d);
        // The flag stays set, so later wrapping of the 64-bit value in a very long text cannot
        // hide the overflow.
        if (value > std::numeric_limits<quint32>::max())
            overflow = true;
    }
    return overflow ? std::numeric_limits<quint32>::max() : quint32(value);
}

} // namespace

namespace NSColor {

QColor colorWithHexColorString(const QString& text) {
    // "345EF2" gives 52, 94 and 242; in "FF345EF2" the top byte is ignored.
    const quint32 value = scan_hex(text);
    const double red = double((value >> 16) & 0xff) / 255.0;
    const double green = double((value >> 8) & 0xff) / 255.0;
    const double blue = double(value & 0xff) / 255.0;
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

QColor sRGBColorWithRed(quint8 red, quint8 green, quint8 blue, quint8 alpha) {
    return QColor::fromRgbF(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f,
                            float(alpha) / 255.0f);
}

} // namespace NSColor

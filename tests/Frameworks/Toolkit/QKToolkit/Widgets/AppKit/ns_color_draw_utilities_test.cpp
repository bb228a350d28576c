/*
 * Checks how colours are made from hex text and from byte components. The table pairs each string
 * with the red, green and blue it must give, and one loop also requires full opacity and the RGB
 * model for each of them. The later tests look at the fractions behind the bytes.
 */
#include "AppKit/ns_color_draw_utilities.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char* text;
    int red, green, blue;
};

TEST(HexColour, ReadsLikeAHexScanner) {
    // The text is read as one number whose lowest 24 bits are the colour, so short input fills
    // from the right: "12" gives blue 18 and nothing else. "ff00zz" stops at 0xff00, which puts
    // 255 in green and not in red. "123456789abc" does not fit in 32 bits, becomes the largest
    // value and so gives white.
    const HexCase cases[] = {{"345EF2", 52, 94, 242},
                             {"9f9f9f", 159, 159, 159},
                             {"9F9F9F", 159, 159, 159},
                             {"b2b2b2", 178, 178, 178},
                             {"0x345EF2", 52, 94, 242},
                             {"0X00ff00", 0, 255, 0},
                             {"  ffffff", 255, 255, 255},
                             // Reading stops at the first character that is no hex digit.
                             {"ff00zz", 0, 0xff, 0x00},
                             {"12", 0, 0, 0x12},
                             // Bits above the lowest 24 are ignored; an overflow saturates.
                             {"AA345EF2", 52, 94, 242},
                             {"1ff0000", 255, 0, 0},
                             {"123456789abc", 255, 255, 255},
                             // No hex digit at the start: black.
                             {"#345EF2", 0, 0, 0},
                             {"", 0, 0, 0},
                             {"zz", 0, 0, 0},
                             {"0x", 0, 0, 0}};
    for (const HexCase& c : cases) {
        const QColor colour = NSColor::colorWithHexColorString(QString::fromUtf8(c.text));
        EXPECT_EQ(colour.red(), c.red) << c.text;
        EXPECT_EQ(colour.green(), c.green) << c.text;
        EXPECT_EQ(colour.blue(), c.blue) << c.text;
        EXPECT_EQ(colour.alphaF(), 1.0f) << c.text;
        EXPECT_EQ(colour.spec(), QColor::Rgb) << c.text;
    }
    // A null string gives opaque black, like an empty one.
    EXPECT_EQ(NSColor::colorWithHexColorString(QString()), QColor(0, 0, 0));
}

// The byte getters would hide a small error, so the fractions are checked as well: 0x34 is 52, and
// 52 / 255 is about 0.2039.
TEST(HexColour, ComponentsAreExactFractions) {
    const QColor c = NSColor::colorWithHexColorString(QStringLiteral("345EF2"));
    EXPECT_NEAR(c.redF(), 52.0 / 255.0, 1e-6);
    EXPECT_NEAR(c.greenF(), 94.0 / 255.0, 1e-6);
    EXPECT_NEAR(c.blueF(), 242.0 / 255.0, 1e-6);
}

// All four arguments, alpha last, use the scale 0 to 255: an alpha of 51 is 51 / 255 = 0.2.
TEST(SRGBColour, BytesOver255) {
    const QColor c = NSColor::sRGBColorWithRed(255, 128, 0, 51);
    EXPECT_EQ(c.red(), 255);
    EXPECT_EQ(c.green(), 128);
    EXPECT_EQ(c.blue(), 0);
    EXPECT_NEAR(c.alphaF(), 0.2, 1e-6);
}

} // namespace

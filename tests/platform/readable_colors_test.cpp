// The least change that makes a text read: colours that read are kept, a dimmed or quiet one is
// moved only as far as it takes, away from its ground, and a ground under a light text is
// deepened in its own hue.
#include "platform/readable_colors.h"
#include "support/contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableColors, AText) {
    const struct {
        const char* what;
        QColor text;
        QColor ground;
    } cases[] = {
        {"black on white", Qt::black, Qt::white},
        {"a light grey on white", QColor(0xb3, 0xb3, 0xb3), Qt::white},
        {"half a grey over a dark ground", QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.5f),
         QColor(0x1e, 0x1e, 0x20)},
        {"a grey on a dark panel", QColor(0x6a, 0x6a, 0x6a), QColor(0x2b, 0x2b, 0x2e)},
        {"dark on dark", QColor(0x10, 0x10, 0x10), QColor(0x2b, 0x2b, 0x2e)},
        {"a pale blue on a mid blue", QColor(0xc9, 0xd5, 0xf2), QColor(0x30, 0x8c, 0xc6)},
    };
    for (const auto& c : cases) {
        const QColor shown = platform::readable_on(c.text, c.ground);
        EXPECT_GE(look::contrast(shown, c.ground), 4.5) << c.what;
        if (c.text.alpha() == 255 && look::contrast(c.text, c.ground) >= 4.5) {
            EXPECT_EQ(shown, c.text) << c.what << ": a text that reads is kept";
        } else {
            // No further than it takes: a little less would not read.
            EXPECT_LT(look::contrast(shown, c.ground), 5.0) << c.what;
        }
    }
}

TEST(ReadableColors, AGroundUnderALightText) {
    const QColor accent(0x30, 0x8c, 0xc6); // white on it: 3.6:1
    const QColor deeper = platform::readable_ground_for(accent, Qt::white);
    EXPECT_GE(look::contrast(Qt::white, deeper), 4.5);
    EXPECT_LT(look::contrast(Qt::white, deeper), 5.0);
    EXPECT_NEAR(deeper.hsvHueF(), accent.hsvHueF(), 0.01) << "the same hue, deepened";
    const QColor dark_accent(0x20, 0x40, 0xa0);
    EXPECT_EQ(platform::readable_ground_for(dark_accent, Qt::white), dark_accent)
        << "a ground the text reads on is kept";
    const QColor pale(0xa0, 0xa0, 0xa0);
    const QColor grey(0x60, 0x60, 0x60);
    EXPECT_GE(look::contrast(grey, platform::readable_ground_for(pale, grey)), 4.5)
        << "a ground under a darker text is lightened";
}

} // namespace

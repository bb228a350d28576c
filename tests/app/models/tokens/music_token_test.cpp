/*
 * Tests the text that music tags give, with most of the weight on track numbers. A tag such as
 * "3/12" passes through two static steps: extract_track_number() takes the number or the total as
 * digits, then zero_fill() pads them to a width. On a token the width comes from a digit delegate,
 * which is asked anew at each expansion. The file tests write an mp3, load it and expand by path.
 */
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/music_token.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "support/loaded_files.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for whatever supplies the width. The member is public so that a test can change the
// width after the token has received the delegate.
class FixedDigits : public MusicDigitDelegate {
public:
    explicit FixedDigits(QVariant w) : w_(std::move(w)) {}
    QVariant number_of_digits() const override { return w_; }
    QVariant w_;
};

// Runs the two steps without a token or a file. A missing tag travels through both as an empty
// optional.
std::optional<QString> track(const std::optional<QString>& tag, const QVariant& width) {
    return MusicToken::zero_fill(MusicToken::extract_track_number(tag), width);
}
// The true argument asks for the part after the slash instead of the leading number.
std::optional<QString> total(const std::optional<QString>& tag, const QVariant& width) {
    return MusicToken::zero_fill(MusicToken::extract_track_number(tag, true), width);
}

TEST(MusicToken, ConstructorsGiveTheirTagsAndLabels) {
    const struct {
        TokenPtr token;
        const char* value;
        const char* label;
    } cases[] = {{MusicToken::artist(), "artist", "Artist"},
                 {MusicToken::composer(), "composer", "Composer"},
                 {MusicToken::title(), "title", "Title"},
                 {MusicToken::album(), "album", "Album"},
                 {MusicToken::year(), "year", "Year"},
                 {MusicToken::track(), "track number", "Track Number"},
                 {MusicToken::track_total(), "track total", "Track Total"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.token->value().toString(), QString::fromLatin1(c.value));
        EXPECT_EQ(c.token->label().toString(), QString::fromLatin1(c.label));
        EXPECT_EQ(c.token->type().toString(), QStringLiteral("format"));
        auto& m = static_cast<MusicToken&>(*c.token);
        // Both flags follow from the value alone, so each is true for just one row of the table.
        EXPECT_EQ(m.is_track_number(), c.token->value() == QStringLiteral("track number"));
        EXPECT_EQ(m.is_track_total(), c.token->value() == QStringLiteral("track total"));
    }
}

TEST(MusicToken, TrackNumbersAndTotalsTable) {
    // With a width, stored zeros are dropped first, so "03" at width 1 gives 3. Only leading
    // digits count as the number: "5 of 9" gives 5, but "Disc 1 of 2" gives 0. A total needs the
    // slash and is otherwise 0, even with no tag at all, whereas the number of a missing tag is
    // absent, written as nullptr here.
    const struct {
        std::optional<QString> tag;
        const char* number1;
        const char* number2;
        const char* total1;
        const char* total2;
    } cases[] = {
        {QStringLiteral("3/12"), "3", "03", "12", "12"},
        {QStringLiteral("03/12"), "3", "03", "12", "12"},
        {QStringLiteral("7"), "7", "07", "0", "00"},
        {QStringLiteral("5 of 9"), "5", "05", "0", "00"},
        {QStringLiteral("Disc 1 of 2"), "0", "00", "0", "00"},
        {std::nullopt, nullptr, nullptr, "0", "00"},
    };
    for (const auto& c : cases) {
        const auto want = [](const char* s) {
            return s ? std::optional<QString>(QString::fromLatin1(s)) : std::nullopt;
        };
        const std::string tag = c.tag.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(track(c.tag, 1), want(c.number1)) << tag;
        EXPECT_EQ(track(c.tag, 2), want(c.number2)) << tag;
        EXPECT_EQ(total(c.tag, 1), want(c.total1)) << tag;
        EXPECT_EQ(total(c.tag, 2), want(c.total2)) << tag;
    }
    EXPECT_EQ(track(QStringLiteral("7/9"), 3), std::optional<QString>(QStringLiteral("007")));
    EXPECT_EQ(total(QStringLiteral("7/9"), 3), std::optional<QString>(QStringLiteral("009")));
}

TEST(MusicToken, WithoutAWidthTheStoredDigitsStay) {
    // An invalid QVariant means no width, so the digits are not turned into a number and "03"
    // keeps its zero. For the same reason a missing total is an empty text here rather than 0.
    EXPECT_EQ(track(QStringLiteral("03/12"), QVariant()),
              std::optional<QString>(QStringLiteral("03")));
    EXPECT_EQ(total(QStringLiteral("7"), QVariant()), std::optional<QString>(QString()));
}

TEST(MusicToken, HugeOrBogusWidthsAreBounded) {
    // Padding to this width literally would need a string of a trillion characters. The result is
    // cut to MaxDigits, with zeros in front and the 7 still last.
    const std::optional<QString> wide = track(QStringLiteral("7"), qlonglong(1000000000000LL));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), MusicToken::MaxDigits);
    EXPECT_TRUE(wide->endsWith(QLatin1Char('7')));
    // Zero and negative widths never shorten the number; they act like a width of 1.
    EXPECT_EQ(track(QStringLiteral("7"), 0), std::optional<QString>(QStringLiteral("7")));
    EXPECT_EQ(track(QStringLiteral("7"), -4), std::optional<QString>(QStringLiteral("7")));
    // A width given as text is converted, and a fraction is cut rather than rounded: 2.9 pads to
    // two places, not three.
    EXPECT_EQ(track(QStringLiteral("7"), QStringLiteral("3")),
              std::optional<QString>(QStringLiteral("007")));
    EXPECT_EQ(track(QStringLiteral("7"), 2.9), std::optional<QString>(QStringLiteral("07")));
    // The sign takes up one place of the width and stays in front of the zeros.
    EXPECT_EQ(MusicToken::zero_fill(QStringLiteral("-7"), 3),
              std::optional<QString>(QStringLiteral("-07")));
}

class MusicTokenFiles : public LoadedFilesTest {
protected:
    static std::optional<QString> expand(const TokenPtr& t, const QString& path) {
        return t->expand(QStringLiteral("name"), path);
    }
};

// Read once and kept on the record, as token_caching_test.cpp shows for both kinds; here what the
// tags read from a file give.
TEST_F(MusicTokenFiles, TagsOfALoadedFileGiveTheirTexts) {
    const QString p = dir.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(media_fixtures::write_mp3(
        p, {{"ARTIST", "Miles Davis"}, {"TITLE", "So What"}, {"TRACKNUMBER", "1/5"}}));
    load({p});
    const TokenPtr artist = MusicToken::artist();
    EXPECT_EQ(expand(artist, p), std::optional<QString>(QStringLiteral("Miles Davis")));
    // Goes through the stored form, showing that the record alone is enough to read the tag again.
    const TokenPtr restored = MusicToken::from_h(artist->to_h());
    EXPECT_EQ(expand(restored, p), std::optional<QString>(QStringLiteral("Miles Davis")));
    EXPECT_EQ(expand(MusicToken::title(), p), std::optional<QString>(QStringLiteral("So What")));
    const TokenPtr number = MusicToken::track();
    // Shared with the token, so the change to w_ below reaches it without setting the delegate
    // again. The tag "1/5" yields 1, shown as 001 and then as 01.
    auto digits = std::make_shared<FixedDigits>(3);
    static_cast<MusicToken&>(*number).set_digit_delegate(digits);
    EXPECT_EQ(expand(number, p), std::optional<QString>(QStringLiteral("001")));
    digits->w_ = 2; // read at every expansion
    EXPECT_EQ(expand(number, p), std::optional<QString>(QStringLiteral("01")));
    // No album was written, and a missing tag gives no text rather than an empty one.
    EXPECT_EQ(expand(MusicToken::album(), p), std::nullopt);
}

} // namespace

/*
 * Checks how integers become text and come back, for decimal patterns and for letter numerals, and
 * how a formatter for regular expressions passes text through. Reading goes through
 * getObjectValue, which returns whether the text was taken and puts the number in a QVariant;
 * writing goes through stringForInteger, and setFormat changes the pattern for later calls on the
 * same formatter. The last tests use these formatters through a Qt validator and through the
 * appending form of the writer.
 */
#include "app/core/numerize_formatter.h"
#include "app/core/string_reg_ex_formatter.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(NumerizeFormatter, PrintsByItsPattern) {
    NumerizeFormatter f;
    EXPECT_EQ(f.stringForInteger(7), QStringLiteral("7"));
    // The width is a minimum that counts the sign: 7 gives 007, -7 gives -07, and a longer number
    // is printed whole.
    f.setFormat("%03d");
    EXPECT_EQ(f.stringForInteger(7), QStringLiteral("007"));
    EXPECT_EQ(f.stringForInteger(-7), QStringLiteral("-07"));
    // Twelve digits do not fit 32 bits, so the value has to keep its 64 bits although the pattern
    // says plain %d.
    EXPECT_EQ(f.stringForInteger(123456789012), QStringLiteral("123456789012"));
    EXPECT_EQ(f.stringForInteger(std::numeric_limits<qint64>::min()),
              QStringLiteral("-9223372036854775808"));
    f.setFormat("#%05ld%%");
    EXPECT_EQ(f.stringForInteger(42), QStringLiteral("#00042%"));
    // No pattern text ever reaches printf: conversions other than one integer are plain text.
    f.setFormat("%s%n%d%d");
    EXPECT_EQ(f.stringForInteger(3), QStringLiteral("%s%n3%d"));
    // An oversized width is cut to kMaxWidth, so a pattern cannot ask for a text of 999999
    // characters.
    f.setFormat("%0999999d");
    EXPECT_EQ(f.stringForInteger(1).size(), NumerizeFormatter::kMaxWidth);
}

struct ReadCase {
    const char* text;
    bool ok;
    // Compared only when ok is true; the 0 in refused cases is filler.
    qint64 value;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.text);
}

class DigitsReading : public ::testing::TestWithParam<ReadCase> {};
TEST_P(DigitsReading, AcceptsOneToNineDigits) {
    NumerizeFormatter f;
    QVariant v;
    QString error;
    EXPECT_EQ(f.getObjectValue(&v, QString::fromUtf8(GetParam().text), &error), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(v.toLongLong(), GetParam().value);
    } else {
        EXPECT_EQ(error, QStringLiteral("Wrong format"));
    }
}
// Leading zeros count towards the nine digits, so 000000001 reads as 1, while ten digits are
// refused even though the number would fit qint64.
INSTANTIATE_TEST_SUITE_P(Cases, DigitsReading,
                         ::testing::Values(ReadCase{"007", true, 7}, ReadCase{"000000001", true, 1},
                                           ReadCase{"", false, 0}, ReadCase{"-3", false, 0},
                                           ReadCase{"1234567890", false, 0},
                                           ReadCase{"12a", false, 0}));

class LettersReading : public ::testing::TestWithParam<ReadCase> {};
TEST_P(LettersReading, AcceptsOneToFiveLetters) {
    AlphabetNumerizeFormatter f;
    QVariant v;
    // No error text is asked for, so a refusal has to cope with a null error pointer.
    EXPECT_EQ(f.getObjectValue(&v, QString::fromUtf8(GetParam().text), nullptr), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(v.toLongLong(), GetParam().value);
    }
}
// Letters count from 1 to 26 in either case, and one is taken off the total so that a is 0: ba is
// 2 * 26 + 1 - 1 = 52.
INSTANTIATE_TEST_SUITE_P(Cases, LettersReading,
                         ::testing::Values(ReadCase{"Ab", true, 27}, ReadCase{"b", true, 1},
                                           ReadCase{"AA", true, 26}, ReadCase{"ba", true, 52},
                                           ReadCase{"zz", true, 701}, ReadCase{"aaa", true, 702},
                                           ReadCase{"abcdef", false, 0}, ReadCase{"a1", false, 0}));

TEST(AlphabetNumerizeFormatter, LetterNumerals) {
    AlphabetNumerizeFormatter f;
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, "a"},    {25, "z"},    {26, "aa"}, {27, "ab"}, {51, "az"}, {52, "ba"},
        {701, "zz"}, {702, "aaa"}, {-1, ""},   {-2, "_"},  {-26, "a"}, {-27, "`"}};
    for (const auto& [n, s] : cases) {
        EXPECT_EQ(f.stringForInteger(n), s) << n;
        // Negative numbers have a fixed text but no way back, so the round trip starts at 0.
        if (n >= 0) {
            EXPECT_EQ(f.integerForString(s), n);
        }
    }
    // The number of names of one to five letters, less one because counting starts at 0.
    const qint64 zzzzz =
        26 + 26 * 26 + 26 * 26 * 26 + 26LL * 26 * 26 * 26 + 26LL * 26 * 26 * 26 * 26 - 1;
    EXPECT_EQ(f.integerForString("zzzzz"), zzzzz);
    EXPECT_EQ(AlphabetNumerizeFormatter::initWithUppercase().stringForInteger(27),
              QStringLiteral("AB"));
}

TEST(StringRegExFormatter, PassesTextThroughAndPaintsInvalidPatternsRed) {
    StringRegExFormatter f;
    QVariant v;
    // An unfinished pattern is still taken as a value; the colour below is what marks it as
    // invalid.
    EXPECT_TRUE(f.getObjectValue(&v, "(", nullptr));
    EXPECT_EQ(v.toString(), QStringLiteral("("));
    const platform::TextAttributes defaults;
    EXPECT_EQ(f.attributedStringForObjectValue(QStringLiteral("("), defaults).attributes.foreground,
              QColor(Qt::red));
    EXPECT_FALSE(
        f.attributedStringForObjectValue(QStringLiteral("a+"), defaults).attributes.foreground);
    EXPECT_EQ(f.stringForObjectValue(QVariant()), QString());
}

} // namespace

namespace {

TEST(FormatterValidator, AcceptsWhatTheFormatterReads) {
    NumerizeFormatter digits;
    platform::FormatterValidator validator(&digits);
    int pos = 0;
    QString text = QStringLiteral("12");
    EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("1x");
    // Refused text is Intermediate, not Invalid: Qt blocks a keystroke that makes the text
    // Invalid, and the user must be able to pass through unfinished text.
    EXPECT_EQ(validator.validate(text, pos), QValidator::Intermediate);
    StringRegExFormatter patterns;
    platform::FormatterValidator any(&patterns);
    text = QStringLiteral("(");
    EXPECT_EQ(any.validate(text, pos), QValidator::Acceptable);
}

} // namespace

namespace {

TEST(NumerizeFormatter, AppendingGivesTheSameText) {
    NumerizeFormatter f;
    for (const char* format : {"%d", "%03d", "#%05ld%%", "%8d", "plain", "%s%d"}) {
        f.setFormat(QString::fromLatin1(format));
        for (qint64 n : {0LL, 7LL, -7LL, 123456LL, std::numeric_limits<qint64>::min()}) {
            // Starts with a character of its own, so overwriting instead of appending would show.
            QString out = QStringLiteral("x");
            f.appendStringForInteger(n, out);
            EXPECT_EQ(out, "x" + f.stringForInteger(n)) << format << " " << n;
        }
    }
}

} // namespace

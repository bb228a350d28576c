/*
 * Builds numbering transforms through the factories of Vantler or by hand and compares the names
 * they give with exact expected text. In the sequential cases the number is offset plus index
 * times step, so offset 10, step 5 and index 3 give 25. The random cases can't expect a fixed
 * order, so they check which numbers come out, that they stay the same when asked for again, and
 * how they are padded. The last tests give operation and mode values that are not supported and
 * check what the transform falls back to.
 */
#include "app/models/vantlers/numerize_vantler.h"
#include "support/case_printer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct SeqCase {
    quint64 mode;
    qint64 offset;
    qint64 step;
    QString text; // null: no text
    // With 0 the number follows the part and with 1 it comes before it, the text standing between
    // them. 2 and 4 give text then number without the part, 3 and 5 number then text, and -1 gives
    // the same as 1.
    long format;
    quint64 index;
    QString expected;
};

void PrintTo(const SeqCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << "mode " << c.mode << " offset " << c.offset << " step " << c.step << " text "
        << plain(c.text) << " format " << c.format << " index " << c.index;
}

class Sequential : public ::testing::TestWithParam<SeqCase> {};

TEST_P(Sequential, NumbersThePart) {
    const auto& c = GetParam();
    // A negative offset travels as its unsigned bit pattern, -1 as 18446744073709551615. The rows
    // expecting "-1" and "-5000000000" hold only if those bits are read as signed again.
    auto v = Vantler::vantlerForNumberingWithMode(c.mode, static_cast<quint64>(c.offset),
                                                  static_cast<quint64>(c.step), c.text, c.format);
    EXPECT_EQ(v->stringByRenamingString("photo", "", c.index), c.expected);
}

// Letters count from 0 and have no zero digit: 25 is z, 26 is aa, 27 is ab. Where the number has
// no text, as in mode 5, the whole result is empty, without even "photo-".
INSTANTIATE_TEST_SUITE_P(
    Cases, Sequential,
    ::testing::Values(
        SeqCase{1, 1, 1, "-", 0, 0, "photo-01"}, SeqCase{1, 1, 1, "-", 0, 2, "photo-03"},
        SeqCase{0, 10, 5, "", 0, 3, "photo25"}, SeqCase{2, 1, 1, "_", 1, 0, "001_photo"},
        SeqCase{2, 1, 1, "_", 2, 0, "_001"}, SeqCase{2, 1, 1, "_", 3, 0, "001_"},
        SeqCase{2, 1, 1, "_", 4, 0, "_001"}, SeqCase{2, 1, 1, "_", 5, 0, "001_"},
        SeqCase{2, 1, 1, "_", -1, 0, "001_photo"}, SeqCase{0, 7, 1, QString(), 0, 0, "photo7"},
        SeqCase{6, 0, 1, "", 3, 0, "a"}, SeqCase{6, 0, 1, "", 3, 25, "z"},
        SeqCase{6, 0, 1, "", 3, 26, "aa"}, SeqCase{6, 0, 1, "", 3, 27, "ab"},
        SeqCase{7, 0, 1, "", 3, 27, "AB"}, SeqCase{6, 1, 1, "", 3, 0, "b"},
        SeqCase{6, -1, 1, "-", 0, 0, ""}, SeqCase{6, -2, 1, "-", 0, 0, "photo-_"},
        SeqCase{5, 1, 1, "-", 0, 0, ""}, SeqCase{9, 1, 1, "-", 0, 4, ""},
        SeqCase{0, -1, 1, "", 3, 0, "-1"}, SeqCase{2, -1, 1, "", 3, 0, "-01"},
        SeqCase{0, 5000000000, 1, "", 3, 0, "5000000000"},
        SeqCase{0, -5000000000, 1, "", 3, 0, "-5000000000"}));

TEST(NumerizeVantler, EmptyNumberTextGivesTheBaseRuleResult) {
    auto v = Vantler::vantlerForNumberingWithMode(5, 1, 1, "-", 0);
    // The new part is empty, so putting the extension back leaves ".jpg" alone.
    EXPECT_EQ(v->stringByRenamingItemAtPath("/d/photo.jpg", 0), QStringLiteral(".jpg"));
    EXPECT_EQ(v->formatter(), nullptr);
}

TEST(NumerizeVantler, RandomOrderIsAPermutationDrawnOnce) {
    auto v = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(5, 1, "", 0);
    QStringList first;
    for (quint64 i = 0; i < 5; ++i)
        first << v->stringByRenamingString("", "", i);
    // Five results that fill a set of five also rule out duplicates. The extra parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(std::set<QString>(first.begin(), first.end()),
              (std::set<QString>{"1", "2", "3", "4", "5"}));
    // Asking again, in another order, gives each index the number of the first draw.
    for (quint64 i = 5; i-- > 0;)
        EXPECT_EQ(v->stringByRenamingString("", "", i), first[qsizetype(i)]) << i;
}

TEST(NumerizeVantler, RandomPaddingFormatsAndCounts) {
    auto one = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(1, 3, "-", 0);
    EXPECT_EQ(one->stringByRenamingString("p", "", 0), QStringLiteral("p-001"));
    auto first = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(1, 0, "-", 1);
    EXPECT_EQ(first->stringByRenamingString("p", "", 0), QStringLiteral("1-p"));
    // With a count of 0 there is no drawn order, so even index 0 lies past its end and no
    // separator is added.
    auto none = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(0, 3, "-", 0);
    EXPECT_EQ(none->stringByRenamingString("p", "", 0), QStringLiteral("p"));
    // An index past the drawn order keeps its name.
    EXPECT_EQ(one->stringByRenamingString("p", "", 1), QStringLiteral("p"));
}

TEST(NumerizeVantler, RandomPaddingIsBounded) {
    // A count of 1 makes the number 1 for certain, and format 3 with no text gives the number
    // alone, so the whole length is padding and digit.
    auto v = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(1, 999999999, "", 3);
    const QString out = v->stringByRenamingString("p", "", 0);
    EXPECT_EQ(out.size(), 255);
    EXPECT_TRUE(out.endsWith(u'1'));
}

TEST(NumerizeVantler, TwoDrawsAreIndependent) {
    auto a = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(50, 1, "", 3);
    auto b = Vantler::vantlerByRandomlyNumberingFilesWithTotalCount(50, 1, "", 3);
    // There are 50!, about 3 × 10^64, possible orders, so two independent draws practically never
    // agree by chance.
    EXPECT_NE(a->randomNumbersForTesting(), b->randomNumbersForTesting());
}

TEST(NumerizeVantler, UnknownOperationLogsAndKeepsThePart) {
    LogCapture log;
    NumerizeVantler v;
    v.setOperation(4);
    EXPECT_EQ(v.stringByRenamingString("p", "", 0), QStringLiteral("p"));
    EXPECT_TRUE(log.lines().contains("Unknown VTNumerizeOperation 4"));
}

TEST(NumerizeVantler, ModeAboveTheTableKeepsTheFormerFormatter) {
    NumerizeVantler v;
    v.setNumberingMode(2);
    v.setNumberingMode(12);
    // The next line dereferences the formatter, so a null one has to end the test here.
    ASSERT_NE(v.formatter(), nullptr);
    EXPECT_EQ(v.formatter()->stringForInteger(7), QStringLiteral("007"));
}

} // namespace

/*
 * Checks how CharacterVantler inserts, overwrites or removes characters at positions counted from
 * either end of a name part. Tables of cases run over the part "abcdef": the insert and overwrite
 * tables go through the Vantler factories and stringByRenamingString, the removal table calls the
 * static function directly. The separate tests below cover empty input, literal text, surrogate
 * pairs, line ends and the split of a path into name and extension.
 */
#include "app/models/vantlers/character_vantler.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QString kPart = QStringLiteral("abcdef");

struct PosCase {
    quint64 position;
    // A value of 1 counts from the right end; the table shows 2 behaving like 0.
    long side;
    const char* expected;
};

// GoogleTest finds this by the type's namespace, so it must stay beside PosCase. It prints the
// input only.
void PrintTo(const PosCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << "position " << c.position << " side " << c.side;
}

class Insert : public ::testing::TestWithParam<PosCase> {};
TEST_P(Insert, PlacesTheTextByCodePoints) {
    const auto& c = GetParam();
    auto v = Vantler::vantlerForInsertingText("X", c.position, c.side);
    EXPECT_EQ(v->stringByRenamingString(kPart, kPart, 0), QString::fromUtf8(c.expected));
}
// From the left, 2 puts X after "ab"; from the right it leaves two characters behind X, giving
// "abcdXef". A position past the end stops at the far end, so 9 appends from the left and prepends
// from the right.
INSTANTIATE_TEST_SUITE_P(Cases, Insert,
                         ::testing::Values(PosCase{0, 0, "Xabcdef"}, PosCase{2, 0, "abXcdef"},
                                           PosCase{9, 0, "abcdefX"}, PosCase{0, 1, "abcdefX"},
                                           PosCase{2, 1, "abcdXef"}, PosCase{9, 1, "Xabcdef"},
                                           // Any side other than 1 counts from the left.
                                           PosCase{2, 2, "abXcdef"},
                                           // Far beyond any name: still a plain append.
                                           PosCase{~0ull, 0, "abcdefX"}));

class Overwrite : public ::testing::TestWithParam<PosCase> {};
// The text covers as many units as it is long: at 2, "XY" replaces "cd". Near the end it replaces
// what is left and the name grows, so at 5 only "f" goes and "abcdeXY" results.
TEST_P(Overwrite, ReplacesTheUnitsAfterThePosition) {
    const auto& c = GetParam();
    auto v = Vantler::vantlerForOverwritingText("XY", c.position, c.side);
    EXPECT_EQ(v->stringByRenamingString(kPart, kPart, 0), QString::fromUtf8(c.expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, Overwrite,
                         ::testing::Values(PosCase{0, 0, "XYcdef"}, PosCase{2, 0, "abXYef"},
                                           PosCase{5, 0, "abcdeXY"}, PosCase{9, 0, "abcdefXY"},
                                           PosCase{0, 1, "abcdefXY"}, PosCase{1, 1, "abcdeXY"},
                                           PosCase{2, 1, "abcdXY"}, PosCase{9, 1, "XYcdef"}));

struct RemoveCase {
    quint64 from;
    bool from_right;
    quint64 to;
    bool to_right;
    const char* expected;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << "from " << c.from << (c.from_right ? " right" : " left") << " to " << c.to
        << (c.to_right ? " right" : " left");
}
class Remove : public ::testing::TestWithParam<RemoveCase> {};
TEST_P(Remove, RemovesTheRangeBothEndsIncluded) {
    const auto& c = GetParam();
    // The function takes the side before the position for each end, the reverse of the field order
    // in RemoveCase.
    EXPECT_EQ(
        CharacterVantler::stringByRemovingFromString(kPart, c.from_right, c.from, c.to_right, c.to),
        QString::fromUtf8(c.expected));
}
// A right-hand position p means index 5 - p here, so {1 left, 1 right} removes 1 to 4 and leaves
// "af". Ends counted from the same side may come in either order: 2 to 0 equals 0 to 2. Ends from
// different sides that cross remove nothing: {3 left, 3 right} means 3 to 2. Positions past an end
// are cut to the part, but a range wholly beyond it, such as 6 to 8, changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remove,
    ::testing::Values(
        RemoveCase{0, false, 0, false, "bcdef"}, RemoveCase{0, false, 2, false, "def"},
        RemoveCase{2, false, 0, false, "def"}, RemoveCase{1, false, 10, false, "a"},
        RemoveCase{6, false, 8, false, "abcdef"}, RemoveCase{0, true, 0, true, "abcde"},
        RemoveCase{0, true, 2, true, "abc"}, RemoveCase{2, true, 0, true, "abc"},
        RemoveCase{10, true, 0, true, ""}, RemoveCase{1, false, 1, true, "af"},
        RemoveCase{1, true, 1, false, "abcdef"}, RemoveCase{2, false, 3, true, "abdef"},
        RemoveCase{3, false, 3, true, "abcdef"}, RemoveCase{~0ull, true, ~0ull, false, ""}));

TEST(CharacterVantler, EmptyPartAndMissingTextStayUnchanged) {
    for (quint64 mode : {0ull, 1ull, 2ull}) {
        CharacterVantler v;
        v.setCharacterMode(mode);
        v.setInsertText(QStringLiteral("X"));
        v.setOverwriteText(QStringLiteral("X"));
        // An empty part stays empty in all three modes, even with a text to insert. QString treats
        // null and empty as equal, so either result passes.
        EXPECT_EQ(v.stringByRenamingString("", "", 0), QString()) << mode;
    }
    CharacterVantler v;
    EXPECT_EQ(v.stringByRenamingString(kPart, "", 0), kPart); // insert without a text
    v.setCharacterMode(1);
    EXPECT_EQ(v.stringByRenamingString(kPart, "", 0), kPart);
    // A mode outside the known ones returns the part as it came.
    v.setCharacterMode(7);
    EXPECT_EQ(v.stringByRenamingString(kPart, "", 0), kPart);
    EXPECT_EQ(CharacterVantler::stringByInsertingString(QString(""), kPart, false, 2), kPart);
}

TEST(CharacterVantler, InsertedTextStandsAsTyped) {
    // Sequences that a replacement pattern could expand must come out literally: "$1" put at 1 in
    // "ab" gives "a$1b".
    for (const QString& t : {QStringLiteral("$1"), QStringLiteral("$0"), QStringLiteral("a\\b")})
        EXPECT_EQ(CharacterVantler::stringByInsertingString(t, "ab", false, 1), "a" + t + "b");
}

TEST(CharacterVantler, EmojiCountsOnceForInsertAndTwiceForRemove) {
    const QString part = QString::fromUtf8("ab😀");
    // The emoji takes two UTF-16 units, so removing positions 0 to 1 from the right takes exactly
    // that one character. Insertion below steps over it whole with a count of 1 and never splits
    // the pair.
    EXPECT_EQ(CharacterVantler::stringByRemovingFromString(part, true, 0, true, 1),
              QStringLiteral("ab"));
    EXPECT_EQ(CharacterVantler::stringByInsertingString(QStringLiteral("X"), part, true, 1),
              QString::fromUtf8("abX😀"));
}

TEST(CharacterVantler, LineTerminatorsFollowTheRegularExpressionRules) {
    // A line break inside the part leaves it unchanged. One at the very end does not: the text
    // goes in ahead of it, and "\r\n" is kept together.
    EXPECT_EQ(CharacterVantler::stringByInsertingString(QStringLiteral("X"), "ab\ncd", false, 1),
              QStringLiteral("ab\ncd"));
    EXPECT_EQ(CharacterVantler::stringByInsertingString(QStringLiteral("X"), "ab\n", false, 9),
              QStringLiteral("abX\n"));
    EXPECT_EQ(CharacterVantler::stringByInsertingString(QStringLiteral("X"), "ab\r\n", true, 0),
              QStringLiteral("abX\r\n"));
}

TEST(CharacterVantler, FactoriesSetTheirModeAndWorkThroughTheSplitStep) {
    auto v = Vantler::vantlerForRemovingCharactersFromPosition(0, 0, 0, 0);
    EXPECT_EQ(v->characterMode(), VTCharacterVantlerRemove);
    // The directory is dropped and only the base name is edited by default, so "photo" loses its
    // first letter. With the extension selected below, "jpg" becomes "pg" and the dot stays.
    EXPECT_EQ(v->stringByRenamingItemAtPath("/x/photo.jpg", 0), QStringLiteral("hoto.jpg"));
    v->setFilePart(VTFilePartExtensionOnly);
    EXPECT_EQ(v->stringByRenamingItemAtPath("/x/photo.jpg", 0), QStringLiteral("photo.pg"));
}

} // namespace

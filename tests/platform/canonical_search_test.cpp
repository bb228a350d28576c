/*
 * Checks a text search that treats canonically equivalent spellings as equal and can ignore case
 * by full folding. What matters throughout is that a range found is given in the units of the text
 * as passed in, whichever form that text uses, so its length may differ from the needle's. The
 * replace tests build on this, since a wrong range would leave a stray mark behind or eat a
 * neighbour.
 */
#include "platform/canonical_search.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using platform::CanonicalSearcher;
using platform::TextRange;

namespace {

// Both are written as bytes, so an editor that normalizes the source cannot make them the same.
// The first is one UTF-16 unit long, the second two.
const QString kPrecomposed = QString::fromUtf8("\xC3\xA9"); // é
const QString kDecomposed = QString::fromUtf8("e\xCC\x81"); // e + combining acute

struct FindCase {
    QString needle;
    QString haystack;
    bool ci;
    // Start and length within the haystack, or nothing when there is no match.
    std::optional<TextRange> expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.needle) << " in " << plain(c.haystack) << (c.ci ? " ignoring case" : "");
}

class Finds : public ::testing::TestWithParam<FindCase> {};

TEST_P(Finds, FindTheCanonicalMatch) {
    const auto& c = GetParam();
    EXPECT_EQ(CanonicalSearcher(c.needle, c.ci).find(c.haystack), c.expected);
}

// The lengths follow the haystack: a one-unit é found in its decomposed form covers two units, {3,
// 2}, and the other way round one, {3, 1}. Folding ß to "ss" lets a needle of six characters match
// the seven of "STRASSE", and "ss" match the single ß at index 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Finds,
    ::testing::Values(FindCase{"photo", "Photo photo", false, TextRange{6, 5}},
                      FindCase{"PHOTO", "Photo photo", true, TextRange{0, 5}},
                      FindCase{"PHOTO", "Photo photo", false, std::nullopt},
                      FindCase{kPrecomposed, "caf" + kDecomposed, false, TextRange{3, 2}},
                      FindCase{kDecomposed, "caf" + kPrecomposed, false, TextRange{3, 1}},
                      FindCase{"caf" + kPrecomposed, "CAF" + kDecomposed + "!", true,
                               TextRange{0, 5}},
                      // A base letter alone is not found inside a letter with a mark.
                      FindCase{"e", "caf" + kDecomposed, false, std::nullopt},
                      FindCase{"e", "caf" + kPrecomposed, false, std::nullopt},
                      FindCase{"e", "caf" + kDecomposed + "e", false, TextRange{5, 1}},
                      // Full case folding.
                      FindCase{QString::fromUtf8("stra\xC3\x9F"
                                                 "e"),
                               "STRASSE", true, TextRange{0, 7}},
                      FindCase{"ss", QString::fromUtf8("gro\xC3\x9F"), true, TextRange{3, 1}},
                      FindCase{"", "abc", false, std::nullopt}));

TEST(CanonicalSearcher, ReplaceAllOrFirst) {
    CanonicalSearcher s(QStringLiteral("a"), false);
    EXPECT_EQ(s.replace("a-a-a", "b", false), QStringLiteral("b-b-b"));
    // With the last argument true, only the first match is replaced.
    EXPECT_EQ(s.replace("a-a-a", "b", true), QStringLiteral("b-a-a"));
    EXPECT_EQ(s.replace("xyz", "b", false), QStringLiteral("xyz"));
    // The replacement is literal text.
    EXPECT_EQ(CanonicalSearcher("x", false).replace("axa", "$1\\", false),
              QStringLiteral("a$1\\a"));
}

TEST(CanonicalSearcher, ReplacesTheOriginalRangeOfEitherForm) {
    // Case is ignored, so the capital É at the end is replaced as well. The first match is two
    // units long; replacing just the letter would leave the accent on the new "e".
    CanonicalSearcher s(kPrecomposed, true);
    EXPECT_EQ(s.replace("R" + kDecomposed + "sum" + QString::fromUtf8("\xC3\x89"), "e", false),
              QStringLiteral("Resume"));
}

TEST(CanonicalSearcher, FindWithinARange) {
    CanonicalSearcher s(QStringLiteral("ab"), false);
    // The match at 0 lies before the start and is skipped; the result still counts from the
    // beginning of the text, not from 1.
    EXPECT_EQ(s.find(u"abxab", 1), (TextRange{3, 2}));
    // The 4 is an end and not a length: four units from 1 would still take in the "ab" at 3, while
    // an end at 4 cuts it in half.
    EXPECT_EQ(s.find(u"abxab", 1, 4), std::nullopt);
}

} // namespace

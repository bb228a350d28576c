/*
 * Pins down the regex helpers on short literal input: pattern validity, searching, replacing all
 * matches or the first, and the answer to a pattern that does not compile.
 */
#include "Foundation/ns_string_regex.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace NSStringRegex;

namespace {

TEST(NSStringRegex, ValidityAndMatching) {
    EXPECT_TRUE(isValidRegexPattern(QStringLiteral("a+")));
    EXPECT_FALSE(isValidRegexPattern(QStringLiteral("(")));
    // The pattern may match anywhere in the text; it is not anchored to the start.
    EXPECT_TRUE(isMatchedByRegexPattern(QStringLiteral("x123"), QStringLiteral("[0-9]{3}")));
    EXPECT_FALSE(isMatchedByRegexPattern(QStringLiteral("ABC"), QStringLiteral("abc")));
    // A pattern that does not compile counts as no match.
    EXPECT_FALSE(isMatchedByRegexPattern(QStringLiteral("abc"), QStringLiteral("(")));
}

TEST(NSStringRegex, ReplaceAllAndFirst) {
    // The last argument is case sensitivity: false replaces both "A" and "a", true leaves "A"
    // alone.
    EXPECT_EQ(stringByReplacingOccurrencesOfRegexPattern("Abab", "a", "x", false),
              QStringLiteral("xbxb"));
    EXPECT_EQ(stringByReplacingOccurrencesOfRegexPattern("Abab", "a", "x", true),
              QStringLiteral("Abxb"));
    EXPECT_EQ(stringByReplacingFirstOccurrenceOfRegexPattern("abab", "b", "x", true),
              QStringLiteral("axab"));
    // Two x's come out because \d* matches "12" and then the empty string right after it; "ab"
    // stays untouched.
    EXPECT_EQ(stringByReplacingFirstOccurrenceOfRegexPattern("12ab", "\\d*", "x", true),
              QStringLiteral("xxab"));
}

TEST(NSStringRegex, CompileFailureGivesNothingAndTheError) {
    QString error;
    EXPECT_FALSE(stringByReplacingOccurrencesOfRegexPattern("abc", "(", "x", true, &error));
    EXPECT_FALSE(error.isEmpty());
    // The error argument may be left out.
    EXPECT_FALSE(stringByReplacingFirstOccurrenceOfRegexPattern("abc", "(", "x", true));
}

} // namespace

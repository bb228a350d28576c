/*
 * Checks the regular expression wrapper from compiling a pattern to replacing and searching with
 * it. A Regex is compiled once, and a RegexTemplate is then built with that pattern's group count,
 * because the count decides how a reference such as $12 is read. Results are optional: an empty
 * one means that the pattern failed or ran out of time, while no match gives the subject back. The
 * later parts cover two judgements made from the pattern's text, a character that each match must
 * contain and a bound on backtracking, where the rule is to give no answer when in doubt.
 */
#include "platform/regex.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <thread>

using platform::Regex;
using platform::RegexTemplate;

namespace {

// A failed replacement becomes the text "<failed>", so a comparison shows it as a plain
// difference. The check on compiles does not end the helper; a bad pattern is reported and then
// also ends in "<failed>".
QString replace_all(const QString& subject, const QString& pattern, const QString& templ,
                    bool ci = false) {
    Regex re(pattern, ci);
    EXPECT_TRUE(re.compiles()) << re.error_description().toStdString();
    return re.replace_all(subject, RegexTemplate(templ, re.group_count())).value_or("<failed>");
}

// The same for the first match only; the case of letters always counts here.
QString replace_first(const QString& subject, const QString& pattern, const QString& templ) {
    Regex re(pattern, false);
    return re.replace_first(subject, RegexTemplate(templ, re.group_count())).value_or("<failed>");
}

// The four texts are UTF-8 and are converted to QString only in the test body.
struct TemplateCase {
    const char* pattern;
    const char* templ;
    const char* subject;
    const char* expected;
};

// GoogleTest finds this by the type's namespace, so it has to stay beside the struct. Without it a
// failing case would be printed as raw bytes, which here are mostly pointers.
void PrintTo(const TemplateCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.pattern) << " with " << plain(c.templ) << " on " << plain(c.subject);
}

class Templates : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Templates, ExpandLikeThePlatform) {
    const auto& c = GetParam();
    EXPECT_EQ(replace_all(QString::fromUtf8(c.subject), QString::fromUtf8(c.pattern),
                          QString::fromUtf8(c.templ)),
              QString::fromUtf8(c.expected));
}

// ".*" on "abc" gives "xx" because it matches the whole text and then once more, empty, at its
// end. "^.*" gives a single "x", since "^" does not hold at the end. A dollar sign that no digit
// follows stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Templates,
    ::testing::Values(TemplateCase{"(\\w+)-(\\w+)", "$2-$1", "foo-bar", "bar-foo"},
                      TemplateCase{"b", "[$0]", "abc", "a[b]c"},
                      // $12 with two groups is group 1 followed by the digit 2.
                      TemplateCase{"(a)(b)", "$12", "ab", "a2"},
                      TemplateCase{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "$12", "abcdefghijkl",
                                   "l"},
                      // A group that does not exist gives nothing.
                      TemplateCase{"(a)", "<$3>", "a", "<>"}, TemplateCase{"a", "\\$1", "a", "$1"},
                      TemplateCase{"a", "\\\\", "a", "\\"}, TemplateCase{"a", "$x", "a", "$x"},
                      TemplateCase{"a", "$", "a", "$"},
                      // An unmatched optional group gives nothing.
                      TemplateCase{"(x)?a", "[$1]", "a", "[]"},
                      TemplateCase{".*", "x", "abc", "xx"}, TemplateCase{"^.*", "x", "abc", "x"},
                      TemplateCase{"(\\w+)_(\\d+)", "$2-$1", "IMG_0001 x", "0001-IMG x"}));

TEST(Regex, CaseInsensitiveOption) {
    EXPECT_EQ(replace_all("abc", "ABC", "x", true), QStringLiteral("x"));
    EXPECT_EQ(replace_all("abc", "ABC", "x", false), QStringLiteral("abc"));
}

// The replacement runs again inside the range of the first match, which can therefore give more
// than one replacement. With "\d*" on "12ab" the range is "12": the digits become "x", the empty
// match at the range's end another, and "ab" follows.
TEST(Regex, ReplaceFirstIsConfinedToTheFirstMatch) {
    EXPECT_EQ(replace_first("abab", "b", "x"), QStringLiteral("axab"));
    // The first match and the empty match at its end.
    EXPECT_EQ(replace_first("12ab", "\\d*", "x"), QStringLiteral("xxab"));
    // No match is not a failure: the subject comes back unchanged.
    EXPECT_EQ(replace_first("abc", "z", "x"), QStringLiteral("abc"));
    // The range's ends count as the ends of the text.
    EXPECT_EQ(replace_first("ab-cd", "\\w+$|\\w+", "x"), QStringLiteral("x-cd"));
}

// When the first match is empty the range has no length, so just one text is inserted: before the
// b for "(?=b)", and at the very start for "z?".
TEST(Regex, AnEmptyFirstMatchIsReplacedAlone) {
    EXPECT_EQ(replace_first("abc", "(?=b)", "x"), QStringLiteral("axbc"));
    EXPECT_EQ(replace_first("abc", "z?", "x"), QStringLiteral("xabc"));
}

// The object can still be used after a failed compile: replacing and searching give empty results,
// and the description carries ICU's own error name.
TEST(Regex, APatternThatDoesNotCompileReportsItsError) {
    Regex re(QStringLiteral("("), false);
    EXPECT_FALSE(re.compiles());
    EXPECT_FALSE(re.is_usable());
    EXPECT_TRUE(re.error_description().contains("U_REGEX"));
    EXPECT_FALSE(re.replace_all(u"abc", RegexTemplate("x", 0)).has_value());
    EXPECT_FALSE(re.search(u"abc").has_value());
}

// The 40 letters can be divided among the nested repeats in 2^39 ways, and the "!" makes each of
// them fail at "$". Only the time limit ends this. Afterwards compiling still counts as successful
// but is_usable is false, so callers have to ask both.
TEST(Regex, CatastrophicBacktrackingTimesOutAndStaysUnusable) {
    Regex re(QStringLiteral("(a+)+$"), false);
    ASSERT_TRUE(re.compiles());
    const QString evil = QString(40, u'a') + u'!';
    EXPECT_FALSE(re.replace_all(evil, RegexTemplate("x", 1)).has_value());
    EXPECT_FALSE(re.is_usable());
    EXPECT_TRUE(re.error_description().contains("TIME_OUT"));
    // Later subjects are refused at once.
    EXPECT_FALSE(re.search(QStringLiteral("aaa")).has_value());
}

TEST(Regex, WorksOnUtf16WithoutConversion) {
    // An emoji is one "." but two UTF-16 units; results are QString ranges.
    EXPECT_EQ(replace_all(QString::fromUtf8("a😀b"), ".", "[$0]"), QString::fromUtf8("[a][😀][b]"));
}

// Pattern and template are shared by four threads with no lock around them, so whatever changes
// during a match must not be shared between calls. For i = 7 and k = 2 the subject "n7x2" has to
// become "n<7>x<2>"; a mix-up between threads would show as a wrong number.
TEST(Regex, OneCompiledPatternServesSeveralThreads) {
    Regex re(QStringLiteral("(\\d+)"), false);
    const RegexTemplate t(QStringLiteral("<$1>"), re.group_count());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int i = 0; i < 2000; ++i) {
                const QString s = QStringLiteral("n%1x%2").arg(i).arg(k);
                if (re.replace_all(s, t) != QStringLiteral("n<%1>x<%2>").arg(i).arg(k))
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Escaping makes the template's own signs, the dollar and the backslash, plain characters, so "$1"
// typed by a user is inserted as those two characters and not as a group.
TEST(RegexTemplate, EscapedTextStandsForItself) {
    const QString typed = QStringLiteral("$1\\x$");
    EXPECT_EQ(replace_all("a", "a", RegexTemplate::escaped(typed)), typed);
}

} // namespace

namespace {

// An expected value of 0 means that no character can be promised.
struct RequiredCase {
    const char* pattern;
    bool ci;
    char16_t expected;
};

void PrintTo(const RequiredCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.pattern) << (c.ci ? " ignoring case" : "");
}

class RequiredCharacter : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredCharacter, IsOnlyReportedWhenCertain) {
    EXPECT_EQ(Regex::required_character(QString::fromUtf8(GetParam().pattern), GetParam().ci),
              GetParam().expected)
        << GetParam().pattern;
}

// A wrong promise would make matches disappear, so doubt gives 0. "abc" promises "a", but nothing
// when case is ignored, while "-" in "ab-c" has no case and is still promised. Parts that may be
// absent are skipped: "x{0,3}y" gives "y". Alternatives, inline options, back references, quoting
// and an unclosed group give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredCharacter,
    ::testing::Values(RequiredCase{"(\\w+)_(\\d+)", true, u'_'}, RequiredCase{"abc", false, u'a'},
                      RequiredCase{"abc", true, 0}, RequiredCase{"ab-c", true, u'-'},
                      RequiredCase{"a?b", false, u'b'}, RequiredCase{"a*_?", false, 0},
                      RequiredCase{"(_x)*y", false, u'y'}, RequiredCase{"a|b", false, 0},
                      RequiredCase{"(?i)a", false, 0}, RequiredCase{"[_]x", false, u'x'},
                      RequiredCase{"\\.txt", false, u'.'}, RequiredCase{"\\1a", false, 0},
                      RequiredCase{"x{0,3}y", false, u'y'}, RequiredCase{"x{2}", false, u'x'},
                      RequiredCase{"x+?", false, u'x'}, RequiredCase{"\\Qa\\E", false, 0},
                      RequiredCase{"^.*", false, 0}, RequiredCase{"(a", false, 0}));

TEST(Regex, TheRequiredCharacterShortcutGivesTheSameResults) {
    // Subjects with and without the character, around and after matches.
    for (const char* s : {"IMG_0001 x", "a_1 b_2 c", "no match", "_1", "x_", "a_1_2"}) {
        for (const char* pat : {"(\\w+)_(\\d+)", "_(\\d)?", "(_)"}) {
            Regex re(QString::fromUtf8(pat), false);
            // Guards the test itself: without a required character both patterns would take the
            // same way and the comparison would prove nothing.
            ASSERT_NE(re.required_character(), 0) << pat;
            const RegexTemplate t(QStringLiteral("<$0>"), re.group_count());
            // The same pattern in a form the reader gives up on, so no shortcut is taken.
            Regex plain(QStringLiteral("(?:") + QString::fromUtf8(pat) + QStringLiteral(")|(?!)"),
                        false);
            ASSERT_EQ(plain.required_character(), 0);
            // The added group is non-capturing and "(?!)" never matches, so the second pattern has
            // the same groups and the same matches as the first.
            const RegexTemplate tp(QStringLiteral("<$0>"), plain.group_count());
            const QString subject = QString::fromUtf8(s);
            EXPECT_EQ(re.replace_all(subject, t), plain.replace_all(subject, tp))
                << s << " " << pat;
            EXPECT_EQ(re.replace_first(subject, t), plain.replace_first(subject, tp))
                << s << " " << pat;
            EXPECT_EQ(re.search(subject), plain.search(subject)) << s << " " << pat;
        }
    }
}

} // namespace

namespace {

// No repeat gives 1, and the two repeats of "(\w+)_(\d+)" give 3. A repeated group that itself
// holds a repeat or alternatives gives -1, as does a lookahead, which means no bound is known. An
// optional group around one repeat still has a bound, 2.
TEST(Regex, BacktrackingDegreeIsOnlyGivenForPatternsWithoutNestedRepeats) {
    EXPECT_EQ(Regex::backtracking_degree("(\\w+)_(\\d+)"), 3);
    EXPECT_EQ(Regex::backtracking_degree("abc"), 1);
    EXPECT_EQ(Regex::backtracking_degree("a?b{2}c{1,3}"), 3);
    EXPECT_EQ(Regex::backtracking_degree("(a+)+$"), -1);
    EXPECT_EQ(Regex::backtracking_degree("(a*b)*"), -1);
    EXPECT_EQ(Regex::backtracking_degree("(a|b)*"), -1);
    EXPECT_EQ(Regex::backtracking_degree("(?=a)a"), -1);
    EXPECT_EQ(Regex::backtracking_degree("(\\w+)?x"), 2);
}

// Eight repeats can share 60 letters in over 800 million ways, and none of them reaches the "!"
// because of the space before it. So a pattern without nesting can also run out of time, and it is
// then unusable like the nested one.
TEST(Regex, LongSubjectsOfPolynomialPatternsStillHaveTheTimeLimit) {
    // Many sequential repeats over the same characters blow up without nesting.
    Regex re(QStringLiteral("\\w*\\w*\\w*\\w*\\w*\\w*\\w*\\w*!"), false);
    ASSERT_TRUE(re.compiles());
    EXPECT_TRUE(re.needs_time_limit(40));
    EXPECT_FALSE(re.replace_all(QString(60, u'a') + QStringLiteral(" !"), RegexTemplate("x", 0))
                     .has_value());
    EXPECT_FALSE(re.is_usable());
    // Two repeats and a small number need no limit, so the answer depends on the pattern and is
    // not simply yes.
    EXPECT_FALSE(Regex(QStringLiteral("(\\w+)_(\\d+)"), false).needs_time_limit(30));
}

} // namespace

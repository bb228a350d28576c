/*
 * Runs find-and-replace transforms over single name parts, in plain and in regular expression
 * mode. Two tables feed one parameterised test that sets the options through setters, and both
 * cover case, first match only, missing replacements and composed against decomposed letters. The
 * remaining tests cover what a table row can't show: patterns that fail, settings changed after
 * use, the choice of file part, and one transform called from several threads.
 */
#include "app/models/vantlers/search_replace_vantler.h"
#include "support/case_printer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// These look the same but differ in code units: U+00E9 is one, e with U+0301 is two. Byte escapes
// keep the forms apart even if an editor normalises the source text.
const QString kPre = QString::fromUtf8("\xC3\xA9");  // é
const QString kDec = QString::fromUtf8("e\xCC\x81"); // e + combining acute

struct Case {
    const char* label;
    bool regex;
    // An absent search string acts like an empty one and leaves the part alone. An absent
    // replacement removes what was found.
    std::optional<QString> search;
    std::optional<QString> replace;
    bool case_sensitive;
    bool first_only;
    QString part;
    QString expected;
};

// Found by the test library through argument-dependent lookup, so it has to stay in the namespace
// of Case.
void PrintTo(const Case& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.label) << (c.regex ? " (regex)" : "");
}

class Replaces : public ::testing::TestWithParam<Case> {};

TEST_P(Replaces, GiveTheExpectedPart) {
    const auto& c = GetParam();
    SearchReplaceVantler v;
    v.setSearchString(c.search);
    v.setReplaceString(c.replace);
    v.setCaseSensitive(c.case_sensitive);
    v.setReplaceFirstMatchOnly(c.first_only);
    v.setSearchRegEx(c.regex);
    EXPECT_EQ(v.stringByRenamingString(c.part, c.part, 0), c.expected) << c.label;
}

// In plain mode $1 is ordinary text, so "xa" becomes "x$1". A slash in the search string finds a
// colon in the part, as "a/b" does in "a:b", and the regex table expects the same.
INSTANTIATE_TEST_SUITE_P(
    Plain, Replaces,
    ::testing::Values(
        Case{"empty search", false, QString(""), QString("x"), false, false, "abc", "abc"},
        Case{"no search", false, std::nullopt, QString("x"), false, false, "abc", "abc"},
        Case{"ignoring case", false, QString("PHOTO"), QString("img"), false, false, "Photo photo",
             "img img"},
        Case{"case sensitive", false, QString("PHOTO"), QString("img"), true, false, "Photo photo",
             "Photo photo"},
        Case{"first only", false, QString("a"), QString("b"), false, true, "a-a-a", "b-a-a"},
        Case{"first only, no hit", false, QString("z"), QString("b"), false, true, "a-a-a",
             "a-a-a"},
        Case{"literal replacement", false, QString("a"), QString("$1"), false, false, "xa", "x$1"},
        Case{"slash finds colon", false, QString("a/b"), QString("c"), false, false, "a:b", "c"},
        Case{"no replacement removes", false, QString("b"), std::nullopt, false, false, "abc",
             "ac"},
        Case{"precomposed finds decomposed", false, kPre, QString("e"), true, false, "caf" + kDec,
             "cafe"},
        Case{"decomposed finds precomposed", false, kDec, QString("e"), true, false, "caf" + kPre,
             "cafe"}));

// A global ".*" would match "abc" and then the empty text at its end, giving "xx", yet one "x" is
// expected for ".*" and "(.*)". With first only, "\d*" on "12ab" does replace both "12" and the
// empty match right after it, which gives "xxab".
INSTANTIATE_TEST_SUITE_P(
    Regex, Replaces,
    ::testing::Values(
        Case{"empty pattern", true, QString(""), QString("x"), false, false, "abc", "abc"},
        Case{".* once", true, QString(".*"), QString("x"), false, false, "abc", "x"},
        Case{"(.*) once", true, QString("(.*)"), QString("[$1]"), false, false, "abc", "[abc]"},
        Case{"other patterns unaltered", true, QString(".+"), QString("x"), false, false, "abc",
             "x"},
        Case{"ignoring case", true, QString("ABC"), QString("x"), false, false, "abc", "x"},
        Case{"case sensitive", true, QString("ABC"), QString("x"), true, false, "abc", "abc"},
        Case{"first only", true, QString("b"), QString("x"), false, true, "abab", "axab"},
        Case{"first and empty at its end", true, QString("\\d*"), QString("x"), false, true, "12ab",
             "xxab"},
        Case{"swap groups", true, QString("(\\w+)-(\\w+)"), QString("$2-$1"), false, false,
             "foo-bar", "bar-foo"},
        Case{"no template deletes", true, QString("\\d"), std::nullopt, false, false, "a1b2", "ab"},
        Case{"slash in pattern", true, QString("a/b"), QString("c"), false, false, "a:b", "c"},
        // The pattern is matched in the form the name uses.
        Case{"decomposed pattern, composed name", true, kDec, QString("e"), true, false,
             "caf" + kPre, "cafe"},
        Case{"composed pattern, decomposed name", true, kPre, QString("e"), true, false,
             "caf" + kDec, "cafe"},
        Case{"composed both", true, kPre, QString("e"), true, false, "caf" + kPre, "cafe"}));

TEST(SearchReplaceVantler, APatternThatDoesNotCompileLogsAndKeepsThePart) {
    LogCapture log;
    auto v = Vantler::vantlerForReplacingRegex("(", "x", true);
    EXPECT_EQ(v->stringByRenamingString("a(b", "", 0), QStringLiteral("a(b"));
    EXPECT_EQ(v->stringByRenamingString("c", "", 0), QStringLiteral("c"));
    const QStringList lines = log.lines();
    // Two renames leave two lines. This has to be an assertion that stops the test, because
    // lines[0] is read next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("encountered error in Find & Replace: U_REGEX"));
}

TEST(SearchReplaceVantler, APatternThatRunsOutOfTimeIsTreatedAsInvalid) {
    LogCapture log;
    // The nested plus signs can split 40 letters in 2^39 ways, and the final "!" makes each of
    // them fail at the $, so matching runs into the time limit.
    auto v = Vantler::vantlerForReplacingRegex("(a+)+$", "x", true);
    const QString evil = QString(40, u'a') + u'!';
    EXPECT_EQ(v->stringByRenamingString(evil, "", 0), evil);
    // Later names are left alone at once instead of running into the limit again.
    EXPECT_EQ(v->stringByRenamingString(QStringLiteral("aaa"), "", 0), QStringLiteral("aaa"));
    EXPECT_TRUE(log.contains("encountered error in Find & Replace: U_REGEX_TIME_OUT"));
}

TEST(SearchReplaceVantler, FactoriesAndTheSplitStep) {
    auto v = Vantler::vantlerForReplacingString("e.j", "X", false);
    EXPECT_FALSE(v->searchRegEx());
    v->setFilePart(VTFilePartNameAndExtension);
    // In plain mode the dot is only a dot. "e.j" spans name and extension, so it is found when the
    // part is the full name: "nam", "X", "pg".
    EXPECT_EQ(v->stringByRenamingItemAtPath("/a/name.jpg", 0), QStringLiteral("namXpg"));
    v->setFilePart(VTFilePartNameOnly);
    // Here the part is just "name", which has no "e.j" in it.
    EXPECT_EQ(v->stringByRenamingItemAtPath("/a/name.jpg", 0), QStringLiteral("name.jpg"));
    EXPECT_TRUE(Vantler::vantlerForReplacingRegex("a", "b", true)->searchRegEx());
}

TEST(SearchReplaceVantler, ChangingASettingAfterUseTakesEffect) {
    SearchReplaceVantler v;
    v.setSearchString(QStringLiteral("a"));
    v.setReplaceString(QStringLiteral("b"));
    // This first rename puts the transform to use, so anything it prepared from its settings has
    // to be renewed by the setters below. The results go from "bb" to "ba" to "ab".
    EXPECT_EQ(v.stringByRenamingString("aa", "", 0), QStringLiteral("bb"));
    v.setReplaceFirstMatchOnly(true);
    EXPECT_EQ(v.stringByRenamingString("aa", "", 0), QStringLiteral("ba"));
    v.setSearchRegEx(true);
    v.setSearchString(QStringLiteral("a$"));
    EXPECT_EQ(v.stringByRenamingString("aa", "", 0), QStringLiteral("ab"));
}

TEST(SearchReplaceVantler, OneTransformServesSeveralThreads) {
    auto v = Vantler::vantlerForReplacingRegex("(\\d+)", "<$1>", true);
    // The workers only count mismatches, and the result is checked on the main thread once they
    // have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int i = 0; i < 1000; ++i)
                if (v->stringByRenamingString(QStringLiteral("f%1").arg(i * k), "", 0) !=
                    QStringLiteral("f<%1>").arg(i * k))
                    ++wrong;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

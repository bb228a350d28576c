// The rules of names in paths, over the odd names, and the transforms, the batch executor, the file
// records and the toolkit answering by them alike.
#include "platform/path_names.h"

#include "Foundation/ns_string_additions.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_vantler.h"
#include "qk_file_wrapper.h"

#include "support/case_printer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One path with the answers expected for it. The same row drives the path functions and the code
// built on them, so a changed rule shows up wherever the two disagree.
struct PathCase {
    const char* label;
    QString path;
    QString last;
    // The folder is "." for a bare name and "/" for an item at the root, as well as for the root
    // itself.
    QString folder;
    QString base;
    std::optional<QString> extension; // none: no extension dot at all
    QString numbered;                 // the second candidate of a free name
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Failures then show the label.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.label;
}

class PathNames : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathNames, SplitJoinAndNumber) {
    const PathCase& c = GetParam();
    EXPECT_EQ(platform::last_path_component(c.path), c.last);
    EXPECT_EQ(platform::last_path_component_view(c.path).toString(), c.last);
    EXPECT_EQ(platform::folder_of(c.path), c.folder);
    // A sibling is defined by the two other functions: the folder of the path joined with the new
    // name.
    EXPECT_EQ(platform::sibling_path(c.path, QStringLiteral("n")),
              platform::path_in_folder(c.folder, QStringLiteral("n")));
    const qsizetype dot = platform::extension_dot_index(c.last);
    // The dot index separates two cases that extension_view shows alike: "notes." has a dot and an
    // empty extension, "README" has no dot at all.
    EXPECT_EQ(dot >= 0, c.extension.has_value());
    EXPECT_EQ(platform::base_name_view(c.last).toString(), c.base);
    EXPECT_EQ(platform::extension_view(c.last).toString(), c.extension.value_or(QString()));
    // Numbering starts at 2: candidate 1 is the name itself. Later numbers go before the extension
    // dot, so "archive.tar.gz" becomes "archive.tar 2.gz".
    EXPECT_EQ(platform::numbered_name(c.last, 1), c.last);
    EXPECT_EQ(platform::numbered_name(c.last, 2), c.numbered);
}

TEST_P(PathNames, EveryUserAnswersAlike) {
    const PathCase& c = GetParam();
    // The transforms' split.
    EXPECT_EQ(Vantler::lastPathComponent(c.path), c.last);
    EXPECT_EQ(Vantler::extensionDotIndex(c.last), platform::extension_dot_index(c.last));
    // The batch executor's free names.
    EXPECT_EQ(uniqueNameCandidate(c.last, 2), c.numbered);
    // The toolkit's path additions.
    if (c.last != QLatin1String("/")) {
        EXPECT_EQ(NSString::pathExtension(c.path), c.extension.value_or(QString()));
        // The expected result is worked out without trailing slashes. "/d/Tools.app/" is trimmed
        // to 12 characters; taking off the extension's 3 and the dot leaves 8, "/d/Tools". With no
        // extension the path must come back untouched, trailing slashes included, as for
        // "/d/Plain//".
        QString trimmed = c.path;
        while (trimmed.endsWith(QLatin1Char('/')))
            trimmed.chop(1);
        if (c.extension)
            EXPECT_EQ(NSString::stringByDeletingPathExtension(c.path),
                      trimmed.left(trimmed.size() - c.extension->size() - 1));
        else
            EXPECT_EQ(NSString::stringByDeletingPathExtension(c.path), c.path);
    }
    // The file records' folder (records are made from absolute paths).
    if (c.path.startsWith(QLatin1Char('/')) && !c.path.endsWith(QLatin1Char('/'))) {
        EXPECT_EQ(QKFileWrapper(c.path).dirName(), c.folder);
    }
}

// The letter stays as two code units, so a mark standing right before the dot must not keep that
// dot from starting the extension.
const QString kE = QStringLiteral("e\u0301");       // "e" and a combining acute accent
// A dot with a mark on it counts as part of the name, not as a separator. "x", this dot and "y"
// therefore have no extension, and in the case with an earlier plain dot the split falls on that
// one, leaving the base "a".
const QString kDotMark = QStringLiteral(".\u0308"); // a dot carrying a combining diaeresis

// The label becomes the last part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    OddNames, PathNames,
    ::testing::Values(
        PathCase{"plain", "/d/report.pdf", "report.pdf", "/d", "report", "pdf", "report 2.pdf"},
        PathCase{"no_extension", "/d/README", "README", "/d", "README", std::nullopt, "README 2"},
        PathCase{"trailing_dot", "/d/notes.", "notes.", "/d", "notes", "", "notes 2."},
        PathCase{"leading_dot", "/d/.profile", ".profile", "/d", ".profile", std::nullopt,
                 ".profile 2"},
        PathCase{"leading_dot_and_extension", "/d/.hidden.txt", ".hidden.txt", "/d", ".hidden",
                 "txt", ".hidden 2.txt"},
        PathCase{"several_dots", "/d/archive.tar.gz", "archive.tar.gz", "/d", "archive.tar", "gz",
                 "archive.tar 2.gz"},
        PathCase{"combining_mark_before_the_dot", "/d/caf" + kE + ".txt", "caf" + kE + ".txt", "/d",
                 "caf" + kE, "txt", "caf" + kE + " 2.txt"},
        PathCase{"dot_carrying_a_mark", "/d/x" + kDotMark + "y", "x" + kDotMark + "y", "/d",
                 "x" + kDotMark + "y", std::nullopt, "x" + kDotMark + "y 2"},
        PathCase{"mark_after_the_last_real_dot", "/d/a.b" + kDotMark + "c", "a.b" + kDotMark + "c",
                 "/d", "a", "b" + kDotMark + "c", "a 2.b" + kDotMark + "c"},
        PathCase{"bare_name", "photo.jpg", "photo.jpg", ".", "photo", "jpg", "photo 2.jpg"},
        PathCase{"folder_ending_in_slash", "/d/Tools.app/", "Tools.app", "/d", "Tools", "app",
                 "Tools 2.app"},
        PathCase{"folder_ending_in_slashes", "/d/Plain//", "Plain", "/d", "Plain", std::nullopt,
                 "Plain 2"},
        PathCase{"at_the_root", "/top.txt", "top.txt", "/", "top", "txt", "top 2.txt"},
        PathCase{"doubled_slash", "/d//x.txt", "x.txt", "/d", "x", "txt", "x 2.txt"},
        PathCase{"the_root", "/", "/", "/", "/", std::nullopt, "/ 2"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// A folder that already ends in a slash, the root included, must not gain a second one. An empty
// folder adds no slash, since "/x" would turn a relative name into an absolute path.
TEST(PathNames, FoldersAndNamesJoinWithOneSlash) {
    EXPECT_EQ(platform::path_in_folder(QStringLiteral("/d"), QStringLiteral("x")),
              QStringLiteral("/d/x"));
    EXPECT_EQ(platform::path_in_folder(QStringLiteral("/d/"), QStringLiteral("x")),
              QStringLiteral("/d/x"));
    EXPECT_EQ(platform::path_in_folder(QStringLiteral("/"), QStringLiteral("x")),
              QStringLiteral("/x"));
    EXPECT_EQ(platform::path_in_folder(QString(), QStringLiteral("x")), QStringLiteral("x"));
    // An empty path gives an empty folder, unlike a bare name, whose folder is ".".
    EXPECT_EQ(platform::folder_of(QString()), QString());
    EXPECT_EQ(platform::last_path_component(QString()), QString());
}

} // namespace

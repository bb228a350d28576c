/*
 * Checks the renaming of files by a two-column text file that maps current names to new ones. A
 * test writes a small file into a temporary folder, points a SpreadsheetAction at it, and asks for
 * the new name of a path under /d/. Writing again under the default name changes the content
 * behind a path the action already holds, which is how re-reading and failed reads are set up.
 * Other tests send the pairs through an ActionRecord and back, without the file.
 */
#include "action_test_support.h"
#include "app/core/chain_vantler.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/spreadsheet_action.h"
#include "support/case_printer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class Spreadsheet : public ::testing::Test {
protected:
    // Truncates, so a second call with the same name replaces the content while the returned path
    // stays the same. The open is checked with EXPECT_TRUE because googletest's fatal ASSERT
    // macros need a function that returns void.
    QString write(const QByteArray& content, const QString& name = QStringLiteral("pairs.csv")) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        return path;
    }
    QString rename(SpreadsheetAction& a, const QString& name) { return renamed(a, "/d/" + name); }
    // googletest builds a new fixture object for each test, so no test sees another's file.
    QTemporaryDir dir;
};

TEST_F(Spreadsheet, RenamesByThePairsOfTheFile) {
    SpreadsheetAction a;
    a.set_path(write("a.txt,b.txt\nc.txt,d.txt\n"));
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("b.txt"));
    EXPECT_EQ(rename(a, "c.txt"), QStringLiteral("d.txt"));
    EXPECT_EQ(rename(a, "e.txt"), QStringLiteral("e.txt"));
    // The lookup is case sensitive: the row for a.txt does not apply to A.TXT.
    EXPECT_EQ(rename(a, "A.TXT"), QStringLiteral("A.TXT"));
}

struct RowsCase {
    const char* label;
    QByteArray content;
    bool skip_headers;
    QVariantMap expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowsCase.
void PrintTo(const RowsCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.label);
}

class SpreadsheetRows : public Spreadsheet, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(SpreadsheetRows, GiveThePairs) {
    SpreadsheetAction a;
    // Set before the path, so that the header setting holds however early the file is read.
    a.set_skip_headers(GetParam().skip_headers);
    a.set_path(write(GetParam().content));
    // toMap sorts by key, so these cases compare the pairs but not their order.
    EXPECT_EQ(a.pairs().toMap(), GetParam().expected) << GetParam().label;
}

// A third field is ignored, and a lone field is kept as a pair with an invalid QVariant. Fields
// are taken raw: the space in " b.txt" and the quotes around "c" stay part of the names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetRows,
    ::testing::Values(
        RowsCase{"header skipped", "Old,New\na.txt,b.txt\n", true, {{"a.txt", "b.txt"}}},
        RowsCase{
            "header kept", "Old,New\na.txt,b.txt\n", false, {{"Old", "New"}, {"a.txt", "b.txt"}}},
        RowsCase{"three fields", "a.txt,b.txt,c.txt\n", false, {{"a.txt", "b.txt"}}},
        RowsCase{"one field", "a.txt\n", false, {{"a.txt", QVariant()}}},
        RowsCase{"later row wins", "a.txt,x.txt\na.txt,y.txt\n", false, {{"a.txt", "y.txt"}}},
        RowsCase{"raw fields",
                 "a.txt, b.txt\n\"c\",d\n",
                 false,
                 {{"a.txt", " b.txt"}, {"\"c\"", "d"}}}));

TEST_F(Spreadsheet, OneFieldRowsAndUnsafeNewNamesRenameNothing) {
    SpreadsheetAction a;
    // The rows give, in order, no new name, an empty one, the parent folder, a path with
    // separators and the current folder. None can serve as a file name, so each file keeps its
    // name.
    a.set_path(write("a.txt\nb.txt,\nc.txt,..\nd.txt,../../x\ne.txt,.\n"));
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        EXPECT_EQ(rename(a, name), QString::fromUtf8(name));
}

TEST_F(Spreadsheet, TheNameMatchedIsTheOneTheChainMadeSoFar) {
    SpreadsheetAction sheet;
    sheet.set_path(write("a.txt,b.txt\n"));
    FindReplaceAction find;
    find.set_search_string(QStringLiteral("a"));
    find.set_replace_string(QStringLiteral("z"));
    // The order matters: find turns a.txt into z.txt first, and the sheet has no row for z.txt.
    // Were the sheet to match the name on disk, the result would be b.txt.
    ChainVantler chain({find.vantler(), sheet.vantler()});
    EXPECT_EQ(chain.stringByRenamingItemAtPath("/d/a.txt", 0), QStringLiteral("z.txt"));
}

TEST_F(Spreadsheet, MalformedOrUnreadableFilesKeepTheStoredPairs) {
    SpreadsheetAction a;
    a.set_skip_headers(true);
    a.set_path(write("Old,New\na.txt,b.txt\n"));
    // This first good read fills the stored pairs that the rest of the test falls back on.
    ASSERT_EQ(rename(a, "a.txt"), QStringLiteral("b.txt"));
    LogCapture log;
    // The last row has one field under a header of two. As a.txt leads to b.txt in this file too,
    // the log check at the end is what shows that the stored pairs were used.
    write("Old,New\na.txt,b.txt\nc.txt\n");
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("b.txt"));
    // The content is whole again, so the missing read permission is the one reason left for a
    // failed read.
    write("Old,New\na.txt,b.txt\n");
    ASSERT_EQ(::chmod(QFile::encodeName(a.path()).constData(), 0), 0);
    if (!QFile(a.path()).open(QIODevice::ReadOnly)) { // root reads anyway
        EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("b.txt"));
    }
    // When run as root the chmod does not stop the read, so the message then has to come from the
    // malformed file.
    EXPECT_TRUE(log.contains("keeping the stored pairs"));
}

TEST_F(Spreadsheet, RecordHoldsThePairsButNoPathAndReadsBack) {
    SpreadsheetAction a;
    a.set_path(write("a.txt,b.txt\n"));
    const ActionRecord record = ActionRecord::from_json(a.to_h().to_json());
    EXPECT_EQ(QString::fromStdString(record.to_json().dump()),
              R"({"identifier":"spreadsheet","pairs":{"a.txt":"b.txt"}})");
    SpreadsheetAction b;
    b.assign_from_h(record);
    // With an empty path there is no file to read, so the rename below can come from the record's
    // pairs alone.
    EXPECT_EQ(b.path(), QString());
    EXPECT_EQ(rename(b, "a.txt"), QStringLiteral("b.txt"));
    // The path is no setting a record may carry.
    SpreadsheetAction c;
    EXPECT_THROW(c.assign_from_h(ActionRecord{{"identifier", "spreadsheet"}, {"path", a.path()}}),
                 ActionRecordError);
}

// The pairs keep the order in which their current names were first read from the file (a
// later row for a name changes its new name, not its place), through the preset's record and
// back, and a record written before (its pairs in key order) reads in the order it holds.
TEST_F(Spreadsheet, PairsKeepTheOrderOfFirstReadingThroughTheRecord) {
    SpreadsheetAction a;
    a.set_path(write("c.txt,1.txt\na.txt,2.txt\nb.txt,3.txt\na.txt,4.txt\n"));
    // Differs from key order on purpose: a container that sorts its keys would give a, b, c.
    const QStringList file_order{"c.txt", "a.txt", "b.txt"};
    EXPECT_EQ(a.name_pairs().keys(), file_order);
    EXPECT_EQ(a.name_pairs().value(QStringLiteral("a.txt")), QVariant(QStringLiteral("4.txt")))
        << "the later row still wins";
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("4.txt"));
    const std::string text = a.to_h().to_json().dump();
    EXPECT_EQ(
        text,
        R"({"identifier":"spreadsheet","pairs":{"c.txt":"1.txt","a.txt":"4.txt","b.txt":"3.txt"}})");
    SpreadsheetAction b;
    // ordered_json keeps keys as they stand in the text, where plain nlohmann::json would sort
    // them and lose the order under test.
    b.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(text)));
    EXPECT_EQ(b.name_pairs().keys(), file_order);
    EXPECT_EQ(b.to_h().to_json().dump(), text) << "written back as read";
    EXPECT_EQ(rename(b, "a.txt"), QStringLiteral("4.txt"));
    SpreadsheetAction sorted;
    // The null for b.txt keeps its place among the pairs but renames nothing.
    sorted.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"spreadsheet","pairs":{"a.txt":"x.txt","b.txt":null,"c.txt":"z.txt"}})")));
    EXPECT_EQ(sorted.name_pairs().keys(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(rename(sorted, "c.txt"), QStringLiteral("z.txt"));
    EXPECT_EQ(rename(sorted, "b.txt"), QStringLiteral("b.txt"));
    // Pairs handed in as a plain dictionary (code, older readers) keep working.
    SpreadsheetAction given;
    given.set_pairs(QVariantMap{{"b.txt", "y.txt"}, {"a.txt", "x.txt"}});
    EXPECT_EQ(given.pairs().toMap(), (QVariantMap{{"a.txt", "x.txt"}, {"b.txt", "y.txt"}}));
    EXPECT_EQ(rename(given, "b.txt"), QStringLiteral("y.txt"));
}

TEST_F(Spreadsheet, ChangesOnDiskArePickedUpAtTheNextRebuild) {
    SpreadsheetAction a;
    a.set_path(write("a.txt,b.txt\n"));
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("b.txt"));
    // Attached after the path is set, so that announcement is not counted.
    Announcements seen(&a);
    write("a.txt,c.txt\n");
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("c.txt"));
    EXPECT_EQ(seen.count, 0); // re-reading the file is no change of a setting
}

TEST_F(Spreadsheet, PairsOfTheWrongKindFromARecordRenameNothing) {
    SpreadsheetAction a;
    // The number 5 is no name, so a.txt is left alone, while the valid pair beside it still works.
    a.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"spreadsheet","pairs":{"a.txt":5,"b.txt":"c.txt"}})")));
    EXPECT_EQ(rename(a, "a.txt"), QStringLiteral("a.txt"));
    EXPECT_EQ(rename(a, "b.txt"), QStringLiteral("c.txt"));
    // A list in place of the object does not leave the earlier pairs standing: b.txt is no longer
    // renamed.
    a.assign_from_h(ActionRecord::from_json(
        nlohmann::ordered_json::parse(R"({"identifier":"spreadsheet","pairs":[1,2]})")));
    EXPECT_EQ(rename(a, "b.txt"), QStringLiteral("b.txt"));
}

} // namespace

// Where a parked item goes back to, in a real folder, with the moves refused as a disk would.
#include "app/core/parked_item.h"

#include "platform/file_rename.h"
#include "support/file_fixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace {

using file_fixtures::write_file;

struct PutBackCase {
    // Becomes part of the test's name, where GoogleTest allows letters, digits and underscores and
    // needs each name to be unique.
    const char* name;
    QStringList present;            // names already in the folder
    bool intended;                  // whether the item is to take its new name "new.txt"
    // A name found here gets its error without touching the disk; other names go to the real
    // rename.
    std::map<QString, int> refused; // a name the disk refuses, and with what
    QString expected;               // where it ends ("": it stays where it is)
    int expected_error;
    QStringList tried; // the names it was moved towards, in order
};

class PutBack : public ::testing::TestWithParam<PutBackCase> {};

// The function under test moves the item only through the callback, so the callback can record
// each attempt and stand in for a disk that refuses.
TEST_P(PutBack, TakesTheFirstNameItMay) {
    const PutBackCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temporary = dir.filePath(QStringLiteral(".vantler-swap-1"));
    write_file(temporary, "item");
    for (const QString& name : c.present)
        write_file(dir.filePath(name), "other");
    QStringList tried;
    // Not a value that a case expects, so a call that leaves the error unset fails even where the
    // move succeeds.
    int error = -1;
    const QString now_at = put_back_parked_item(
        dir.filePath(QStringLiteral("old.txt")),
        c.intended ? dir.filePath(QStringLiteral("new.txt")) : QString(),
        [&](const QString& target) {
            // The bare name is enough to compare, since the temporary folder has a different path
            // on each run.
            const QString name = QFileInfo(target).fileName();
            tried << name;
            if (const auto it = c.refused.find(name); it != c.refused.end())
                return it->second;
            return platform::rename_no_replace(temporary, target);
        },
        &error);
    // An empty name given to filePath would yield the folder itself, so staying put is compared
    // with an empty string.
    EXPECT_EQ(now_at, c.expected.isEmpty() ? QString() : dir.filePath(c.expected));
    EXPECT_EQ(error, c.expected_error);
    EXPECT_EQ(tried, c.tried);
    // The item must be in one place: gone from its temporary name if it was moved, still there if
    // not.
    EXPECT_EQ(platform::item_exists(temporary), c.expected.isEmpty());
}

// A numbered name seen to exist is passed without an attempt, so old 2.txt is missing from tried
// in the third case; one that turns out taken during the move is in tried, with old 3.txt next. A
// refusal of new.txt or old.txt lets the search go on, but EROFS on the free name old 2.txt ends
// it and is the error reported.
INSTANTIATE_TEST_SUITE_P(
    ParkedItems, PutBack,
    ::testing::Values(
        PutBackCase{"ItsNewNameWhenFree", {}, true, {}, "new.txt", 0, {"new.txt"}},
        PutBackCase{"ItsOriginalWhenTheNewNameIsTaken",
                    {"new.txt"},
                    true,
                    {},
                    "old.txt",
                    0,
                    {"new.txt", "old.txt"}},
        PutBackCase{"ItsOriginalWhenItHasNoNewName", {}, false, {}, "old.txt", 0, {"old.txt"}},
        PutBackCase{"AFreeNameWhenBothAreTakenPassingNamesThatExist",
                    {"new.txt", "old.txt", "old 2.txt"},
                    true,
                    {},
                    "old 3.txt",
                    0,
                    {"new.txt", "old.txt", "old 3.txt"}},
        PutBackCase{"ANameRefusedForAReasonOfItsOwnIsPassed",
                    {},
                    true,
                    {{"new.txt", ENAMETOOLONG}, {"old.txt", EACCES}},
                    "old 2.txt",
                    0,
                    {"new.txt", "old.txt", "old 2.txt"}},
        PutBackCase{"AFreeNameTakenMeanwhileIsPassed",
                    {"old.txt"},
                    false,
                    {{"old 2.txt", EEXIST}},
                    "old 3.txt",
                    0,
                    {"old.txt", "old 2.txt", "old 3.txt"}},
        PutBackCase{"AFolderThatRefusesFreeNamesLeavesItWhereItIs",
                    {},
                    false,
                    {{"old.txt", EROFS}, {"old 2.txt", EROFS}},
                    "",
                    EROFS,
                    {"old.txt", "old 2.txt"}}),
    [](const ::testing::TestParamInfo<PutBackCase>& info) { return std::string(info.param.name); });

} // namespace

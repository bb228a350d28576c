/*
 * Checks renaming on real files in temporary folders: the form that refuses an existing target,
 * the form that replaces it, and the desktop forms, which take a new name where the others take a
 * path. Calls that change something return 0 or an errno value, and the tests then look at the
 * disk to see that nothing was lost or left over. The tests of FileRenameTest run twice, with the
 * kernel's no-replace flag in use and with it reported as refused, and expect the same results.
 * The last two need a special volume and are skipped where it cannot be mounted; they also follow
 * what a ParkListener hears while an item is under a temporary name.
 */
#include "platform/file_rename.h"
#include "support/file_fixtures.h"
#include "support/no_flags_volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace platform;

namespace {

using file_fixtures::read_file;
using file_fixtures::write_file;

// The parameter says whether the no-replace flag is to count as refused. With true, a rename has
// to manage without it and still keep every promise tested here.
class FileRenameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        set_no_replace_flag_refused_for_testing(GetParam());
    }
    // The switch is not part of the fixture and would outlast it, so it is put back for the tests
    // that run next.
    void TearDown() override { set_no_replace_flag_refused_for_testing(false); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST(FileNames, ASlashOfANewNameIsWrittenAsAColon) {
    EXPECT_EQ(filesystem_name_from_display(QStringLiteral("2024/05/01 notes")),
              QStringLiteral("2024:05:01 notes"));
    // A colon stays as it is, so "a/b" and "a:b" end up as the same stored name and the change
    // cannot be undone from the name alone.
    EXPECT_EQ(filesystem_name_from_display(QStringLiteral("a:b")), QStringLiteral("a:b"));
}

TEST(FileNames, NamesThatCouldLeaveTheFolderOrCannotBeStoredAreRefused) {
    // The names are checked as they would be stored, after any slash has been turned into a colon,
    // so a slash still present here is refused. The limit is on bytes and not on characters.
    const struct {
        QString name;
        NameProblem problem;
    } cases[] = {
        {QString(), NameProblem::Empty},
        {QStringLiteral("."), NameProblem::Dot},
        {QStringLiteral(".."), NameProblem::DotDot},
        {QStringLiteral("a/b"), NameProblem::ContainsSlash},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), NameProblem::ContainsNul},
        {QString(256, QLatin1Char('x')), NameProblem::TooLong},
        // 128 two-byte characters are 256 bytes, though only 128 characters.
        {QString(128, QChar(0x00E9)), NameProblem::TooLong},
        // Three bytes each: 85 of them fill the 255 bytes, one more is too many.
        {QString(85, QChar(0x20AC)), NameProblem::None},
        {QString(86, QChar(0x20AC)), NameProblem::TooLong},
        {QString(255, QLatin1Char('x')), NameProblem::None},
        {QStringLiteral("..."), NameProblem::None},
        {QStringLiteral(".hidden"), NameProblem::None},
        {QStringLiteral("a:b"), NameProblem::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_filesystem_name(c.name), c.problem) << c.name.toStdString();
}

TEST_P(FileRenameTest, NoReplaceRenameRefusesEveryExistingItem) {
    write_file(path("a"), "A");
    write_file(path("b"), "B");
    // The link's target does not exist. A check that follows links would call this name free, and
    // the rename would then destroy the link.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path("dangling")).constData()), 0);

    EXPECT_EQ(rename_no_replace(path("a"), path("b")), EEXIST);
    EXPECT_EQ(rename_no_replace(path("a"), path("dangling")), EEXIST);
    // An error code alone would not show that both files are untouched, so their contents are read
    // too.
    EXPECT_EQ(read_file(path("a")), "A");
    EXPECT_EQ(read_file(path("b")), "B");
    EXPECT_TRUE(item_exists(path("dangling")));

    EXPECT_EQ(rename_no_replace(path("a"), path("c")), 0);
    EXPECT_EQ(read_file(path("c")), "A");
    EXPECT_FALSE(item_exists(path("a")));
}

TEST_P(FileRenameTest, RenamesTellTheIdentityOfTheItemTheyMovedAndNoneWhenRefused) {
    write_file(path("a"), "A");
    write_file(path("taken"), "T");
    // Taken before any rename, to compare with what the renames report: a rename moves the item
    // itself, so its identity stays the same under each new name.
    const auto a = item_id(path("a"));
    ASSERT_TRUE(a);
    std::optional<ItemId> moved;
    EXPECT_EQ(rename_no_replace(path("a"), path("taken"), &moved), EEXIST);
    // A refused rename moved nothing, so it must not report an identity that a caller could
    // record.
    EXPECT_FALSE(moved);
    // A name beyond ASCII goes to the file system in the same bytes as any other path.
    const QString accented = dir.path() + QStringLiteral("/caf\u00e9 \u20ac");
    EXPECT_EQ(rename_no_replace(path("a"), accented, &moved), 0);
    EXPECT_EQ(moved, a);
    EXPECT_TRUE(QFileInfo::exists(accented));
    // Emptied so that the value checked next can only come from the second rename.
    moved.reset();
    EXPECT_EQ(rename_replacing(accented, path("taken"), &moved), 0);
    EXPECT_EQ(moved, a);
    EXPECT_EQ(read_file(path("taken")), "A");
}

// POSIX rename does nothing and reports success when both names are links to the same file. A
// caller would then believe that "a" is gone while both names still exist, so the case has to be
// reported as a collision.
TEST_P(FileRenameTest, HardLinkOfTheSameFileIsStillACollision) {
    write_file(path("a"), "A");
    ASSERT_EQ(
        ::link(QFile::encodeName(path("a")).constData(), QFile::encodeName(path("b")).constData()),
        0);
    EXPECT_EQ(rename_no_replace(path("a"), path("b")), EEXIST);
    EXPECT_TRUE(item_exists(path("a")));
}

TEST_P(FileRenameTest, DesktopRenameRefusesExistingItemsAndRenamesOtherwise) {
    write_file(path("a"), "A");
    write_file(path("b"), "B");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(path("dangling")).constData()), 0);
    // The second argument is a name and not a path: the item stays in its folder.
    EXPECT_EQ(set_display_name(path("a"), QStringLiteral("b")), EEXIST);
    EXPECT_EQ(set_display_name(path("a"), QStringLiteral("dangling")), EEXIST);
    EXPECT_EQ(read_file(path("b")), "B");
    EXPECT_EQ(set_display_name(path("a"), QStringLiteral("c d")), 0);
    EXPECT_EQ(read_file(path("c d")), "A");
}

// The system's own rename refuses to put a folder over something that is no folder, so the old
// item has to make way first. That is the moment at which following a link would do harm.
TEST_P(FileRenameTest, AgreedReplaceOfAnItemThatIsNoFolderByAFolderNeverFollowsALink) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    // The file behind the link. It would be lost if the folder linked to were removed in place of
    // the link.
    write_file(path("elsewhere/f"), "precious");
    const struct {
        const char* name;
        const char* link_to; // none: a plain file
    } cases[] = {{"to-folder", "elsewhere"}, {"dangling", "nowhere"}, {"file", nullptr}};
    // Each round makes a new S, because the round before has moved its own away.
    for (const auto& c : cases) {
        const QString target = path(QString::fromLatin1(c.name));
        if (c.link_to)
            ASSERT_EQ(::symlink(c.link_to, QFile::encodeName(target).constData()), 0);
        else
            write_file(target, "file");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("S")));
        write_file(path("S/f"), "S-f");
        EXPECT_EQ(rename_replacing(path("S"), target), 0) << c.name;
        // The name now stands for the folder that was moved; the link or file that had it is gone.
        EXPECT_TRUE(is_directory(target)) << c.name;
        EXPECT_EQ(read_file(target + QStringLiteral("/f")), "S-f") << c.name;
        EXPECT_FALSE(item_exists(path("S"))) << c.name;
        EXPECT_EQ(read_file(path("elsewhere/f")), "precious") << c.name;
    }
    // Nothing else is left behind, not even the replaced items under a hidden name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"dangling", "elsewhere", "file", "to-folder"}));
    EXPECT_EQ(QDir(path("elsewhere")).entryList(QDir::Files), QStringList{QStringLiteral("f")});
}

// Runs each test of the fixture with false and then with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutNoReplaceFlag, FileRenameTest, ::testing::Bool());

TEST(FileRename, ReplacingThroughTheDesktopRenameRemovesTheOldItemOnlyAfterSuccess) {
    QTemporaryDir dir;
    write_file(dir.filePath("new"), "NEW");
    write_file(dir.filePath("old"), "OLD");
    EXPECT_EQ(set_display_name_replacing(dir.filePath("new"), QStringLiteral("old")), 0);
    EXPECT_EQ(read_file(dir.filePath("old")), "NEW");
    // Hidden entries are listed as well, so the old item would show up if it were still there
    // under a temporary name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old")});
}

TEST(FileRename, ReplacedItemSurvivesWhenTheRenameFails) {
    QTemporaryDir dir;
    write_file(dir.filePath("old"), "OLD");
    // The source is missing, so the rename fails after the old item was moved aside.
    EXPECT_NE(set_display_name_replacing(dir.filePath("gone"), QStringLiteral("old")), 0);
    // The old item is back under its own name with its contents, and the listing below shows no
    // trace of the detour.
    EXPECT_EQ(read_file(dir.filePath("old")), "OLD");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old")});
}

TEST(FileRename, ReplacingAFolderThroughTheDesktopRenameRemovesItsContents) {
    QTemporaryDir dir;
    write_file(dir.filePath("new"), "NEW");
    // The folder is not empty, and neither a rename nor a plain removal gets rid of such a folder,
    // so its contents have to be deleted from the bottom up.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("old/deep")));
    write_file(dir.filePath("old/deep/x"), "X");
    EXPECT_EQ(set_display_name_replacing(dir.filePath("new"), QStringLiteral("old")), 0);
    EXPECT_EQ(read_file(dir.filePath("old")), "NEW");
}

TEST(FileRename, CommentAttributeRoundTrips) {
    QTemporaryDir dir;
    write_file(dir.filePath("f"), "");
    const int rc = set_file_comment(dir.filePath("f"), QStringLiteral("Zürich trip"));
    // Not every file system stores user attributes. That says nothing about the code under test,
    // so the test is skipped and does not fail.
    if (rc == ENOTSUP || rc == EOPNOTSUPP)
        GTEST_SKIP() << "file system without user extended attributes";
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(file_comment(dir.filePath("f")), QStringLiteral("Zürich trip"));
    // A missing file gives no value at all, which keeps it apart from a file whose comment is
    // empty.
    EXPECT_FALSE(file_comment(dir.filePath("missing")).has_value());
}

TEST(FileRename, RemovesFolderTreesWithoutFollowingLinks) {
    QTemporaryDir dir;
    // A second folder, outside the tree to be removed and reachable from it only through the link.
    QTemporaryDir outside;
    write_file(outside.filePath("keep"), "K");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("t/sub")));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(dir.filePath("t/sub/link")).constData()),
              0);
    // The removal has to delete the link itself. Descending through it would delete "keep", which
    // the last check reads.
    EXPECT_EQ(remove_item_recursively(dir.filePath("t")), 0);
    EXPECT_FALSE(item_exists(dir.filePath("t")));
    EXPECT_EQ(read_file(outside.filePath("keep")), "K");
}

namespace {

// What a rename told its listener, in order: "park NAME" and "back NAME", with NAME the
// temporary name's own.
struct RecordingListener : ParkListener {
    // One list for both kinds of message, so the order in which they came is kept.
    QStringList heard;
    void will_park(const QString& temporary, const QString&, const QString&) override {
        // Only the last part of the path is kept, so the entries can be compared with the names in
        // a folder listing.
        heard << QStringLiteral("park ") + QFileInfo(temporary).fileName();
    }
    void did_unpark(const QString& temporary) override {
        heard << QStringLiteral("back ") + QFileInfo(temporary).fileName();
    }
};

QStringList listed(const QString& folder) {
    // QDir leaves out broken links and special files unless System is given; with it, such
    // leftovers show too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// A case change on a volume that ignores case and refuses renameat2's flags: the item goes
// through a temporary name and back with the check-then-rename form, and the listener hears
// that it left the temporary name once it has.
TEST(FileRenameOnAVolumeRefusingFlags, ACaseChangeGoesThroughATemporaryNameAndBack) {
    NoFlagsVolume volume(true);
    if (!volume.mounted)
        GTEST_SKIP() << volume.why_not.toStdString();
    write_file(volume.p("img.jpg"), "photo");
    RecordingListener listener;
    // Setting a listener returns the one before, which is put back right after the rename.
    // `listener` is a local variable, and a pointer to it must not stay behind when the test ends,
    // nor when one of the ASSERTs below returns early.
    ParkListener* const previous = set_park_listener(&listener);
    // On this volume "IMG.jpg" already finds the item itself, so a plain check for an existing
    // target would report a collision with the very file being renamed.
    EXPECT_EQ(rename_no_replace(volume.p("img.jpg"), volume.p("IMG.jpg")), 0);
    set_park_listener(previous);
    EXPECT_EQ(listed(volume.mount_point), QStringList{"IMG.jpg"});
    EXPECT_EQ(read_file(volume.p("IMG.jpg")), "photo");
    ASSERT_EQ(listener.heard.size(), 2) << listener.heard.join(", ").toStdString();
    // Cuts off "park ", five characters, and leaves the temporary name.
    const QString temporary = listener.heard[0].mid(5);
    EXPECT_TRUE(temporary.startsWith(QLatin1String(".vantler-swap-")));
    // The same temporary name must be reported on the way out, or a listener could not match the
    // two messages.
    EXPECT_EQ(listener.heard[1], QStringLiteral("back ") + temporary);
    // Renames onto another item stay refused there too.
    write_file(volume.p("other.jpg"), "other");
    // "Img.JPG" is yet another spelling of "IMG.jpg", which is a different item from "other.jpg".
    // The exception for a change of case must not open the way for this.
    EXPECT_EQ(rename_no_replace(volume.p("other.jpg"), volume.p("Img.JPG")), EEXIST);
}

// When the volume will not let the item leave the temporary name, neither towards its new
// spelling nor back, the rename fails and the listener is never told that the item is back:
// it is under the temporary name still, and whoever listens must know that.
TEST(FileRenameOnAVolumeRefusingFlags, AnItemThatCannotLeaveTheTemporaryNameIsNotToldAsBack) {
    // The second argument is the start of the temporary names, those that the volume will not let
    // go of again.
    NoFlagsVolume volume(true, QStringLiteral(".vantler-swap-"));
    if (!volume.mounted)
        GTEST_SKIP() << volume.why_not.toStdString();
    write_file(volume.p("img.jpg"), "photo");
    RecordingListener listener;
    ParkListener* const previous = set_park_listener(&listener);
    // The error is passed on to the caller, although the item has already moved from its old name.
    EXPECT_EQ(rename_no_replace(volume.p("img.jpg"), volume.p("IMG.jpg")), EIO);
    set_park_listener(previous);
    const QStringList left = listed(volume.mount_point);
    // Exactly one entry is left: neither spelling of the old name exists, and there is no second
    // copy.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QLatin1String(".vantler-swap-"))) << left[0].toStdString();
    // The listener was told the name under which the item can now be found, and no "back"
    // followed, so its record agrees with the disk.
    EXPECT_EQ(listener.heard, QStringList{QStringLiteral("park ") + left[0]});
    EXPECT_EQ(read_file(volume.p(left[0])), "photo");
}

/*
 * Runs file records against real items in a temporary folder, and checks the name each one shows,
 * the preview of a new name, and what a move or a stale mark leaves in place. A slash in a new
 * name is turned into a colon on the way to disk, and both the preview and the test for an
 * unchanged name rest on that written form. Records are made from a path alone, so several tests
 * use paths at which nothing was created. The last test reduces a list to one record per path.
 */
#include "app/core/vt_file_wrapper.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct NameCase {
    const char* given;
    const char* written;
};

TEST(PathComponentNames, ASlashOfANewNameIsWrittenAsAColonAndAColonAsItIs) {
    // Both characters end up as a colon, so the mapping cannot be undone: "/:" and "::" give the
    // same written name.
    const NameCase cases[] = {
        {"a:b", "a:b"}, {"A/B", "A:B"}, {"plain name.txt", "plain name.txt"},
        {"/:", "::"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathComponentFilesystemName(QString::fromUtf8(c.given)),
                  QString::fromUtf8(c.written))
            << c.given;
}

class FileRecord : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Creates an empty file and returns its full path; the file is closed when f goes out of
    // scope. EXPECT is used because the fatal ASSERT macros need a function that returns void.
    QString touch(const QString& name) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }
    // Deleted with its contents when the fixture is destroyed. Each test gets a new fixture, so
    // files of one test never meet those of another.
    QTemporaryDir dir_;
};

// Names are shown as they are on disk; a new name as the disk will get it.
TEST_F(FileRecord, ShowsNamesAsOnDiskAndPreviewsAsTheyWillBeWritten) {
    auto record = VTFileWrapper::fileWrapperWithPath(touch(QStringLiteral("a:b")));
    EXPECT_EQ(record->name(), QStringLiteral("a:b"));
    EXPECT_FALSE(record->destinationName().has_value());
    record->setDestinationName(QStringLiteral("A:B"));
    EXPECT_EQ(record->destinationName(), std::optional<QString>(QStringLiteral("A:B")));
    // The preview shows the written form with colons, while the raw name keeps the slashes exactly
    // as they were set.
    record->setDestinationName(QStringLiteral("2026/12/27"));
    EXPECT_EQ(record->destinationName(), std::optional<QString>(QStringLiteral("2026:12:27")));
    EXPECT_EQ(record->rawDestinationName(), std::optional<QString>(QStringLiteral("2026/12/27")));
    record->markAsDirty();
    EXPECT_TRUE(record->dirty());
    EXPECT_TRUE(record->destinationName().has_value()) << "marking stale keeps the preview";
    // No preview is a state of its own, distinct from an empty name, and nullopt is what brings it
    // back.
    record->setDestinationName(std::nullopt);
    EXPECT_FALSE(record->destinationName().has_value());
}

TEST_F(FileRecord, MovingToANewPathDropsOnlyTheIcon) {
    auto record = VTFileWrapper::fileWrapperWithPath(touch(QStringLiteral("old.txt")));
    // Only the presence of the image matters here; its pixels are never set.
    record->setIcon(QImage(4, 4, QImage::Format_ARGB32));
    record->setDestinationName(QStringLiteral("x.txt"));
    // Set before the move, so the check below would notice a move that cleared the mark.
    record->setDirty(true);
    record->setMetadata(QVariantMap{{QStringLiteral("artist"), QStringLiteral("A")}});
    record->setFilePath(dir_.filePath(QStringLiteral("new.txt")));
    EXPECT_FALSE(record->hasIcon());
    EXPECT_EQ(record->name(), QStringLiteral("new.txt"));
    EXPECT_EQ(record->destinationName(), std::optional<QString>(QStringLiteral("x.txt")));
    EXPECT_TRUE(record->dirty());
    ASSERT_TRUE(record->metadata().has_value());
    EXPECT_EQ(record->metadata()->value(QStringLiteral("artist")), QStringLiteral("A"));
}

// Only a move counts as one: a list that compares the count before and after an add must not
// see the add's own new records as records that moved.
TEST_F(FileRecord, AMoveIsCountedAndTheMakingOfARecordIsNot) {
    // The count is static and other tests move records too, so only differences from this starting
    // value mean anything.
    const quint64 before = VTFileWrapper::moves();
    auto record = VTFileWrapper::fileWrapperWithPath(touch(QStringLiteral("made.txt")));
    EXPECT_EQ(VTFileWrapper::moves(), before);
    record->setFilePath(dir_.filePath(QStringLiteral("moved.txt")));
    EXPECT_EQ(VTFileWrapper::moves(), before + 1);
}

TEST_F(FileRecord, LinkDestinationIsTheStoredTextAndOtherItemsAnswerTheirOwnPath) {
    const QString file = touch(QStringLiteral("f.txt"));
    const QString link = dir_.filePath(QStringLiteral("link"));
    // symlink() stores its text without looking for the target, so the expected answer is the
    // relative "../x" itself and not a resolved path.
    ASSERT_EQ(::symlink("../x", QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(VTFileWrapper::fileWrapperWithPath(link)->symbolicLinkDestination(),
              QStringLiteral("../x"));
    EXPECT_EQ(VTFileWrapper::fileWrapperWithPath(file)->symbolicLinkDestination(), file);
    EXPECT_EQ(VTFileWrapper::fileWrapperWithPath(dir_.path())->symbolicLinkDestination(),
              dir_.path());
}

TEST_F(FileRecord, KindIsNeverNoneAndTextFilesAreJudgedByExtension) {
    const QString text = touch(QStringLiteral("notes.txt"));
    const QString bare = touch(QStringLiteral("README"));
    // A folder with a text extension shows that isTextFile() goes by the name alone: "folder.txt"
    // passes, while the ordinary file "README" does not.
    QDir(dir_.path()).mkdir(QStringLiteral("folder.txt"));
    EXPECT_FALSE(VTFileWrapper::fileWrapperWithPath(text)->kind().isNull());
    EXPECT_FALSE(VTFileWrapper::fileWrapperWithPath(dir_.filePath(QStringLiteral("missing")))
                     ->kind()
                     .isNull());
    EXPECT_TRUE(VTFileWrapper::fileWrapperWithPath(text)->isTextFile());
    EXPECT_FALSE(VTFileWrapper::fileWrapperWithPath(bare)->isTextFile());
    EXPECT_TRUE(VTFileWrapper::fileWrapperWithPath(dir_.filePath(QStringLiteral("folder.txt")))
                    ->isTextFile());
}

// Whether a preview leaves the name alone, as the count of files to rename and "Remove
// Unaffected Files" ask it: the same answer as comparing the written name with the name.
TEST(KeepsItsName, AnswersAsTheWrittenNameComparedWithTheName) {
    const struct {
        const char* on_disk;
        std::optional<QString> preview;
        bool keeps;
    } cases[] = {
        {"photo.jpg", std::nullopt, false},
        {"photo.jpg", QStringLiteral("photo.jpg"), true},
        {"photo.jpg", QStringLiteral("photo.JPG"), false},
        {"photo.jpg", QStringLiteral("photo.jp"), false},
        {"photo.jpg", QString(), false},
        {"a:b.txt", QStringLiteral("a/b.txt"), true},
        {"a:b.txt", QStringLiteral("a:b.txt"), true},
        {"a/b.txt", QStringLiteral("b.txt"), true},
        {"b.txt", QStringLiteral("b:txt"), false},
        // The same letters, composed apart: another name on disk.
        {"caf\xc3\xa9", QStringLiteral("cafe\u0301"), false},
        {"caf\xc3\xa9", QStringLiteral("caf\u00e9"), true},
    };
    // The preview is converted before it is compared: "a/b.txt" becomes "a:b.txt" and so keeps the
    // name "a:b.txt". Having no preview counts as not keeping the name, and so does an empty one.
    for (const auto& c : cases) {
        // The text is appended to a folder path, so a slash in on_disk separates folders:
        // "a/b.txt" gives a record named "b.txt", which the preview "b.txt" keeps.
        const auto record = VTFileWrapper::fileWrapperWithPath(QStringLiteral("/tmp/") +
                                                               QString::fromUtf8(c.on_disk));
        record->setDestinationName(c.preview);
        EXPECT_EQ(record->keepsItsName(), c.keeps)
            << c.on_disk << " -> " << c.preview.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(RemoveDuplicates, KeepsTheFirstOfEachGroupInOrder) {
    auto make = [](const char* p) {
        return VTFileWrapper::fileWrapperWithPath(QString::fromUtf8(p));
    };
    std::vector<VTFileWrapperPtr> list{make("/t/A"), make("/t/B"), make("/t/A"), make("/t/C"),
                                       make("/t/B")};
    // The first and third entries share a path, so comparing paths could not tell which of them
    // survived; comparing with this saved pointer can.
    const auto first_a = list[0];
    removeDuplicates(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], first_a);
    EXPECT_EQ(list[1]->filePath(), QStringLiteral("/t/B"));
    EXPECT_EQ(list[2]->filePath(), QStringLiteral("/t/C"));

    std::vector<VTFileWrapperPtr> empty;
    removeDuplicates(empty);
    EXPECT_TRUE(empty.empty());
    // A list without repeats must come through at its full length.
    std::vector<VTFileWrapperPtr> distinct{make("/t/x"), make("/t/y")};
    removeDuplicates(distinct);
    EXPECT_EQ(distinct.size(), 2u);
}

} // namespace

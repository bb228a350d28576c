/*
 * Tests the file manager helpers against real files and folders: free names for new files,
 * standard directories, item sizes and temporary folders. Tests that need a folder of their own
 * use a QTemporaryDir, which removes its contents when the test ends. The directory tests work on
 * the standard locations instead, and one of them checks that the path lies under the test
 * environment's home.
 */
#include "Foundation/ns_file_manager_additions.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes an empty file, or empties one that exists. A failed assertion leaves only this helper; the
// calling test is marked as failed but goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(UniqueDestination, CountsFromTwoUntilANameIsFree) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // Nothing has that name yet, so it comes back without a counter.
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral("photo.jpg"), d),
              d + QStringLiteral("/photo.jpg"));
    // With the plain name and number 2 both taken, the search has to go on to 3.
    touch(d + QStringLiteral("/photo.jpg"));
    touch(d + QStringLiteral("/photo 2.jpg"));
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral("photo.jpg"), d),
              d + QStringLiteral("/photo 3.jpg"));

    // No extension: no "." is added.
    touch(d + QStringLiteral("/notes"));
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral("notes"), d),
              d + QStringLiteral("/notes 2"));
    // Only the last extension moves behind the counter; a leading "." is part of the name.
    touch(d + QStringLiteral("/a.tar.gz"));
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral("a.tar.gz"), d),
              d + QStringLiteral("/a.tar 2.gz"));
    touch(d + QStringLiteral("/.profile"));
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral(".profile"), d),
              d + QStringLiteral("/.profile 2"));
}

TEST(UniqueDestination, DanglingLinkOccupiesItsName) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // The link's target does not exist. A check that follows links would call the name free,
    // although a directory entry already uses it.
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/missing"), d + QStringLiteral("/x.orig.txt")));
    EXPECT_EQ(NSFileManager::findUniqueDestinationForFile(QStringLiteral("x.orig.txt"), d),
              d + QStringLiteral("/x.orig 2.txt"));
}

TEST(DirectoryLocations, ApplicationSupportIsNamedAfterTheExecutableAndMade) {
    const std::optional<QString> folder = NSFileManager::applicationSupportDirectory();
    ASSERT_TRUE(folder.has_value());
    // The expected path is worked out separately from Qt's generic data location and the
    // executable's file name.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QLatin1Char('/') +
                             QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(*folder, expected);
    // Asking for the path must also have created the folder.
    EXPECT_TRUE(QFileInfo(*folder).isDir());
    EXPECT_TRUE(folder->startsWith(test_env::home()));
}

TEST(DirectoryLocations, UnknownKindGivesDomainError) {
    QKError error;
    // A leftover value, so that the check for 0 below proves that the call overwrites the code.
    error.code = 99;
    EXPECT_FALSE(NSFileManager::findOrCreateDirectory(NSLibraryDirectory, NSUserDomainMask,
                                                      QString(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("DirectoryLocationDomain"));
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription, QStringLiteral("No path found for directory in domain."));
    // The details carry both arguments as integers, so a caller can tell which request failed.
    EXPECT_EQ(error.userInfo.value(QStringLiteral("NSSearchPathDirectory")).toInt(),
              int(NSLibraryDirectory));
    EXPECT_EQ(error.userInfo.value(QStringLiteral("NSSearchPathDomainMask")).toInt(),
              int(NSUserDomainMask));
    // Only the user's own folders are offered.
    EXPECT_FALSE(NSFileManager::findOrCreateDirectory(NSApplicationSupportDirectory,
                                                      NSSystemDomainMask, QString(), nullptr));
}

TEST(DirectoryLocations, CreationFailureIsReportedAndSuccessClearsError) {
    QKError error;
    // Two levels are asked for at once, so missing parent folders have to be made as well.
    const auto made = NSFileManager::findOrCreateDirectory(NSCachesDirectory, NSUserDomainMask,
                                                           QStringLiteral("a/b"), &error);
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(*made).isDir());
    EXPECT_TRUE(error.domain.isEmpty());

    // A file where the folder should be.
    touch(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
          QStringLiteral("/blocked"));
    // "blocked" is a regular file, so no folder can be made beneath it and the call has to fill in
    // the error.
    EXPECT_FALSE(NSFileManager::findOrCreateDirectory(NSCachesDirectory, NSUserDomainMask,
                                                      QStringLiteral("blocked/x"), &error));
    EXPECT_FALSE(error.domain.isEmpty());
}

TEST(FileSize, FolderSumsItsContentsNotFollowingLinks) {
    QTemporaryDir dir;
    const QString d = dir.path();
    QDir(d).mkpath(QStringLiteral("sub/deeper"));
    QFile a(d + QStringLiteral("/sub/a"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(10000, 'a'));
    // Closing writes out buffered data, so the size measured next covers all 10000 bytes.
    a.close();
    const quint64 file_size = NSFileManager::sizeOfItemAtPath(a.fileName());
    // Only a lower bound, so a size counted in disk blocks passes too: with 4096-byte blocks it
    // would be 12288.
    EXPECT_GE(file_size, 10000u);
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr"), d + QStringLiteral("/sub/usr-link")));
    // The total may exceed the one file by less than 1 MiB, which leaves room for the folders and
    // the link themselves but not for the contents of /usr.
    const quint64 total = NSFileManager::sizeOfItemAtPath(d);
    EXPECT_GE(total, file_size);
    EXPECT_LT(total, file_size + 1024u * 1024u); // /usr was not walked
    // A path that does not exist counts as 0.
    EXPECT_EQ(NSFileManager::sizeOfItemAtPath(d + QStringLiteral("/nothing")), 0u);
}

TEST(TemporaryDirectory, EachCallMakesANewEmptyFolder) {
    const auto a = NSFileManager::createTemporaryDirectory();
    const auto b = NSFileManager::createTemporaryDirectory();
    // Both results are optional, so they are checked before they are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(QDir(*a).isEmpty());
    EXPECT_TRUE(a->startsWith(QDir::tempPath()));
    // Nothing else in this test removes these folders, so it deletes them itself.
    QDir(*a).removeRecursively();
    QDir(*b).removeRecursively();
}

} // namespace

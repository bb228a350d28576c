/*
 * Checks a path wrapper against real files, folders and links, and its path handling on names that
 * need not exist. FileWrapperOnDisk builds a fresh temporary tree for each test. The wrapper asks
 * the disk at each query, so several tests change a file under a live wrapper and expect the new
 * answer. LogCapture counts the lines written by failing queries. A derived class at the end
 * checks the factory and the virtual setter.
 */
#include "qk_file_wrapper.h"

#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FileWrapperOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        write(path("a.txt"), QByteArray(532, 'x'));
        write(path("big.bin"), QByteArray(5000, 'y'));
        write(path(".hidden"), "h");
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
        ASSERT_TRUE(QFile::link(path("big.bin"), path("link")));
        ASSERT_TRUE(QFile::link(path("folder"), path("folder-link")));
        // A symbolic link can be made without its target, so this one points at nothing from the
        // start.
        ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // ASSERT macros need a function returning void, and a failure here leaves only this helper,
    // not its caller. Opening with WriteOnly truncates, so writing to an existing file replaces
    // its contents.
    static void write(const QString& file, const QByteArray& data) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir_;
};

TEST_F(FileWrapperOnDisk, SizesOfFilesFoldersAndLinks) {
    auto file = QKFileWrapper::fileWrapperWithPath(path("a.txt"));
    EXPECT_EQ(file->fileSizeBytes(), 532);
    EXPECT_EQ(file->fileSize(), QStringLiteral("532 bytes"));
    EXPECT_EQ(QKFileWrapper::fileWrapperWithPath(path("big.bin"))->fileSize(),
              QStringLiteral("5.0 KB"));

    // Folders and links give "--" and -1, whatever they hold or point at.
    for (const char* name : {"folder", "link", "folder-link", "dangling"}) {
        auto w = QKFileWrapper::fileWrapperWithPath(path(name));
        // -1 means the item exists but has no size to show. A missing item gives nullopt instead,
        // as a later test checks.
        EXPECT_EQ(w->fileSizeBytes(), -1) << name;
        EXPECT_EQ(w->fileSize(), QStringLiteral("--")) << name;
    }
}

TEST_F(FileWrapperOnDisk, FlagsDescribeTheItemNotTheLinkTarget) {
    struct Case {
        const char* name;
        bool folder, link, hidden;
    };
    // A link to a folder is a link and not a folder, and a dangling link still counts as an
    // existing item, because links are not followed.
    for (const Case& c :
         {Case{"a.txt", false, false, false}, Case{"folder", true, false, false},
          Case{"folder-link", false, true, false}, Case{"link", false, true, false},
          Case{"dangling", false, true, false}, Case{".hidden", false, false, true}}) {
        QKFileWrapper w(path(c.name));
        EXPECT_EQ(w.isFolder(), c.folder) << c.name;
        EXPECT_EQ(w.isSymbolicLink(), c.link) << c.name;
        EXPECT_EQ(w.isHidden(), c.hidden) << c.name;
        EXPECT_FALSE(w.isAlias()) << c.name;
        EXPECT_FALSE(w.isPackage()) << c.name;
    }
    EXPECT_TRUE(QKFileWrapper::isDirectoryAtPath(path("folder")));
    EXPECT_FALSE(QKFileWrapper::isDirectoryAtPath(path("folder-link")));
    EXPECT_FALSE(QKFileWrapper::isPackage(path("folder")));
}

TEST_F(FileWrapperOnDisk, DatesAreReadAnewAtEachCall) {
    QKFileWrapper w(path("a.txt"));
    QFile f(path("a.txt"));
    // setFileTime works only on an open file, so f stays open while the wrapper reads the dates.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1000000000);
    ASSERT_TRUE(f.setFileTime(first, QFileDevice::FileModificationTime));
    EXPECT_EQ(w.lastModified(), first);
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1300000000);
    ASSERT_TRUE(f.setFileTime(second, QFileDevice::FileModificationTime));
    // The same wrapper must see the second date; an answer kept from the first call would fail
    // here.
    EXPECT_EQ(w.lastModified(), second);

    // The creation date exists where the file system keeps one.
    const QDateTime created = w.fileCreated();
    // An invalid date is accepted, since not every file system records creation times.
    if (created.isValid()) {
        // Five seconds of slack allow for small differences between file time and system clock.
        EXPECT_LE(created, QDateTime::currentDateTime().addSecs(5));
    }

    // A size is read anew too.
    f.write("more");
    // Closing flushes the write. ReadWrite does not truncate and f still stands at offset 0, so
    // "more" overwrites the first four bytes and the size stays 532.
    f.close();
    EXPECT_EQ(w.fileSizeBytes(), 532);
    EXPECT_EQ(QKFileWrapper(path("a.txt")).fileSizeBytes(), 532);
}

TEST_F(FileWrapperOnDisk, SizeChangesShowWithoutNewWrapper) {
    QKFileWrapper w(path("a.txt"));
    // Truncates the file from 532 bytes to one, which also exercises the singular "byte".
    write(path("a.txt"), QByteArray(1, 'z'));
    EXPECT_EQ(w.fileSize(), QStringLiteral("1 byte"));
}

TEST_F(FileWrapperOnDisk, MissingItemLogsOnceForEachQueryAndAnswersNothing) {
    QKFileWrapper w(path("nothing-here"));
    LogCapture log;
    EXPECT_FALSE(w.isFolder());
    EXPECT_FALSE(w.isSymbolicLink());
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(w.lastModified().isValid());
    EXPECT_FALSE(w.fileCreated().isValid());
    EXPECT_FALSE(w.propertyForKey(QKURLResourceKey::FileSize).isValid());
    // Six queries, six lines: a failure is neither remembered nor reported twice.
    EXPECT_EQ(log.lines().size(), 6);
    // The first line comes from isFolder, hence the directory key in its text.
    const QString expected =
        QStringLiteral("ERROR getting key NSURLIsDirectoryKey for %1: ").arg(w.URL().toString());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith(expected)) << log.lines().first().toStdString();
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("No such file or directory")));

    log.clear();
    EXPECT_EQ(w.fileSize(), std::nullopt);
    // Asking for the size text writes one line, not one for each attribute it might need.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(w.fileSizeBytes(), std::nullopt);
    // The log was not cleared in between, so this is one more line from fileSizeBytes.
    EXPECT_EQ(log.lines().size(), 2);
    // An absent size turns into an invalid QVariant when asked for by name.
    EXPECT_FALSE(w.valueForKey(QStringLiteral("fileSize")).isValid());
}

TEST_F(FileWrapperOnDisk, AnswerWithoutValueWritesNoLine) {
    QKFileWrapper folder(path("folder"));
    LogCapture log;
    // The folder exists but has no file size. That is an answer without a value, not an error, so
    // nothing is logged; unknown keys are treated alike, and a flag then reads as false.
    EXPECT_FALSE(folder.propertyForKey(QKURLResourceKey::FileSize).isValid());
    EXPECT_FALSE(folder.propertyForKey(QStringLiteral("NoSuchKey")).isValid());
    EXPECT_FALSE(folder.flagForKey(QStringLiteral("NoSuchKey")));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FileWrapperOnDisk, ValuesByName) {
    QKFileWrapper w(path("a.txt"));
    EXPECT_EQ(w.valueForKey(QStringLiteral("fileSize")).toString(), QStringLiteral("532 bytes"));
    EXPECT_EQ(w.valueForKey(QStringLiteral("fileSizeBytes")).toLongLong(), 532);
    EXPECT_EQ(w.valueForKey(QStringLiteral("dirName")).toString(), dir_.path());
    EXPECT_EQ(w.valueForKey(QStringLiteral("filePath")).toString(), path("a.txt"));
    // SetUp does not fix the modification time, so the named value is compared with the direct
    // getter.
    EXPECT_EQ(w.valueForKey(QStringLiteral("lastModified")).toDateTime(), w.lastModified());
    EXPECT_FALSE(w.valueForKey(QStringLiteral("isFolder")).toBool());
    EXPECT_TRUE(QKFileWrapper(path("folder")).valueForKey(QStringLiteral("isFolder")).toBool());
    // An unknown name gives an invalid value.
    EXPECT_FALSE(w.valueForKey(QStringLiteral("noSuchKey")).isValid());
}

TEST(FileWrapper, PathsAndDescription) {
    QKFileWrapper w(QStringLiteral("/a/b/c.txt"));
    EXPECT_EQ(w.filePath(), QStringLiteral("/a/b/c.txt"));
    EXPECT_EQ(w.dirName(), QStringLiteral("/a/b"));
    EXPECT_EQ(w.URL(), QUrl::fromLocalFile(QStringLiteral("/a/b/c.txt")));
    EXPECT_EQ(w.description(), QStringLiteral("file wrapper </a/b/c.txt>"));
    // The parent of a top-level item is "/", not an empty string.
    EXPECT_EQ(QKFileWrapper(QStringLiteral("/a")).dirName(), QStringLiteral("/"));
    EXPECT_EQ(QKFileWrapper(QStringLiteral("/")).filePath(), QStringLiteral("/"));
    // Names with spaces, "#" and "?" are paths, not URL syntax.
    QKFileWrapper odd(QStringLiteral("/tmp/a #1?.txt"));
    EXPECT_EQ(odd.filePath(), QStringLiteral("/tmp/a #1?.txt"));
    EXPECT_EQ(odd.dirName(), QStringLiteral("/tmp"));

    // A relative path is taken from the current folder.
    QKFileWrapper relative(QStringLiteral("x/y.txt"));
    EXPECT_EQ(relative.filePath(), QDir::currentPath() + QStringLiteral("/x/y.txt"));
}

TEST(FileWrapper, SetFilePathReplacesTheUrl) {
    QKFileWrapper w(QStringLiteral("/a/old.txt"));
    w.setFilePath(QStringLiteral("/b/new.txt"));
    EXPECT_EQ(w.filePath(), QStringLiteral("/b/new.txt"));
    // The folder follows the new path, so nothing of the old one may be kept.
    EXPECT_EQ(w.dirName(), QStringLiteral("/b"));
}

TEST(FileWrapper, EqualityIsByUrl) {
    EXPECT_TRUE(
        QKFileWrapper(QStringLiteral("/a/b")).isEqual(QKFileWrapper(QStringLiteral("/a/b"))));
    // A trailing "/" does not make a folder another item.
    EXPECT_TRUE(QKFileWrapper(QStringLiteral("/a/b/")) == QKFileWrapper(QStringLiteral("/a/b")));
    EXPECT_FALSE(QKFileWrapper(QStringLiteral("/a/b")) == QKFileWrapper(QStringLiteral("/a/c")));
    // The same item through another spelling of its path is another URL.
    EXPECT_FALSE(QKFileWrapper(QStringLiteral("/a/x/../b")) ==
                 QKFileWrapper(QStringLiteral("/a/b")));
    // Case matters on Linux file systems.
    EXPECT_FALSE(QKFileWrapper(QStringLiteral("/a/B")) == QKFileWrapper(QStringLiteral("/a/b")));
}

// A record class deriving from the wrapper, as the program's file record does.
class CountingWrapper : public QKFileWrapper {
public:
    // Counts the call and then forwards it; without the forward the wrapper would never receive
    // its path.
    void setFilePath(const QString& path) override {
        ++set_calls;
        QKFileWrapper::setFilePath(path);
    }
    int set_calls = 0;
};

TEST(FileWrapper, FactoryMakesTheReceivingClassAndRunsItsSetter) {
    // The template argument chooses the class to make. CountingWrapper has no constructor taking a
    // path, so the factory has to build an empty object and then call setFilePath. The count of 1
    // shows that the override ran, exactly once.
    std::shared_ptr<CountingWrapper> w =
        QKFileWrapper::fileWrapperWithPath<CountingWrapper>(QStringLiteral("/x/y"));
    EXPECT_EQ(w->set_calls, 1);
    EXPECT_EQ(w->filePath(), QStringLiteral("/x/y"));
    w->setFilePath(QStringLiteral("/x/z"));
    EXPECT_EQ(w->set_calls, 2);
    // Equal to a plain wrapper of the same URL.
    EXPECT_TRUE(w->isEqual(QKFileWrapper(QStringLiteral("/x/z"))));
}

} // namespace

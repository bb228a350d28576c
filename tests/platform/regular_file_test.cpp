/*
 * Opens files through two functions, one giving a bare descriptor and one filling a QFile, and
 * checks that both accept and refuse the same paths. One table of paths and size bounds is run
 * through both.
 */
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is opened is the file that was checked: a regular file within the bound, never a pipe
// (which would wait for a writer), a device or a folder; the descriptor is close-on-exec.
TEST(RegularFile, OnlyARegularFileWithinTheBoundIsOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    {
        // The inner scope closes the file, so its five bytes are written out before any size is
        // checked.
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString sparse = dir.filePath(QStringLiteral("sparse.bin"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the size without writing data, enough to test the bound on a large file.
        ASSERT_TRUE(f.resize(1024 * 1024));
    }
    // A bound of -1 means none. Otherwise it is inclusive: "hello" opens with 5 and is refused
    // with 4.
    struct Case {
        QString path;
        qint64 max_bytes;
        bool opens;
    };
    const Case cases[] = {
        {small, -1, true},
        {small, 5, true},
        {small, 4, false},
        {sparse, 1024 * 1024, true},
        {sparse, 1024 * 1024 - 1, false},
        {pipe, -1, false},
        {QStringLiteral("/dev/zero"), -1, false},
        {dir.path(), -1, false},
        {dir.filePath(QStringLiteral("missing")), -1, false},
        {QString(), -1, false},
    };
    for (const Case& c : cases) {
        QString reason;
        const int fd = platform::open_regular_file_descriptor(c.path, &reason, c.max_bytes);
        EXPECT_EQ(fd >= 0, c.opens) << c.path.toStdString() << " bound " << c.max_bytes;
        if (fd >= 0) {
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            // Readers expect ordinary blocking reads, so the flag must not be left set.
            EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
            ::close(fd);
        } else {
            EXPECT_FALSE(reason.isEmpty()) << c.path.toStdString();
        }
        QFile file;
        // The reason may be null when the caller does not want it.
        EXPECT_EQ(platform::open_regular_file(c.path, file, nullptr, c.max_bytes), c.opens);
        if (c.opens && c.path == small) {
            EXPECT_EQ(file.readAll(), QByteArray("hello"));
        }
    }
}

} // namespace

// A file the tag readers are asked about may be put aside for a named pipe at any moment (a
// program renaming in the same folder, or one that means harm). The readers check the file
// they opened and read only that, never a path opened again after the check: they neither
// block on the pipe nor read it, and leave no descriptor open.
#include "app/models/audio_file_tags.h"
#include "app/models/image_tags.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Reader {
    const char* name;
    const char* file_name;
    std::function<bool(const QString&)> write;
    std::function<void(const QUrl&)> read;
};

const Reader kReaders[] = {
    {"music", "song.mp3",
     [](const QString& path) {
         return media_fixtures::write_mp3(path,
                                          {{QStringLiteral("TITLE"), QStringLiteral("So What")}});
     },
     [](const QUrl& url) { (void)AudioFileTags::tags(url); }},
    {"photo", "photo.jpg",
     [](const QString& path) {
         return media_fixtures::write_jpeg(path, 32, 24, {{"Exif.Image.Make", "Canon"}});
     },
     [](const QUrl& url) { (void)ImageTags::read(url); }},
};

int open_descriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

class TagReaders : public ::testing::TestWithParam<Reader> {};

TEST_P(TagReaders, AFileSwappedForANamedPipeNeverBlocksThem) {
    const Reader& reader = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray target =
        QFile::encodeName(dir.filePath(QString::fromLatin1(reader.file_name)));
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(reader.write(QFile::decodeName(target)));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const int descriptors_before = open_descriptors();

    // The file and the pipe trade names as fast as they can while the reader reads.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, pipe.constData(), RENAME_EXCHANGE);
    });
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    std::thread reading([&] {
        const QUrl url = QUrl::fromLocalFile(QFile::decodeName(target));
        while (std::chrono::steady_clock::now() < until) {
            reader.read(url);
            ++reads;
        }
        done = true;
    });
    bool blocked = false;
    while (!done) {
        if (std::chrono::steady_clock::now() > until + 5s) {
            blocked = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    stop = true;
    swapper.join();
    // A reader stuck on the pipe is let go: a writer comes and leaves at once.
    while (!done) {
        for (const QByteArray& path : {target, pipe}) {
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    reading.join();

    EXPECT_FALSE(blocked) << reader.name << ": opened the pipe put in the file's place";
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(open_descriptors(), descriptors_before);
}

INSTANTIATE_TEST_SUITE_P(Both, TagReaders, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

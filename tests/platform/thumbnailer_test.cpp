/*
 * Checks how previews are made from image files and when the thumbnail cache is used instead. The
 * fixture writes plain coloured pictures into a temporary folder and plants cache entries at the
 * path the thumbnailer computes for them. Colour and proportions then tell which source a returned
 * image came from.
 */
#include "platform/thumbnailer.h"
#include "support/media_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "support/hang_guard.h"

#include <sys/stat.h>

namespace {

using media_fixtures::png_with_text;

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString image(const QString& name, QSize size, QColor colour) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = dir_.filePath(name);
        // A method that returns a value cannot use ASSERT, so a failed save is recorded and the
        // path is returned all the same.
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // A cache entry for `path` in the given size class, recording `mtime`.
    void cache_entry(const QString& path, const QString& size_class, qint64 mtime, QColor colour) {
        const QString entry = platform::Thumbnailer::cache_path_for(path, size_class);
        // QFile creates a file but not its folders, so these must exist before the open.
        QDir().mkpath(QFileInfo(entry).path());
        // The entry is twice as wide as it is high, unlike the square photo of the staleness test,
        // so the size of a result also shows its source.
        QImage img(QSize(512, 256), QImage::Format_RGB32);
        img.fill(colour);
        QFile out(entry);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png_with_text(img, {{"Thumb::URI", QUrl::fromLocalFile(path).toEncoded()},
                                      {"Thumb::MTime", QByteArray::number(mtime)}}));
    }
    static qint64 mtime_of(const QString& path) {
        struct stat st;
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mtim.tv_sec;
    }
    QTemporaryDir dir_;
};

// 1000x500 shrinks by 0.4 to fit the 400x400 box, giving 400x200. 100x50 fits already and keeps
// its size, and an empty path gives a null image.
TEST_F(Thumbnails, ImagesAreScaledDownToFitButNeverEnlarged) {
    const QString big = image(QStringLiteral("big.png"), QSize(1000, 500), Qt::green);
    const QString small = image(QStringLiteral("small.png"), QSize(100, 50), Qt::green);
    const QSize box(400, 400);
    EXPECT_EQ(platform::Thumbnailer::image_with_preview_of_file_at_path(big, box, true).size(),
              QSize(400, 200));
    EXPECT_EQ(platform::Thumbnailer::image_with_preview_of_file_at_path(small, box, true).size(),
              QSize(100, 50));
    EXPECT_TRUE(
        platform::Thumbnailer::image_with_preview_of_file_at_path(QString(), box, true).isNull());
}

TEST_F(Thumbnails, AFreshCacheEntryIsPreferredAndAStaleOneIgnored) {
    const QString photo = image(QStringLiteral("photo.png"), QSize(800, 800), Qt::green);
    const QSize box(400, 400);
    // The entry records a time 100 seconds before the photo's, so it describes an earlier state of
    // the file and the green photo itself must be read.
    cache_entry(photo, QStringLiteral("x-large"), mtime_of(photo) - 100, Qt::red);
    QImage got = platform::Thumbnailer::image_with_preview_of_file_at_path(photo, box, true);
    EXPECT_EQ(got.pixelColor(10, 10), QColor(Qt::green)) << "stale entry must not be used";

    // This overwrites the entry at the same path, so nothing left there by the first call can
    // affect the second.
    cache_entry(photo, QStringLiteral("x-large"), mtime_of(photo), Qt::red);
    got = platform::Thumbnailer::image_with_preview_of_file_at_path(photo, box, true);
    EXPECT_EQ(got.pixelColor(10, 10), QColor(Qt::red));
    // 512x256 fitted into the box is 400x200; the 800x800 photo would have given 400x400.
    EXPECT_EQ(got.size(), QSize(400, 200));
}

// A pipe, a device or a folder handed in is never read (the robustness tests' table of file
// readers), nor is a pipe standing where a cache entry belongs: the image is made anew.
TEST_F(Thumbnails, APipeWhereACacheEntryBelongsIsNeverRead) {
    const QString photo = image(QStringLiteral("photo.png"), QSize(800, 400), Qt::blue);
    const QString entry = platform::Thumbnailer::cache_path_for(photo, QStringLiteral("large"));
    QDir().mkpath(QFileInfo(entry).path());
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a careless read would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    HangGuard guard("thumbnail cache entry that is a pipe");
    EXPECT_FALSE(
        platform::Thumbnailer::image_with_preview_of_file_at_path(photo, QSize(200, 200), true)
            .isNull());
    QFile::remove(entry);
}

} // namespace

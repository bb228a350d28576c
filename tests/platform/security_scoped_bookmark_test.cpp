/*
 * Makes bookmark data for a file and resolves it again after the file has been replaced and then
 * removed. Resolving looks at the file system, while reading the path out of the data does not, so
 * the path survives the file. The last test covers the access counts, which are kept by URL.
 */
#include "platform/security_scoped_bookmark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Bookmark, FindsTheItemAgainAndTellsWhenAnotherTookItsPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log file.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const auto data = platform::bookmark_data_for_url(QUrl::fromLocalFile(path));
    ASSERT_TRUE(data);
    EXPECT_EQ(platform::path_from_bookmark_data(*data), path);
    auto resolved = platform::url_by_resolving_bookmark_data(*data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url, QUrl::fromLocalFile(path));
    EXPECT_FALSE(resolved->stale);

    // Another file under the same name (made while the first still exists, so its inode differs).
    QFile other(dir.filePath(QStringLiteral("other")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(QFile::remove(path));
    // QFile::rename does not overwrite an existing file, hence the removal just before.
    ASSERT_TRUE(QFile::rename(other.fileName(), path));
    resolved = platform::url_by_resolving_bookmark_data(*data);
    ASSERT_TRUE(resolved);
    // A replaced file is still an answer: the URL is given, and only the stale flag tells that it
    // is no longer the same item.
    EXPECT_TRUE(resolved->stale);

    // Gone: no answer, with a reason; the path can still be read from the data.
    ASSERT_TRUE(QFile::remove(path));
    QString error;
    // With nothing at the path there is no result at all, unlike the stale case above.
    EXPECT_FALSE(platform::url_by_resolving_bookmark_data(*data, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(platform::path_from_bookmark_data(*data), path);
}

TEST(Bookmark, NothingToBookmarkAndNoBookmarkData) {
    QString error;
    EXPECT_FALSE(platform::bookmark_data_for_url(
        QUrl::fromLocalFile(QStringLiteral("/no/such/item")), &error));
    EXPECT_FALSE(error.isEmpty());
    // Only local files can be bookmarked; a web address gives nothing.
    EXPECT_FALSE(platform::bookmark_data_for_url(QUrl(QStringLiteral("https://example.org/"))));
    EXPECT_FALSE(platform::url_by_resolving_bookmark_data("garbage"));
    // A relative path is refused even in otherwise readable data, since it would depend on the
    // current folder.
    EXPECT_FALSE(platform::url_by_resolving_bookmark_data(R"({"v":1,"path":"relative/x"})"));
    EXPECT_TRUE(platform::path_from_bookmark_data("garbage").isEmpty());
    // A format number that is not known gives no path, although the path field itself could be
    // read.
    EXPECT_TRUE(platform::path_from_bookmark_data(R"({"v":2,"path":"/x"})").isEmpty());
    // Data without a format number reads as the first format.
    EXPECT_EQ(platform::path_from_bookmark_data(R"({"path":"/x","dev":"1","ino":"2"})"),
              QStringLiteral("/x"));
}

// Each start has to be matched by one stop: two starts count 2, and access ends only with the
// second stop.
TEST(Bookmark, AccessIsCountedPerUrl) {
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/count-a"));
    EXPECT_TRUE(platform::start_accessing_security_scoped_resource(a));
    EXPECT_TRUE(platform::start_accessing_security_scoped_resource(a));
    EXPECT_EQ(platform::security_scoped_access_count(a), 2);
    platform::stop_accessing_security_scoped_resource(a);
    platform::stop_accessing_security_scoped_resource(a);
    platform::stop_accessing_security_scoped_resource(a); // an extra stop does not go negative
    EXPECT_EQ(platform::security_scoped_access_count(a), 0);
}

} // namespace

// The file checksum: the SHA-1 digest of a file's contents, and its verification.
#include "qk_checksum.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the path of the new file. The QFile is destroyed on return, which flushes and closes it
// before the checksum reads the path.
QString write_file(const QTemporaryDir& dir, const char* name, const QByteArray& data) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

TEST(Checksum, Sha1OfFiles) {
    QTemporaryDir dir;
    const QString empty = write_file(dir, "empty", QByteArray());
    // An empty file still has a digest, that of zero bytes; it is not treated as unreadable.
    EXPECT_EQ(QKChecksum::checksumFileAtPath(empty),
              QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    const QString abc = write_file(dir, "abc", "abc");
    EXPECT_EQ(QKChecksum::checksumFileAtPath(abc),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Larger than one read chunk.
    const QString big = write_file(dir, "big", QByteArray(3 * 1024 * 1024 + 5, 'a'));
    // The length is 3145733, an odd number, so reading in chunks of any even size ends with a
    // partial one.
    const auto digest = QKChecksum::checksumFileAtPath(big);
    ASSERT_TRUE(digest);
    // SHA-1 gives 20 bytes, written as 40 hex digits.
    EXPECT_EQ(digest->size(), 40);
    EXPECT_EQ(*digest,
              QString::fromLatin1(QCryptographicHash::hash(QByteArray(3 * 1024 * 1024 + 5, 'a'),
                                                           QCryptographicHash::Sha1)
                                      .toHex()));
    EXPECT_FALSE(QKChecksum::checksumFileAtPath(dir.filePath(QStringLiteral("missing"))));

    EXPECT_TRUE(QKChecksum::verifyFileAtPath(
        abc, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d")));
    // The comparison is exact, so the same digest in capitals does not verify.
    EXPECT_FALSE(QKChecksum::verifyFileAtPath(
        abc, QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D")));
    // A missing file has no digest and must not verify, even against a null string.
    EXPECT_FALSE(QKChecksum::verifyFileAtPath(dir.filePath(QStringLiteral("missing")), QString()));
}

} // namespace

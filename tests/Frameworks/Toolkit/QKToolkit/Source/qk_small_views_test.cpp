/*
 * Checks three independent pieces: SHA-1 digests of files, a text field that opens its placeholder
 * as a link, and a tray icon animation. The digest tests write their input into a temporary
 * directory and compare with known values. The link test sends https URLs to a catcher object in
 * place of a browser. The animation test runs the event loop and samples the tray item's icon,
 * because the frames change only while events are handled.
 */
#include "qk_checksum.h"
#include "qk_hyperlink_text_field.h"
#include "qk_status_item_animator.h"

#include "support/test_env.h"
#include "support/url_catcher.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The local QFile closes when the function returns, which flushes the data, so the caller can read
// the path at once. The directory object must outlive the path, since it deletes its contents when
// destroyed.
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
    EXPECT_EQ(QKChecksum::checksumFileAtPath(empty),
              QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    const QString abc = write_file(dir, "abc", "abc");
    EXPECT_EQ(QKChecksum::checksumFileAtPath(abc),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Larger than one read chunk.
    const QString big = write_file(dir, "big", QByteArray(3 * 1024 * 1024 + 5, 'a'));
    // The extra 5 bytes leave an uneven tail after 3 MiB, so a short last read has to enter the
    // digest too. The 40 characters are the 20 bytes of SHA-1 in hex.
    const auto digest = QKChecksum::checksumFileAtPath(big);
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size(), 40);
    EXPECT_EQ(*digest,
              QString::fromLatin1(QCryptographicHash::hash(QByteArray(3 * 1024 * 1024 + 5, 'a'),
                                                           QCryptographicHash::Sha1)
                                      .toHex()));
    // A file that cannot be read gives no value, unlike an empty file, which has a digest of its
    // own.
    EXPECT_FALSE(QKChecksum::checksumFileAtPath(dir.filePath(QStringLiteral("missing"))));

    EXPECT_TRUE(QKChecksum::verifyFileAtPath(
        abc, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d")));
    // The comparison is case-sensitive: the right digest in capitals does not match.
    EXPECT_FALSE(QKChecksum::verifyFileAtPath(
        abc, QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D")));
    EXPECT_FALSE(QKChecksum::verifyFileAtPath(dir.filePath(QStringLiteral("missing")), QString()));
}

TEST(HyperlinkTextField, ClickOpensThePlaceholderUrl) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QKHyperlinkTextField field;
    field.setPlaceholderText(QStringLiteral("https://example.org/page"));
    field.resize(200, 20);
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);
}

// Each call fills a new pixmap, so each icon has its own cache key. The animation test tells icons
// apart by that key and not by their pixels.
QIcon coloured(Qt::GlobalColor colour) {
    QPixmap p(8, 8);
    p.fill(colour);
    return QIcon(p);
}

TEST(StatusItemAnimator, CyclesFramesAndGivesTheIconBack) {
    QSystemTrayIcon item;
    const QIcon own = coloured(Qt::black);
    item.setIcon(own);
    const QList<QIcon> frames{coloured(Qt::red), coloured(Qt::green), coloured(Qt::blue)};

    QKStatusItemAnimator animator(&item);
    EXPECT_FLOAT_EQ(animator.animationFrameInterval(), 0.9f);
    animator.startAnimation(); // no frames: nothing starts
    EXPECT_FALSE(animator.isAnimating());

    animator.setAnimationFrames(frames);
    animator.setAnimationFrameInterval(0.15f); // long enough to see every frame
    animator.startAnimation();
    EXPECT_TRUE(animator.isAnimating());
    QList<qint64> seen;
    QElapsedTimer timer;
    timer.start();
    // Only changes are recorded and the item's own icon is skipped, so seen holds the order of the
    // frames however often a frame is sampled. The 5 second limit turns a stuck animation into a
    // failure instead of an endless loop.
    while (seen.size() < 5 && timer.elapsed() < 5000) {
        test_env::spin_events();
        const qint64 key = item.icon().cacheKey();
        if (key != own.cacheKey() && (seen.isEmpty() || seen.last() != key))
            seen.append(key);
        QTest::qWait(2);
    }
    ASSERT_GE(seen.size(), 5);
    // Four entries are enough to show the wrap: frames 0, 1, 2 and then 0 again.
    EXPECT_EQ(seen.mid(0, 4), (QList<qint64>{frames[0].cacheKey(), frames[1].cacheKey(),
                                             frames[2].cacheKey(), frames[0].cacheKey()}));
    animator.stopAnimation();
    EXPECT_FALSE(animator.isAnimating());
    // The own icon may return shortly after the stop, so events are run for up to a second until
    // its key is seen.
    EXPECT_TRUE(
        test_env::spin_until([&] { return item.icon().cacheKey() == own.cacheKey(); }, 1000));
}

} // namespace

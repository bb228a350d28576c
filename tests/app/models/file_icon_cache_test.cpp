/*
 * Checks which records keep their icons when FileIconCache reaches its limit of records or of
 * bytes. The icon is seen on the record itself through hasIcon, while has_icon on the cache tells
 * whether it still has to be asked for at a given size. The tests use tiny filled images, so the
 * limits are reached after a few stores.
 */
#include "app/models/file_icon_cache.h"

#include <gtest/gtest.h>

namespace {

const QSize kSize(32, 32);

VTFileWrapperPtr record(const QString& name) {
    return VTFileWrapper::fileWrapperWithPath(QStringLiteral("/tmp/icon-cache/") + name);
}

QImage image(int edge) {
    QImage made(edge, edge, QImage::Format_ARGB32);
    made.fill(Qt::green);
    return made;
}

TEST(FileIconCache, TheRecordsDrawnLongestAgoLetGoOfTheirIconsFirst) {
    FileIconCache cache(FileIconCache::kDefaultMaxBytes, 3);
    const VTFileWrapperPtr a = record(QStringLiteral("a")), b = record(QStringLiteral("b")),
                           c = record(QStringLiteral("c")), d = record(QStringLiteral("d"));
    for (const VTFileWrapperPtr& r : {a, b, c})
        cache.store(r, image(8), kSize);
    // This question also counts as a use: the order from oldest becomes b, c, a, so storing d
    // beyond the limit of 3 takes the icon from b and not from a.
    EXPECT_TRUE(cache.has_icon(a, kSize)) << "drawn again: now the most recent";
    cache.store(d, image(8), kSize);
    EXPECT_FALSE(b->hasIcon());
    EXPECT_FALSE(cache.has_icon(b, kSize)) << "asked for again when drawn again";
    for (const VTFileWrapperPtr& r : {a, c, d}) {
        EXPECT_TRUE(r->hasIcon());
        EXPECT_TRUE(cache.has_icon(r, kSize));
    }
    EXPECT_EQ(cache.icons(), 3u);
}

TEST(FileIconCache, TheBudgetOfBytesHoldsAndAFileWithoutAThumbnailIsNotAskedAgain) {
    // A 10 by 10 ARGB32 image takes 400 bytes, so the budget is 800 and the limit of 100 records
    // never matters. After five stores only the last two, r3 and r4, fit.
    const qint64 one = image(10).sizeInBytes();
    FileIconCache cache(2 * one, 100);
    std::vector<VTFileWrapperPtr> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(record(QStringLiteral("r%1").arg(i)));
        cache.store(records.back(), image(10), kSize);
        EXPECT_LE(cache.bytes(), 2 * one);
    }
    EXPECT_EQ(cache.icons(), 2u);
    EXPECT_TRUE(records[4]->hasIcon());
    EXPECT_FALSE(records[0]->hasIcon());

    const VTFileWrapperPtr none = record(QStringLiteral("none"));
    // A null image is remembered as an answer, so has_icon is true although there is nothing to
    // draw.
    cache.store(none, QImage(), kSize);
    EXPECT_TRUE(cache.has_icon(none, kSize));
    // Another size (another screen): asked for again, the icon before shown meanwhile.
    EXPECT_FALSE(cache.has_icon(records[4], QSize(64, 64)));
    EXPECT_TRUE(records[4]->hasIcon());
}

TEST(FileIconCache, ARecordThatIsGoneIsForgotten) {
    FileIconCache cache(FileIconCache::kDefaultMaxBytes, 2);
    VTFileWrapperPtr gone = record(QStringLiteral("gone"));
    cache.store(gone, image(8), kSize);
    // Drops the test's only reference. With room for 2, the dead record must not cost a or b its
    // icon.
    gone.reset();
    const VTFileWrapperPtr a = record(QStringLiteral("a")), b = record(QStringLiteral("b"));
    cache.store(a, image(8), kSize);
    cache.store(b, image(8), kSize);
    EXPECT_EQ(cache.icons(), 2u);
    EXPECT_TRUE(a->hasIcon());
    EXPECT_TRUE(b->hasIcon());
}

} // namespace

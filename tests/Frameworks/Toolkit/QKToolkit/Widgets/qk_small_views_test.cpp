#include "qk_hyperlink_text_field.h"
#include "qk_status_item_animator.h"

#include "support/test_env.h"
#include "support/url_catcher.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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
    // One pass of the loop at a time, each woken by the next event: a frame's timer fires at
    // most once a pass, so however late a pass comes, no frame goes by unseen. (The idle timer
    // only wakes the loop should the frames stop.)
    QTimer wake;
    wake.start(100);
    while (seen.size() < 5 && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 key = item.icon().cacheKey();
        if (key != own.cacheKey() && (seen.isEmpty() || seen.last() != key))
            seen.append(key);
    }
    ASSERT_GE(seen.size(), 5);
    EXPECT_EQ(seen.mid(0, 4), (QList<qint64>{frames[0].cacheKey(), frames[1].cacheKey(),
                                             frames[2].cacheKey(), frames[0].cacheKey()}));
    animator.stopAnimation();
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_TRUE(
        test_env::spin_until([&] { return item.icon().cacheKey() == own.cacheKey(); }, 1000));
}

} // namespace

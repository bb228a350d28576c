#include "qk_hyperlink_text_field.h"
#include "qk_status_item_animator.h"

#include "support/test_env.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

TEST(HyperlinkTextField, ClickOpensThePlaceholderUrl) {
    LinkCatcher catcher;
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
    while (seen.size() < 5 && timer.elapsed() < 5000) {
        test_env::spin_events();
        const qint64 key = item.icon().cacheKey();
        if (key != own.cacheKey() && (seen.isEmpty() || seen.last() != key))
            seen.append(key);
        QTest::qWait(2);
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

#include "qk_small_views_test.moc"

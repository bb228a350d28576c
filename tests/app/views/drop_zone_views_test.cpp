// The drop zone's well, driven with drag events as a file manager sends them, and its beating
// image.
#include "app/views/file_well_view.h"
#include "app/views/pulsating_image_view.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Writes each call with its paths into one list, so a single comparison checks the order of the
// calls, their number and what they carried.
class RecordingWellDelegate : public FileWellDelegate {
public:
    void fileWellDragEntered(QObject*) override { log << QStringLiteral("entered"); }
    void fileWellDragExited(QObject*) override { log << QStringLiteral("exited"); }
    bool fileWell_shouldAcceptFiles(QObject*, const QStringList& paths) override {
        log << QStringLiteral("accept? ") + paths.join(QLatin1Char(','));
        return accept;
    }
    // The answer is false on purpose: the first test still expects the "were" entry after this
    // one, so a refusal at this stage does not stop the drop.
    bool fileWell_filesWillBeDraggedIn(QObject*, const QStringList& paths) override {
        log << QStringLiteral("will ") + paths.join(QLatin1Char(','));
        return false; // not heeded
    }
    void fileWell_filesWereDraggedIn(QObject*, const QList<QUrl>& urls) override {
        QStringList paths;
        for (const QUrl& u : urls)
            paths << u.toLocalFile();
        log << QStringLiteral("were ") + paths.join(QLatin1Char(','));
    }
    bool accept = true;
    QStringList log;
};

// Only the required messages.
class PlainWellDelegate : public FileWellDelegate {
public:
    bool fileWell_shouldAcceptFiles(QObject*, const QStringList&) override { return true; }
    bool fileWell_filesWillBeDraggedIn(QObject*, const QStringList&) override { return true; }
    void fileWell_filesWereDraggedIn(QObject*, const QList<QUrl>& u) override { urls = u; }
    QList<QUrl> urls;
};

// The caller owns the result. Drag events merely point at their data, so it has to outlive the
// events sent with it.
QMimeData* files(const QStringList& paths) {
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Returns the action the well settled on. Acceptance is looked at first, because an event nobody
// accepted still carries a default drop action.
Qt::DropAction enter(QWidget* well, QMimeData* data, Qt::KeyboardModifiers mods = {}) {
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data,
                      Qt::LeftButton, mods);
    QApplication::sendEvent(well, &e);
    return e.isAccepted() ? e.dropAction() : Qt::IgnoreAction;
}

// Sends the drop whatever came of the enter before it. A real drag would not drop on a widget that
// refused it, so here the well itself has to remember its refusal.
bool drop(QWidget* well, QMimeData* data) {
    QDropEvent e(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(well, &e);
    return e.isAccepted();
}

TEST(FileWell, AFileDragIsReportedStageByStageInTheDragsOrder) {
    FileWellView well;
    RecordingWellDelegate delegate;
    well.set_delegate(&delegate);
    EXPECT_TRUE(well.acceptDrops());
    std::unique_ptr<QMimeData> data(files({"/f/b", "/f/a", "/f/folder"}));
    EXPECT_EQ(enter(&well, data.get(), Qt::AltModifier | Qt::ShiftModifier), Qt::CopyAction)
        << "a copy, whatever keys are held";
    EXPECT_TRUE(drop(&well, data.get()));
    // The paths stay in the order of the drag, b before a, and are not sorted on the way.
    EXPECT_EQ(delegate.log, (QStringList{"entered", "accept? /f/b,/f/a,/f/folder",
                                         "will /f/b,/f/a,/f/folder", "were /f/b,/f/a,/f/folder"}));

    delegate.log.clear();
    // The same well and delegate go on, so this also shows that the accepted drop before leaves
    // nothing behind that would let a refused one through.
    delegate.accept = false;
    EXPECT_EQ(enter(&well, data.get()), Qt::IgnoreAction);
    EXPECT_FALSE(drop(&well, data.get())) << "a refused drag is not dropped";
    EXPECT_EQ(delegate.log, (QStringList{"entered", "accept? /f/b,/f/a,/f/folder"}));

    delegate.log.clear();
    delegate.accept = true;
    enter(&well, data.get());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&well, &leave);
    // Just the last entry is compared, since entering has already logged "entered" and the
    // question before it.
    EXPECT_EQ(delegate.log.last(), QStringLiteral("exited"));

    // A list of links to no local file: a copy, without asking.
    delegate.log.clear();
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
    EXPECT_EQ(enter(&well, &web), Qt::CopyAction);
    EXPECT_EQ(delegate.log, QStringList{"entered"});

    // Anything but a list of files is not taken at all.
    delegate.log.clear();
    QMimeData text;
    // The text reads like a path, yet it is no list of URLs, so the delegate does not even hear
    // that a drag entered.
    text.setText(QStringLiteral("/f/a"));
    EXPECT_EQ(enter(&well, &text), Qt::IgnoreAction);
    EXPECT_TRUE(delegate.log.isEmpty());
}

TEST(FileWell, ADelegateWithoutTheOptionalMessagesStillTakesDrops) {
    FileWellView well;
    PlainWellDelegate delegate;
    well.set_delegate(&delegate);
    std::unique_ptr<QMimeData> data(files({"/x/y"}));
    EXPECT_EQ(enter(&well, data.get()), Qt::CopyAction);
    EXPECT_TRUE(drop(&well, data.get()));
    EXPECT_EQ(delegate.urls, QList<QUrl>{QUrl::fromLocalFile("/x/y")});

    // A name that is not UTF-8 reaches the delegate as its own bytes, never as the text that
    // names another file.
    QMimeData bytes;
    // The bytes are set raw because a URL built from a QString would encode the é as the two bytes
    // C3 A9. A lone E9 followed by a dot is not valid UTF-8.
    bytes.setData(QStringLiteral("text/uri-list"), "file:///x/caf%E9.txt\r\n");
    EXPECT_EQ(enter(&well, &bytes), Qt::CopyAction);
    EXPECT_TRUE(drop(&well, &bytes));
    ASSERT_EQ(delegate.urls.size(), 1);
    // Compared in encoded form, where %E9 is still visible. Decoding it to text would lose the
    // byte.
    EXPECT_EQ(delegate.urls[0].toEncoded(), QByteArray("file:///x/caf%E9.txt"));
}

TEST(PulsatingImage, OneBeatAtATimeAndNothingLeftAfterAStop) {
    PulsatingImageView image;
    image.resize(200, 200);
    image.stop_animating();
    EXPECT_EQ(image.animation_count(), 0) << "stopping an idle image changes nothing";
    image.start_animating();
    // A second start while the beat runs must not add another animation, so the count stays at
    // one.
    image.start_animating();
    EXPECT_EQ(image.animation_count(), 1);
    EXPECT_EQ(image.anchor_point(), QPointF(0.5, 0.5));
    // Waits for a scale clearly below 1 instead of an exact value, as the moment at which a frame
    // is seen varies. The next check holds the lower bound of 0.9.
    EXPECT_TRUE(test_env::spin_until([&] { return image.scale() < 0.97; }, 2000))
        << "it shrinks toward 90 %";
    EXPECT_GE(image.scale(), 0.9);
    image.stop_animating();
    EXPECT_EQ(image.animation_count(), 0);
    // No events run between the stop and this check, so the full size has to be back at once and
    // not by a closing animation.
    EXPECT_EQ(image.scale(), 1.0);
    EXPECT_EQ(image.anchor_point(), QPointF(0.5, 0.5)) << "the centre stays the anchor";

    // Moving the anchor keeps the layer where it was.
    EXPECT_EQ(PulsatingImageView::position_after_anchor_move(QSizeF(200, 200), QPointF(0, 0),
                                                             QPointF(0.5, 0.5), QPointF(100, 40)),
              QPointF(200, 140));
    // The move above shifts a 200 by 200 layer by 0.5 × 200 = 100 on both axes, from (100, 40) to
    // (200, 140). Here the anchor is already at the centre, so the shift is zero.
    const QPointF p = image.position();
    image.create_anchor_point(QPointF(0.5, 0.5));
    EXPECT_EQ(image.position(), p) << "moving it to where it is changes nothing";
}

} // namespace

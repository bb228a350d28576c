/*
 * Expands tokens for the same loaded files on two threads while the settings behind them change. A
 * worker thread keeps renaming each path through two transforms built beforehand and expanding a
 * shared width token; the main thread switches the digit count and the date source, and expands
 * that same token. An atomic flag ends the worker, which is joined before the list is emptied.
 * Only the track names of the mp3 files are judged; the other calls are there for the overlap.
 */
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "app/models/vantler_actions/music_action.h"
#include "support/media_fixtures.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The preview (main thread) and a batch (queue thread) expand tokens of the same files while
// the main thread edits the actions; every result must stay one of the right ones.
TEST(TokenThreads, PreviewAndBatchExpandTheSameFilesWhileSettingsChange) {
    QTemporaryDir dir;
    QStringList paths;
    std::vector<VTFileWrapperPtr> files;
    for (int i = 0; i < 6; ++i) {
        const QString jpg = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        const QString mp3 = dir.filePath(QStringLiteral("s%1.mp3").arg(i));
        ASSERT_TRUE(media_fixtures::write_jpeg(
            jpg, 10 + i, 5, {{"Exif.Photo.DateTimeOriginal", "2012:01:05 15:09:02"}}));
        ASSERT_TRUE(media_fixtures::write_mp3(mp3, {{"TRACKNUMBER", "7/9"}}));
        paths << jpg << mp3;
        files.push_back(VTFileWrapper::fileWrapperWithPath(jpg));
        files.push_back(VTFileWrapper::fileWrapperWithPath(mp3));
    }
    VTFileRepository::sharedFileRepository().set_files_for_testing(files);

    MusicAction music;
    music.set_tag_fields(TokenAction::tag_fields_value(TokenList{MusicToken::track()}));
    DateTimeAction date;
    date.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
    const std::shared_ptr<const Vantler> music_v(music.vantler());
    const std::shared_ptr<const Vantler> date_v(date.vantler());
    const TokenPtr width = ImageToken::width();

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // Wrong names are counted here and judged by the test's own thread after the join.
    auto worker = [&] {
        while (!stop.load()) {
            for (const QString& p : paths) {
                const QString m = music_v->stringByRenamingItemAtPath(p, 0);
                // The width switches between 1 and 3 digits, so track "7/9" may come out as 7 or
                // 007, whichever holds at that moment.
                if (p.endsWith(u".mp3") && m != u"7.mp3" && m != u"007.mp3")
                    ++bad;
                date_v->stringByRenamingItemAtPath(p, 0);
                width->expand(QStringLiteral("n"), p);
            }
        }
    };
    // No fatal assertion may stand between here and the join: returning with a joinable thread
    // would end the process.
    std::thread batch(worker);
    for (int round = 0; round < 200; ++round) {
        music.set_number_of_digits(round % 2 ? 3 : 1);
        date.set_date_value(round % 2 ? 10 : 11);
        music.vantler(); // points the shared tokens at the action again
        for (const QString& p : paths)
            width->expand(QStringLiteral("n"), p);
    }
    stop = true;
    batch.join();
    EXPECT_EQ(bad.load(), 0);
    VTFileRepository::sharedFileRepository().set_files_for_testing({});
}

} // namespace

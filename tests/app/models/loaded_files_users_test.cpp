// The numbering actions and the tokens' metadata cache ask whoever answers for the loaded files,
// never the files side above them.
#include "app/lib/undo_manager.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "app/models/vantler_actions/numbers_action.h"
#include "app/models/vantler_actions/random_numbers_action.h"

#include "support/loaded_files.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadedFilesUsers, NumberingCountsTheInstalledLoadedFiles) {
    FakeLoadedFiles files;
    files.count = 5;
    NumbersAction numbers;
    // Without this switch the offset would not be expected to move when a renaming finishes.
    numbers.set_continue_numbering(true);
    numbers.renaming_finished();
    EXPECT_EQ(numbers.offset().toLongLong(), 6) << "1 moved on by 5 files";
    // Lets queued events run before the shared undo manager is emptied, so anything they register
    // is cleared as well and does not reach later tests.
    test_env::spin_events();
    UndoManager::undo_manager().remove_all_actions();

    RandomNumbersAction random;
    files.count = 0;
    EXPECT_EQ(random.vantler()->stringByRenamingItemAtPath(QStringLiteral("/d/x.txt"), 0),
              QStringLiteral("x.txt"))
        << "no loaded files, no numbers";
    // With a single file the expected number is 1, which keeps the result predictable although the
    // action is random.
    files.count = 1;
    EXPECT_EQ(random.vantler()->stringByRenamingItemAtPath(QStringLiteral("/d/x.txt"), 0),
              QStringLiteral("x1.txt"));
}

TEST(LoadedFilesUsers, TheMetadataCacheKeepsBothKindsInTheInstalledSlots) {
    FakeLoadedFiles files;
    const QString p = QStringLiteral("/d/photo.jpg");
    // The path gets an empty slot first; the entries stored next go into it.
    files.slots.insert(p, {});
    TokenMetadataCache::store_entry(p, TokenMetadataCache::ImageEntry, {{"PixelWidth", 40}});
    // Stored under the same path as the image entry, and must neither replace it nor be mixed with
    // it.
    TokenMetadataCache::store_entry(p, TokenMetadataCache::AudioEntry, {{"artist", "A"}});
    EXPECT_EQ(files.slots.value(p).value(TokenMetadataCache::ImageEntry).toMap(),
              (QVariantMap{{"PixelWidth", 40}}));
    EXPECT_EQ(TokenMetadataCache::entry(p, TokenMetadataCache::AudioEntry),
              std::optional<QVariantMap>(QVariantMap{{"artist", "A"}}));
    EXPECT_EQ(TokenMetadataCache::image_properties(p), (QVariantMap{{"PixelWidth", 40}}))
        << "answered from the slot, the file is never opened";
}

} // namespace

// Who answers for the loaded files: the shared file list (the tests' default), until another
// answer is installed.
#include "app/core/loaded_files.h"

#include "app/core/file_list_loaded_files.h"

#include "support/loaded_files.h"

#include <gtest/gtest.h>

namespace {

// Each test loads paths under dir into the shared file repository, then checks what
// LoadedFiles::current() says about them.
class LoadedFilesAnswer : public LoadedFilesTest {};

TEST_F(LoadedFilesAnswer, TheFileListAnswersForItself) {
    load({dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.jpg"))});
    LoadedFiles& files = LoadedFiles::current();
    EXPECT_EQ(files.loaded_file_count(), 2u);

    const QString b = dir.filePath(QStringLiteral("b.jpg"));
    // A freshly loaded file has no metadata, so the value found below can only come from the set
    // call.
    EXPECT_FALSE(files.metadata_for_file_at_path(b).has_value());
    files.set_metadata_for_file_at_path(b, {{QStringLiteral("image"), 1}});
    // Index 1 is b.jpg, the second path loaded. Reading its record directly shows that the write
    // reached the repository.
    const VTFileWrapperPtr record = VTFileRepository::sharedFileRepository().fileAtIndex(1);
    ASSERT_TRUE(record->metadata().has_value()) << "stored on the record itself";
    EXPECT_EQ(*record->metadata(), (QVariantMap{{QStringLiteral("image"), 1}}));
    EXPECT_EQ(files.metadata_for_file_at_path(b), record->metadata());

    const QString elsewhere = dir.filePath(QStringLiteral("not-loaded.jpg"));
    // Metadata set for a path outside the list is dropped without creating an entry.
    files.set_metadata_for_file_at_path(elsewhere, {{QStringLiteral("image"), 2}});
    EXPECT_FALSE(files.metadata_for_file_at_path(elsewhere).has_value());
}

TEST_F(LoadedFilesAnswer, AnInstalledAnswerTakesOverUntilRemoved) {
    load({dir.filePath(QStringLiteral("a.jpg"))});
    {
        // The fake answers only while it lives, hence the inner block. Its count of 9 differs from
        // the one loaded file, so the number shows who answered.
        FakeLoadedFiles fake;
        fake.count = 9;
        EXPECT_EQ(&LoadedFiles::current(), &fake);
        EXPECT_EQ(LoadedFiles::current().loaded_file_count(), 9u);
    }
    EXPECT_EQ(LoadedFiles::current().loaded_file_count(), 1u);
}

TEST_F(LoadedFilesAnswer, WithoutAnyAnswerNoFileIsLoaded) {
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    load({a});
    // Even with a null default, current() still returns a usable object, which reports zero files
    // and ignores writes.
    LoadedFiles::set_default(nullptr);
    LoadedFiles& none = LoadedFiles::current();
    const quint64 count = none.loaded_file_count();
    none.set_metadata_for_file_at_path(a, {{QStringLiteral("image"), 1}});
    const bool has_slot = none.metadata_for_file_at_path(a).has_value();
    // The default is static state, so it is put back before the checks, which use the saved
    // results.
    LoadedFiles::set_default(&file_list_loaded_files());
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(has_slot);
    EXPECT_FALSE(VTFileRepository::sharedFileRepository().fileAtIndex(0)->metadata().has_value());
}

} // namespace

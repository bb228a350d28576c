/*
 * Checks that each call to set_vantlers() or set_vantler() here swaps in a new chain and emits
 * changed once, while a caller still holding the earlier chain can go on computing names with it.
 */
#include "app/controllers/rename_preview.h"

#include "app/core/vantler.h"
#include "app/models/vantlers/search_replace_vantler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

VantlerPtr replacing(const char* find, const char* with) {
    std::shared_ptr<Vantler> v =
        Vantler::vantlerForReplacingString(QString::fromUtf8(find), QString::fromUtf8(with), true);
    v->setFilePart(1);
    return v;
}

TEST(RenamePreview, EveryNewChainIsANewSnapshotAndSaysSo) {
    RenamePreview preview;
    QSignalSpy changed(&preview, &RenamePreview::changed);
    const auto file = VTFileWrapper::fileWrapperWithPath(QStringLiteral("/photos/IMG_1.jpg"));
    EXPECT_EQ(preview.new_name_for_file(file, 0), QStringLiteral("IMG_1.jpg")) << "empty chain";

    preview.set_vantlers({replacing("IMG", "Trip")});
    EXPECT_EQ(changed.count(), 1);
    // The shared pointer keeps the first chain alive after the preview has replaced it.
    const std::shared_ptr<const ChainVantler> kept = preview.vantler();
    EXPECT_EQ(preview.new_name_for_file(file, 0), QStringLiteral("Trip_1.jpg"));

    preview.set_vantlers({replacing("IMG", "Beach")});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NE(preview.vantler(), kept);
    EXPECT_EQ(preview.new_name_for_file(file, 0), QStringLiteral("Beach_1.jpg"));
    // Whoever took the earlier snapshot keeps computing with it.
    EXPECT_EQ(preview.new_name_for_file(file, 0, kept), QStringLiteral("Trip_1.jpg"));

    // Null counts as a change too, the third here, and the name comes back unaltered, as with an
    // empty chain.
    preview.set_vantler(nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(preview.new_name_for_file(file, 0), QStringLiteral("IMG_1.jpg"));
}

} // namespace

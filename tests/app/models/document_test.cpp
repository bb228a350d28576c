/*
 * Checks how Document answers for its selected files and its selected vantlerlet, and which of the
 * two changes is announced. The fixture listens for the file selection notice and reads the
 * document again inside the callback, so a test sees both how often a notice came and what state
 * it found. Vantlerlet changes run under the same listener and must leave its counter at zero.
 */
#include "app/models/document.h"

#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "platform/notification_center.h"

#include <gtest/gtest.h>

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        // Keyed by the fixture's address, which TearDown uses to remove it; the callback captures
        // the fixture and must not outlive it.
        platform::NotificationCenter::default_center().add_observer(
            static_cast<const void*>(this), Document::FileSelectionChangedNotification,
            [this](const platform::Notification& n) {
                ++posted;
                last_object = n.sender();
                count_seen = document.selected_file_count();
            });
    }
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
    }
    Document document;
    int posted = 0;
    QObject* last_object = nullptr;
    // No test selects 99 files, so a callback that never ran cannot pass for a real count.
    std::size_t count_seen = 99;
};

TEST_F(Selection, NoSelectionAndAnEmptySelectionAreTold) {
    EXPECT_FALSE(document.file_selected());
    EXPECT_EQ(document.selected_file_count(), 0u);
    EXPECT_EQ(document.selected_file(), nullptr);
    // An empty list is still a selection, of zero files; nullopt is what means no selection.
    document.set_selected_files(std::vector<VTFileWrapperPtr>{});
    EXPECT_TRUE(document.file_selected());
    EXPECT_EQ(document.selected_file_count(), 0u);
    EXPECT_EQ(document.selected_file(), nullptr);
}

TEST_F(Selection, EverySettingIsAnnouncedAfterItWasStored) {
    const std::vector<VTFileWrapperPtr> three{
        VTFileWrapper::fileWrapperWithPath(QStringLiteral("/t/a")),
        VTFileWrapper::fileWrapperWithPath(QStringLiteral("/t/b")),
        VTFileWrapper::fileWrapperWithPath(QStringLiteral("/t/c"))};
    document.set_selected_files(three);
    EXPECT_EQ(count_seen, 3u);
    EXPECT_EQ(document.selected_file(), three[0]);
    // Setting the same three files again still posts: a notice does not depend on a changed value.
    document.set_selected_files(three);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(last_object, &document);
    document.set_selected_files(std::nullopt);
    EXPECT_EQ(posted, 3);
    EXPECT_FALSE(document.file_selected());
}

TEST_F(Selection, WritingThePresetSelectionAnnouncesNothing) {
    EXPECT_FALSE(document.vantlerlet_selected());
    EXPECT_FALSE(document.group_selected());
    document.set_selected_vantlerlet(VantlerletGroup::create(QStringLiteral("Group")));
    EXPECT_TRUE(document.vantlerlet_selected());
    EXPECT_TRUE(document.group_selected());
    document.set_selected_vantlerlet(VantlerletItem::create(QStringLiteral("Preset")));
    EXPECT_TRUE(document.vantlerlet_selected());
    EXPECT_FALSE(document.group_selected());
    document.set_selected_vantlerlet(nullptr);
    EXPECT_FALSE(document.vantlerlet_selected());
    EXPECT_EQ(posted, 0);
}

} // namespace

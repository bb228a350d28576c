// The main layout's panes, the chain pane's showing and hiding, and divider positions kept across
// starts.
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/undo_manager.h"
#include "app/views/progress_segmented_control.h"
#include "app/views/vertical_split_view.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test builds its own main layout, bare or through in_window(), which gives it a parent of a
// chosen width. An observer counts the chain's announcements and remembers their sender, starting
// before the layout is built so that those made during the build are counted too.
class MainLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = platform::UserDefaults::standard();
        // Divider positions are saved under these two keys. A position left by an earlier test
        // would be restored into the next layout and change the widths the tests expect.
        d.remove_object(QStringLiteral("VerticalSplitView VantlerletVsChainAndFiles"));
        d.remove_object(QStringLiteral("VerticalSplitView ChainVsFiles"));
        toggles_ = 0;
        platform::NotificationCenter::default_center().add_observer(
            this, MainLayout::VantlerletChainToggled, [this](const platform::Notification& n) {
                ++toggles_;
                last_sender_ = n.sender();
            });
    }
    void TearDown() override {
        // The observer's handler uses this fixture object, so it has to be removed before the
        // object is destroyed.
        platform::NotificationCenter::default_center().remove_observer(this);
    }

    // A main layout put into a window content of the given width, as the window layout does.
    std::unique_ptr<MainLayout> in_window(double width) {
        auto layout = std::make_unique<MainLayout>();
        QWidget* root = layout->view();
        // The content widget belongs to the fixture and so outlives the layout, which the test
        // holds. A second call replaces it and deletes the first one, so the earlier layout must
        // be gone by then, as it is in the restart test.
        content_ = std::make_unique<QWidget>();
        platform::set_frame(content_.get(), QRectF(0, 0, width, 500));
        platform::add_subview(content_.get(), root);
        platform::set_frame(root, QRectF(0, 0, width, 500));
        // Posted last, so whoever handles it finds the root already in its parent and at its full
        // width.
        platform::NotificationCenter::default_center().post(WindowLayout::DidLayoutNotification);
        return layout;
    }
    static double width_of(QWidget* w) { return platform::frame(w).width(); }

    int toggles_ = 0;
    QObject* last_sender_ = nullptr;
    std::unique_ptr<QWidget> content_;
};

TEST_F(MainLayoutTest, RightAfterTheBuild) {
    MainLayout layout;
    QWidget* root = layout.view();
    EXPECT_EQ(root, layout.main_split_view());
    EXPECT_FALSE(layout.vantlerlet_chain_shown());
    EXPECT_EQ(toggles_, 1) << "hiding during the build is announced too";
    QWidget* drop = layout.get_view(QStringLiteral("drop_zone_layout"));
    EXPECT_EQ(layout.current_view(), drop);
    EXPECT_EQ(platform::frame(drop), QRectF(0, 0, 743, 400));
    // The files layout is built along with the rest but stays without a parent until it is swapped
    // into the slot.
    EXPECT_EQ(platform::superview(layout.get_view(QStringLiteral("files_layout"))), nullptr);
    ASSERT_NE(layout.get(QStringLiteral("files_layout")).layout, nullptr);
    EXPECT_EQ(layout.get(QStringLiteral("sub_split_view")).view, layout.sub_split_view());
    EXPECT_EQ(width_of(layout.get_view(QStringLiteral("vantlerlets_layout"))), 230);
    EXPECT_EQ(layout.sub_split_view()->minimum_widths(), (std::pair<double, double>(304, 440)));
    // The right side's minimum is the sum of the two inside it, 304 + 440 = 744.
    EXPECT_EQ(layout.main_split_view()->minimum_widths(), (std::pair<double, double>(230, 744)));
    EXPECT_EQ(layout.main_split_view()->divider_thickness(), 1);
}

TEST_F(MainLayoutTest, ToggleShowsThenHidesAndAnnouncesEachCall) {
    auto layout = in_window(1021);
    // The build has already announced one hiding, so the count starts again from zero here.
    toggles_ = 0;
    layout->toggle_chain();
    EXPECT_TRUE(layout->vantlerlet_chain_shown());
    EXPECT_EQ(last_sender_, layout.get());
    layout->toggle_chain();
    EXPECT_FALSE(layout->vantlerlet_chain_shown());
    EXPECT_EQ(toggles_, 2);
    const auto remembered = layout->sub_split_view()->pre_collapse_relative_divider_position();
    // Hiding a chain that is already hidden is announced again, but it must not overwrite the
    // remembered position with that of the collapsed state.
    layout->hide_chain_view();
    EXPECT_EQ(toggles_, 3);
    EXPECT_EQ(layout->sub_split_view()->pre_collapse_relative_divider_position(), remembered);
}

TEST_F(MainLayoutTest, FirstLaunchOpensTheChainAtTheRememberedFraction) {
    auto layout = in_window(1021);
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("vantlerlets_layout"))), 230);
    // What is left of 1021 after the sidebar's 230 and the divider's 1.
    EXPECT_EQ(width_of(layout->sub_split_view()), 790);
    layout->show_chain_view();
    // Wider than the 303 the chain gets in the narrowest window, so the width comes from the
    // remembered fraction and not from the minimum.
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("chain_sidebar_layout"))), 322);
}

TEST_F(MainLayoutTest, MinimumWidthWithTheChainShown) {
    // The narrowest width that fits both sides, 230 + 744 = 974. Inside the right part, 303 + 1 +
    // 439 = 743, which the drop zone gets whole once the chain is hidden.
    auto layout = in_window(974);
    layout->show_chain_view();
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("vantlerlets_layout"))), 230);
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("chain_sidebar_layout"))), 303);
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("drop_zone_layout"))), 439);
    layout->hide_chain_view();
    EXPECT_EQ(width_of(layout->get_view(QStringLiteral("drop_zone_layout"))), 743);
}

TEST_F(MainLayoutTest, DividerPositionsAreRestoredAfterARestart) {
    {
        // Destroyed at the end of the block, so only the saved defaults link it to the second
        // layout.
        auto first = in_window(1021);
        first->main_split_view()->move_divider_to_position_by_resizing_views(250);
        first->show_chain_view();
        first->sub_split_view()->move_divider_to_position_by_resizing_views(320);
        first->hide_chain_view(); // quitting while hidden keeps the last shown position
    }
    auto second = in_window(1021);
    EXPECT_EQ(width_of(second->get_view(QStringLiteral("vantlerlets_layout"))), 250);
    EXPECT_FALSE(second->vantlerlet_chain_shown());
    second->show_chain_view();
    // A first launch at this same width gives 322, so 320 shows that the position was restored.
    // The chain itself starts hidden and takes up that position only when shown.
    EXPECT_EQ(width_of(second->get_view(QStringLiteral("chain_sidebar_layout"))), 320);
}

TEST_F(MainLayoutTest, SwappingTheFilesSlot) {
    auto layout = in_window(1021);
    platform::Layout* drop = layout->get(QStringLiteral("drop_zone_layout")).layout;
    platform::Layout* files = layout->get(QStringLiteral("files_layout")).layout;
    // Swapping changes which view sits in the slot, and set_current_view then records it as the
    // current one. The incoming view takes the slot's full size, and the outgoing one is detached
    // but still exists.
    layout->swap_layout(drop, files);
    layout->set_current_view(files->view());
    EXPECT_EQ(layout->sub_split_view()->right_view(), files->view());
    EXPECT_EQ(platform::frame(files->view()), QRectF(0, 0, 790, 500));
    EXPECT_EQ(platform::superview(drop->view()), nullptr);
}

// What the controllers read of the main window (MainWindowViews) is the window layout's answer
// about its own window and main layout.
TEST(WindowLayoutViews, AnswerForTheMainWindowAndItsLayout) {
    WindowLayout& views = WindowLayout::instance();
    EXPECT_EQ(&views.undo_manager(), &UndoManager::undo_manager());
    EXPECT_EQ(views.main_window(), views.window());
    MainLayout* layout = views.main_layout();
    ASSERT_NE(layout, nullptr);

    // The window layout is a singleton that other tests may have changed, so its state is read and
    // not assumed. Toggling twice brings it back.
    const bool shown = layout->vantlerlet_chain_shown();
    EXPECT_EQ(views.chain_shown(), shown);
    views.toggle_chain();
    EXPECT_EQ(layout->vantlerlet_chain_shown(), !shown);
    EXPECT_EQ(views.chain_shown(), !shown);
    views.toggle_chain();

    // Kept so that the shared layout can be given back its current view. The answer of
    // file_list_shown() has to follow set_current_view alone, as no views are swapped here.
    QWidget* before = layout->current_view();
    layout->set_current_view(layout->get_view(QStringLiteral("drop_zone_layout")));
    EXPECT_FALSE(views.file_list_shown());
    layout->set_current_view(layout->get_view(QStringLiteral("files_layout")));
    EXPECT_TRUE(views.file_list_shown());
    layout->set_current_view(before);

    // The item's view becomes a child of this local widget, so it is deleted together with the
    // toolbar when the test ends.
    QWidget toolbar;
    ToolbarStatusItem* item = views.make_status_item(&toolbar);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(qobject_cast<ProgressSegmentedControl*>(item->view()), nullptr);
    EXPECT_EQ(item->view()->parentWidget(), &toolbar);
}

} // namespace

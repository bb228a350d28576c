// The presets coordinator started with the main window, as the program starts it: the chain
// editor beside the sidebar writes every change of the chain into the preset it shows, which is
// saved, and rebuilds the chain when files are added. (A program of its own: the coordinator stays
// registered with the file list for the life of the process.)
#include "app/controllers/chain_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class Started : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WindowLayout::instance().window()->show();
        VantlerletController::instance().startup();
        VantlerletPersistenceStore::instance().root_vantlerlet_group();
    }
    void SetUp() override {
        platform::NotificationCenter::default_center().add_observer(
            this, ChainController::ChainDidUpdateNotification,
            [this](const platform::Notification&) {
                ++updates_;
                on_main_ = on_main_ && platform::is_main_thread();
            });
    }
    void TearDown() override {
        platform::NotificationCenter::default_center().remove_observer(this);
        UndoManager::undo_manager().remove_all_actions();
    }
    static ChainController& chain() { return *VantlerletController::instance().chain_controller(); }
    static VantlerletItemPtr preset(int index) {
        return std::dynamic_pointer_cast<VantlerletItem>(
            VantlerletPersistenceStore::instance().root_vantlerlet_group()->vantlerlet_at_index(
                index));
    }
    static void select(const VantlerletPtr& node) {
        platform::NotificationCenter::default_center().post(
            ChainController::VantlerletSelectedNotification,
            QVariant::fromValue(static_cast<QObject*>(node.get())));
    }
    static QByteArray presets_file() {
        QFile f(VantlerletPersistenceStore::instance().vantlerlets_file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int updates_ = 0;
    bool on_main_ = true;
};

TEST_F(Started, TheChainPaneIsTheWindowsAndShowsWhatIsSelected) {
    ASSERT_NE(VantlerletController::instance().chain_controller(), nullptr);
    MainLayout* main = WindowLayout::instance().main_layout();
    EXPECT_EQ(static_cast<platform::Layout*>(chain().layout()),
              main->get(QStringLiteral("chain_sidebar_layout")).layout);
    const VantlerletItemPtr first = preset(0);
    ASSERT_NE(first, nullptr) << "the factory presets start with a preset";
    select(first);
    EXPECT_TRUE(main->vantlerlet_chain_shown());
    EXPECT_EQ(chain().actions(), first->actions());
}

TEST_F(Started, EveryEditIsWrittenIntoTheShownPresetAndSavedOnce) {
    const VantlerletItemPtr shown = preset(0);
    select(shown);
    test_env::spin_events();
    const qsizetype before = shown->actions().size();
    updates_ = 0;
    chain().add_button()->click();
    EXPECT_EQ(updates_, 1);
    ASSERT_EQ(shown->actions().size(), before + 1) << "the new action is in the preset";
    EXPECT_EQ(shown->actions(), chain().actions());
    shown->actions().back()->setProperty("search_string", QStringLiteral("needle-in-the-file"));
    EXPECT_EQ(updates_, 2);
    EXPECT_TRUE(presets_file().contains("needle-in-the-file"));
    test_env::spin_events();
    UndoManager::undo_manager().undo();
    EXPECT_EQ(shown->actions().size(), before);
    EXPECT_FALSE(presets_file().contains("needle-in-the-file"));

    // Another preset never receives this one's chain.
    const VantlerletItemPtr other = preset(1);
    ASSERT_NE(other, nullptr);
    const VantlerActionList others = other->actions();
    select(other);
    EXPECT_EQ(shown->actions().size(), before);
    EXPECT_EQ(other->actions(), others);
}

TEST_F(Started, TheCheckBoxRemembersThePaneHiddenForTheShownPreset) {
    const VantlerletItemPtr shown = preset(0);
    select(shown);
    chain().show_chain_checkbox()->click(); // off
    const QVariantList hidden =
        platform::UserDefaults::standard().array_for_key(Constants::VTVantlerletChainHiddenItems);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_TRUE(ChainController::index_path_equals(hidden[0], shown->index_path()));
    select(preset(1));
    select(shown);
    EXPECT_FALSE(WindowLayout::instance().main_layout()->vantlerlet_chain_shown());
    chain().show_chain_checkbox()->click(); // on again
    EXPECT_TRUE(platform::UserDefaults::standard()
                    .array_for_key(Constants::VTVantlerletChainHiddenItems)
                    .isEmpty());
}

TEST_F(Started, AddedFilesRebuildTheChainOnceOnTheMainThread) {
    select(preset(0));
    updates_ = 0;
    std::atomic<bool> done{false};
    std::thread queue([&] {
        VantlerletController::instance().filesWereAdded(VTFileRepository::sharedFileRepository());
        done = true;
    });
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    queue.join();
    EXPECT_EQ(updates_, 1);
    EXPECT_TRUE(on_main_);
    VantlerletController::instance().filesWereRemoved(VTFileRepository::sharedFileRepository());
    EXPECT_EQ(updates_, 2);
}

} // namespace

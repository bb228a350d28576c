// The chain controller offscreen, with a main layout of its own: loading what the presets sidebar
// selects, adding, removing, reordering and switching kinds with their undo and redo, and every
// change reaching the rename preview and the announcement exactly once.
#include "app/controllers/chain_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/rename_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/empty_action_layout.h"
#include "app/layouts/main_layout.h"
#include "app/lib/constants.h"
#include "app/lib/notification_names.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/pop_up_button.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "support/interface/chain_fixtures.h"
#include "support/sample_action.h"
#include "support/test_env.h"
#include "support/without_main_loop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace chain_fixtures;

// Every replacement in these tests swaps a single character, so a previewed name shows which
// actions ran and in what order. With a to 1, b to 2 and c to 3, "abc" turns into "123", and a
// later action works on what the earlier ones left.
VantlerActionPtr replacing(const QString& find, const QString& with) {
    VantlerActionPtr action = VantlerActionFactory::find_and_replace_action();
    action->setProperty("search_string", find);
    action->setProperty("replace_string", with);
    return action;
}

// The main window's showing and hiding of the chain pane, answered by a main layout of our own.
class Views : public MainWindowViews {
public:
    // Borrowed, not owned. The chain methods below use it unchecked, so the fixture sets it before
    // it installs this object as the current views and before any controller can ask for the pane.
    MainLayout* main = nullptr;
    QWidget* main_window() override { return nullptr; }
    ToolbarStatusItem* make_status_item(QWidget*) override { return nullptr; }
    QIcon image_named(const QString&) override { return {}; }
    void toggle_chain() override { main->toggle_chain(); }
    bool chain_shown() override { return main->vantlerlet_chain_shown(); }
    void show_chain_view() override { main->show_chain_view(); }
    void hide_chain_view() override { main->hide_chain_view(); }
    bool file_list_shown() override { return false; }
};

// The controller works through process-wide objects: the undo manager, the user defaults, the
// notification center, the current window views and the rename preview. SetUp therefore clears
// what an earlier test may have left in them, and TearDown takes back what this fixture
// registered.
class Chain : public ::testing::Test {
protected:
    void SetUp() override {
        undo().remove_all_actions();
        platform::UserDefaults::standard().remove_object(Constants::VTVantlerletChainHiddenItems);
        root_ = VantlerletGroup::create(QStringLiteral("root"));
        // The position under the root matters, because hidden flags are stored by index path: A is
        // (0), B is (1) and the group is (2).
        a_ = VantlerletItem::create(QStringLiteral("A"),
                                    {replacing("a", "1"), replacing("b", "2"), replacing("c", "3")},
                                    root_);
        b_ = VantlerletItem::create(QStringLiteral("B"), {replacing("x", "y")}, root_);
        group_ = VantlerletGroup::create(QStringLiteral("G"), {}, root_);
        root_->set_vantlerlets({a_, b_, group_});

        main_ = std::make_unique<MainLayout>();
        window_ = std::make_unique<QWidget>();
        // The layout gets a real size and is shown because several tests send mouse events to
        // points in the list, and those points only mean something once the views have frames.
        platform::set_frame(window_.get(), QRectF(0, 0, 1021, 564));
        platform::add_subview(window_.get(), main_->view());
        platform::set_frame(main_->view(), QRectF(0, 0, 1021, 564));
        window_->show();
        pane_ = &chain_fixtures::pane_of(*main_);
        views_.main = main_.get();
        // Kept so that TearDown can put the earlier views back. The controller is built only after
        // the replacement is installed, since it shows and hides the pane through the current
        // views.
        previous_views_ = MainWindowViews::current();
        MainWindowViews::set_current(&views_);
        controller_ = std::make_unique<ChainController>(*pane_);
        platform::NotificationCenter::default_center().add_observer(
            this, ChainController::ChainDidUpdateNotification,
            [this](const platform::Notification& n) {
                ++updates_;
                // Once false it stays false, so a single delivery on a wrong thread anywhere in a
                // test is still seen at its end. The count and the list are plain fields too,
                // which relies on deliveries staying on the main thread.
                on_main_ = on_main_ && platform::is_main_thread();
                announced_ = n.object.value<VantlerActionList>();
            });
        // Lets whatever the construction queued arrive before the test body starts, so that a late
        // announcement would show up in the count of the first test.
        test_env::spin_events();
    }
    void TearDown() override {
        // The observer goes first, because its callback captures the fixture and emptying the list
        // below may still make the controller announce a change.
        platform::NotificationCenter::default_center().remove_observer(this);
        list()->remove_all_items();
        // The controller refers to the pane, which belongs to the main layout, so it is destroyed
        // before the window and the layout. The views that point to that layout are replaced
        // before it goes as well.
        controller_.reset();
        MainWindowViews::set_current(previous_views_);
        window_.reset();
        main_.reset();
        undo().remove_all_actions();
        VTFileRepository::sharedFileRepository().set_files_for_testing({});
    }

    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }
    CollectionView* list() { return pane_->chain_collection_view(); }
    // Stands in for a click in the sidebar by posting the notification the controller listens to.
    // The cast to QObject* fixes the type held in the variant, and a null node travels as a null
    // pointer, which means nothing is selected. Tests check results right after this call, so on
    // the main thread the loading happens within it.
    void select(const VantlerletPtr& node) {
        platform::NotificationCenter::default_center().post(
            notification_names::VantlerletSelectedNotification,
            QVariant::fromValue(static_cast<QObject*>(node.get())));
    }
    // Ends the current turn of the event loop, as between two clicks of the user.
    void next_turn() {
        test_env::spin_events();
        // Tests that follow with clicks or drags aim at item positions, so the frames are settled
        // here after the events have run.
        list()->adjust_frames(false);
    }
    // Asks the rename preview rather than the controller, so a right answer also proves that the
    // rebuilt chain was handed over. The path is only text: no such file has to exist, and the
    // file's index is fixed at 0.
    static QString preview(const QString& name) {
        return RenameController::instance().preview().vantler()->stringByRenamingItemAtPath(
            QStringLiteral("/files/") + name, 0);
    }
    bool chain_shown() { return main_->vantlerlet_chain_shown(); }
    // The chain as positions in `actions` (-1 for any other action).
    std::vector<int> chain_of(const VantlerActionList& actions) {
        // Actions are shared pointers, so indexOf compares identity and not settings. A copy with
        // equal settings would give -1, which is how the tests tell that undo and redo bring back
        // the same objects. With actions 0, 2 and 4 of five removed, the result is {1, 3}.
        std::vector<int> out;
        for (const VantlerActionPtr& a : controller_->actions())
            out.push_back(int(actions.indexOf(a)));
        return out;
    }

    VantlerletGroupPtr root_;
    VantlerletItemPtr a_;
    VantlerletItemPtr b_;
    VantlerletGroupPtr group_;
    std::unique_ptr<MainLayout> main_;
    std::unique_ptr<QWidget> window_;
    // Points into main_ and is valid only as long as that layout lives.
    ChainSidebarLayout* pane_ = nullptr;
    Views views_;
    MainWindowViews* previous_views_ = nullptr;
    std::unique_ptr<ChainController> controller_;
    // Tests set this back to zero after their preparations, so that an expected count covers just
    // the step being examined.
    int updates_ = 0;
    bool on_main_ = true;
    VantlerActionList announced_;
};

TEST_F(Chain, NothingIsLoadedAtConstruction) {
    EXPECT_EQ(updates_, 0);
    // Without a loaded preset there is no flag to read, and the answer is false rather than the
    // default of shown that a preset without a stored flag gets.
    EXPECT_FALSE(controller_->show_chain());
    EXPECT_FALSE(controller_->remove_button()->isEnabled());
    // The cast turns the controller into its delegate base, so both sides of the comparison have
    // the same pointer type.
    EXPECT_EQ(list()->delegate(), static_cast<ChainListDelegate*>(controller_.get()));
}

TEST_F(Chain, ASelectedPresetShowsItsOwnActionsAndAnnouncesThemOnce) {
    select(a_);
    EXPECT_TRUE(chain_shown());
    EXPECT_TRUE(controller_->show_chain_checkbox()->isChecked());
    // The lists hold the same pointers, so an edit made in the pane changes the preset's own
    // action objects directly.
    EXPECT_EQ(controller_->actions(), a_->actions()) << "the preset's own objects, in order";
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(announced_, a_->actions());
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("123.txt"));
    EXPECT_FALSE(controller_->remove_button()->isEnabled());
    EXPECT_EQ(controller_->loaded_vantlerlet(), a_);
}

TEST_F(Chain, NothingOrAGroupEmptiesTheChainAndHidesThePane) {
    struct Case {
        const char* name;
        VantlerletPtr node;
        bool checkbox;
    };
    // Both entries hide the pane, yet they differ in the check box: no entry at all counts as
    // hidden, while the group has no stored flag and so counts as shown.
    const Case cases[] = {{"nothing", nullptr, false}, {"a group", group_, true}};
    for (const Case& c : cases) {
        // Each case starts from a loaded preset, so emptying the chain is a real change and the
        // one announcement counted afterwards belongs to it.
        select(a_);
        updates_ = 0;
        select(c.node);
        EXPECT_FALSE(chain_shown()) << c.name;
        EXPECT_TRUE(list()->items().empty()) << c.name;
        EXPECT_EQ(controller_->show_chain_checkbox()->isChecked(), c.checkbox)
            << c.name << ": the check box shows the entry's own flag";
        EXPECT_EQ(updates_, 1) << c.name;
        EXPECT_TRUE(announced_.isEmpty()) << c.name;
        EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("abc.txt")) << c.name;
    }
    // A preset without actions is not the same as no preset: its list is just as empty, but the
    // pane stays open so that a first action can be added.
    const auto empty = VantlerletItem::create(QStringLiteral("E"), {}, root_);
    select(empty);
    EXPECT_TRUE(chain_shown());
    EXPECT_TRUE(list()->items().empty());
}

TEST_F(Chain, AStoredHiddenFlagKeepsThePaneHiddenAndTheCheckBoxOnlyStoresTheFlag) {
    // The stored value is a list of index paths, each a list of numbers itself. The inner {1}
    // names the second child of the root, which is B.
    platform::UserDefaults::standard().set_object(Constants::VTVantlerletChainHiddenItems,
                                                  QVariantList{QVariantList{1}});
    select(b_); // index path (1)
    EXPECT_FALSE(chain_shown());
    EXPECT_FALSE(controller_->show_chain_checkbox()->isChecked());
    EXPECT_EQ(list()->items().size(), 1u) << "the chain is loaded all the same";
    select(a_);
    EXPECT_TRUE(chain_shown());
    // The box was checked for A, so the click clears it and stores A's path as hidden. The pane
    // itself is not touched by the click.
    controller_->show_chain_checkbox()->click();
    EXPECT_FALSE(controller_->show_chain());
    EXPECT_TRUE(chain_shown()) << "it takes effect at the next selection";
    // Values that are no index path are never taken for one.
    platform::UserDefaults::standard().set_object(
        Constants::VTVantlerletChainHiddenItems,
        QVariantList{QVariantList{true}, QVariantList{QStringLiteral("0")}, QVariant(0)});
    // A's path is (0), so a loose conversion of the text "0" or of the bare number 0 would hide
    // it. Writing the malformed list also replaced the flag that the click had stored for A.
    EXPECT_TRUE(controller_->should_show_chain(a_));
    EXPECT_FALSE(controller_->should_show_chain(nullptr));
}

TEST_F(Chain, AddingIsOneUndoableStepThatRedoesWithTheSameItem) {
    select(a_);
    // Closes the undo group of the turn in which the preset was loaded, so that the click on the
    // add button gets a group of its own.
    next_turn();
    updates_ = 0;
    controller_->add_button()->click();
    EXPECT_EQ(updates_, 1);
    ASSERT_EQ(list()->items().size(), 4u);
    // The item itself is kept, not just its action, because the redo further down must put back
    // this very object with the settings typed into it in the meantime.
    const CollectionViewItemPtr added = list()->items().back();
    EXPECT_EQ(added->vantler_action()->identifier(), QStringLiteral("find and replace"));
    EXPECT_FALSE(added->selected());
    EXPECT_EQ(announced_.size(), 4);
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Add Action"));
    // Each setProperty sends its own change notice, so these two lines raise the count from 1 to
    // 3. The new action runs last and sees "123.txt", whose 1 it turns into "one".
    added->vantler_action()->setProperty("search_string", QStringLiteral("1"));
    added->vantler_action()->setProperty("replace_string", QStringLiteral("one"));
    EXPECT_EQ(updates_, 3) << "one announcement per edit";
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("one23.txt"));
    next_turn();

    // A single undo takes the added item away although two edits came after it, so edits of an
    // action's settings register no steps in this undo manager.
    undo().undo();
    EXPECT_EQ(chain_of(a_->actions()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(updates_, 4);
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("123.txt"));
    undo().redo();
    EXPECT_EQ(list()->items().back(), added);
    EXPECT_EQ(updates_, 5);
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("one23.txt"));
    // A second round shows that redoing registers its own undo again, so the step is not used up
    // after one trip each way.
    undo().undo();
    undo().redo();
    EXPECT_EQ(list()->items().size(), 4u) << "any number of alternations";
    EXPECT_TRUE(on_main_);
}

TEST_F(Chain, RemovingTheSelectedItemsIsOneStepThatBringsThemBackSelected) {
    const auto five =
        VantlerletItem::create(QStringLiteral("Five"),
                               {replacing("a", "1"), replacing("b", "2"), replacing("c", "3"),
                                replacing("d", "4"), replacing("e", "5")},
                               root_);
    select(five);
    next_turn();
    // Control-clicks toggle one item at a time, which builds a selection with gaps. Putting back
    // items 0, 2 and 4 is harder than putting back a block, since each has to return to its own
    // place.
    for (int i : {0, 2, 4})
        click(list(), in_header(list(), list()->items()[size_t(i)]), Qt::ControlModifier);
    EXPECT_TRUE(controller_->remove_button()->isEnabled());
    updates_ = 0;
    controller_->remove_button()->click();
    // The positions are counted in the preset's own list, which still holds all five: the
    // controller takes items out of the shown chain and announces it, but does not write into the
    // preset itself.
    EXPECT_EQ(chain_of(five->actions()), (std::vector<int>{1, 3}));
    EXPECT_FALSE(controller_->remove_button()->isEnabled());
    EXPECT_EQ(updates_, 1);
    // Only b to 2 and d to 4 are left, so "abcde" becomes "a2c4e".
    EXPECT_EQ(preview(QStringLiteral("abcde.txt")), QStringLiteral("a2c4e.txt"));
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Remove Action"));
    next_turn();
    undo().undo();
    EXPECT_EQ(chain_of(five->actions()), (std::vector<int>{0, 1, 2, 3, 4}));
    // The restored items must be the selected ones and no others, which is also why the remove
    // button is enabled again.
    std::vector<int> selected;
    for (size_t i = 0; i < list()->items().size(); ++i)
        if (list()->items()[i]->selected())
            selected.push_back(int(i));
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(controller_->remove_button()->isEnabled());
    EXPECT_EQ(preview(QStringLiteral("abcde.txt")), QStringLiteral("12345.txt"));
}

TEST_F(Chain, ADragThatChangesTheOrderIsOneStepAndEveryDragRerunsTheChain) {
    select(a_);
    // Collapsing gives each item a height of 40, so the pointer positions below can be plain
    // numbers: y 17 lies in the first item and y 110 in the third.
    for (const auto& item : list()->items())
        item->collapse(); // at 0, 40 and 80
    next_turn();
    updates_ = 0;
    press(list(), QPoint(3, 17));
    move(list(), QPoint(3, 18));
    release(list(), QPoint(3, 18));
    EXPECT_EQ(updates_, 1) << "the order stayed, yet the chain is rerun";
    // The one-pixel drag ended with the items where they were, so there is nothing to take back
    // and no step may be registered.
    EXPECT_FALSE(undo().can_undo());

    press(list(), QPoint(3, 17));
    move(list(), QPoint(3, 18));
    // Dropping the first item at 110, within the last one's range of 80 to 120, puts it at the
    // end: 0, 1, 2 becomes 1, 2, 0.
    move(list(), QPoint(3, 110));
    release(list(), QPoint(3, 110));
    EXPECT_EQ(chain_of(a_->actions()), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(updates_, 2);
    EXPECT_EQ(announced_, controller_->actions());
    EXPECT_EQ(undo().undo_action_name(), QStringLiteral("Action Reordering"));
    next_turn();
    undo().undo();
    EXPECT_EQ(chain_of(a_->actions()), (std::vector<int>{0, 1, 2}));
    undo().redo();
    EXPECT_EQ(chain_of(a_->actions()), (std::vector<int>{1, 2, 0}));
}

TEST_F(Chain, SwitchingAKindRerunsTheChainAndRegistersNoStep) {
    select(a_);
    next_turn();
    updates_ = 0;
    platform::PopUpButton* pop_up = list()->items()[1]->prototype_layout().action_pop_up();
    // The choice is looked up by the kind's identifier and not by its visible title, so a change
    // of the menu's wording does not break the test.
    pop_up->choose(
        pop_up->items()[pop_up->index_of_item_with_represented_object(QStringLiteral("numbers"))]);
    EXPECT_EQ(updates_, 1);
    // Switching replaces the action object at that place, so the preset's old action is no longer
    // in the chain. The announced list must carry the new object, which the next check compares by
    // identity.
    EXPECT_EQ(controller_->actions()[1]->identifier(), QStringLiteral("numbers"));
    EXPECT_EQ(announced_[1], controller_->actions()[1]);
    EXPECT_FALSE(undo().can_undo());
}

TEST_F(Chain, OnlyAChangeOfAnActionInTheChainRerunsIt) {
    select(a_);
    updates_ = 0;
    a_->actions()[0]->setProperty("replace_string", QStringLiteral("A"));
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("A23.txt"));
    // B is not loaded, so its change notice comes from an action the chain does not hold. The same
    // goes for the new image action, which may send notices while it takes its defaults.
    b_->actions()[0]->setProperty("replace_string", QStringLiteral("z"));
    VantlerActionFactory::image_action(); // a new action takes its defaults
    EXPECT_EQ(updates_, 1) << "actions outside the chain change nothing shown";
    // This notice names no action, so the check for membership in the chain does not apply and it
    // reruns the chain each time.
    platform::NotificationCenter::default_center().post(
        ChainController::RandomNumbersLayoutRefreshedNotification);
    EXPECT_EQ(updates_, 2);
}

TEST_F(Chain, StepsOfOneChainNeverActOnAnotherLoadedAfterThem) {
    select(a_);
    next_turn();
    // Adding and removing are done in separate turns, so two steps stand in the undo manager when
    // B is loaded. Both refer to items of A's chain and would be meaningless in B's.
    controller_->add_button()->click();
    next_turn();
    list()->selector().single_select(list()->items()[0]);
    controller_->remove_button()->click();
    next_turn();
    ASSERT_TRUE(undo().can_undo());
    select(b_);
    EXPECT_FALSE(undo().can_undo()) << "the chain's steps went with its chain";
    // With the steps gone this undo has nothing to run, so B keeps its single action. Had a step
    // survived, it would have inserted or taken out an item of A here.
    undo().undo();
    EXPECT_EQ(chain_of(b_->actions()), std::vector<int>{0});
    EXPECT_EQ(a_->actions().size(), 3) << "nothing of B's reached A";
}

TEST_F(Chain, AnActionWithoutATransformLeavesNamesAsTheyAre) {
    // One of no known kind whose transform cannot be built, one that builds none, one with a
    // setting read from a preset that no transform takes.
    VantlerActionPtr bad_path = VantlerActionFactory::path_action();
    // The settings are read from a record, the way a preset is loaded, because that route can
    // bring in a direction that the pane itself would not offer.
    bad_path->assign_from_h(ActionRecord::from_json(
        nlohmann::ordered_json::parse(R"({"identifier":"path","direction":2})")));
    const auto odd = VantlerletItem::create(QStringLiteral("Odd"),
                                            {std::make_shared<VantlerAction>(), replacing("a", "1"),
                                             sample_actions::make("s"), bad_path},
                                            root_);
    select(odd);
    ASSERT_EQ(list()->items().size(), 4u);
    EXPECT_NE(dynamic_cast<EmptyActionLayout*>(list()->items()[0]->action_layout()), nullptr);
    // All four actions stay in the chain, in order and visible to the user. Only the building of
    // the transforms skips those that have none, so a to 1 still runs and "abc" becomes "1bc".
    EXPECT_EQ(controller_->actions(), odd->actions());
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("1bc.txt"));
}

TEST_F(Chain, ARebuildAskedForOnAnotherThreadRunsOnTheMainThread) {
    select(a_);
    // What a batch took at its start stays as it was, whatever is edited meanwhile.
    const std::shared_ptr<const ChainVantler> batch =
        RenameController::instance().preview().vantler();
    // The edit makes the controller build a new transform chain and swap it into the preview. The
    // one held above is const and shared, so it keeps the old replacement and stays alive as long
    // as a batch holds it.
    a_->actions()[0]->setProperty("replace_string", QStringLiteral("A"));
    EXPECT_EQ(batch->stringByRenamingItemAtPath(QStringLiteral("/f/abc.txt"), 0),
              QStringLiteral("123.txt"));
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("A23.txt"));
    updates_ = 0;
    // Written by the worker while the main thread polls it, hence atomic. Joining below ends the
    // thread before the locals it captured go out of scope.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        controller_->chain_did_update();
        done = true;
    });
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    worker.join();
    test_env::spin_events(); // handed over without waiting
    EXPECT_EQ(updates_, 1);
    EXPECT_TRUE(on_main_);
}

// Files added or removed: the transforms are made again (one may read the number of files) and
// handed to the preview, and the chain is announced once, as one whose actions are as they were,
// so the preset is neither written into nor saved.
TEST_F(Chain, FilesAddedOrRemovedMakeTheTransformsAgainAndSayTheActionsStayed) {
    select(a_);
    const std::shared_ptr<const ChainVantler> before =
        RenameController::instance().preview().vantler();
    // Each notice overwrites this map as a whole, so a key missing from the later one cannot be
    // covered up by the earlier. The map's address also serves as the observer's key.
    QVariantMap told;
    platform::NotificationCenter::default_center().add_observer(
        &told, ChainController::ChainDidUpdateNotification,
        [&](const platform::Notification& n) { told = n.user_info; });
    updates_ = 0;
    controller_->files_did_change();
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(announced_, a_->actions());
    EXPECT_TRUE(told.value(notification_names::ChainDidUpdateForFilesKey).toBool());
    // The result for the name is the same as before, so only the changed pointer can show that the
    // transforms were built anew.
    EXPECT_NE(RenameController::instance().preview().vantler(), before) << "made again";
    EXPECT_EQ(preview(QStringLiteral("abc.txt")), QStringLiteral("123.txt"));

    // An edit's rebuild says nothing of the kind.
    controller_->chain_did_update();
    EXPECT_EQ(updates_, 2);
    EXPECT_FALSE(told.contains(notification_names::ChainDidUpdateForFilesKey));
    // The callback writes into a local variable, so it has to be unregistered before the test
    // returns.
    platform::NotificationCenter::default_center().remove_observer(&told);
}

// A worker (the batch, adding files) never stands still until the main thread is free: what it
// asks of the chain is handed over and runs there later.
TEST_F(Chain, WorkersHandTheirCallsOverWithoutWaitingForTheMainThread) {
    select(a_);
    const VantlerActionPtr shared = VantlerActionFactory::numbers_action();
    shared->setProperty("continue_numbering", true);
    const auto numbered = VantlerletItem::create(QStringLiteral("N"), {shared}, root_);
    VTFileRepository::sharedFileRepository().set_files_for_testing(
        {VTFileWrapper::fileWrapperWithPath(QStringLiteral("/f/1"))});
    struct Case {
        const char* name;
        std::function<void()> call;
        int updates;
    };
    // The order of the cases matters: the first two need A's chain to be loaded, and the last one
    // replaces it. With the numbered preset loaded first, a change of A's action would announce
    // nothing.
    const Case cases[] = {
        {"a rebuild", [&] { controller_->chain_did_update(); }, 1},
        {"an action's change",
         [&] {
             platform::NotificationCenter::default_center().post(
                 VantlerAction::VantlerActionDidUpdateNotification,
                 QVariant::fromValue<QObject*>(a_->actions()[0].get()));
         },
         1},
        {"a preset selected",
         [&] {
             platform::NotificationCenter::default_center().post(
                 notification_names::VantlerletSelectedNotification,
                 QVariant::fromValue<QObject*>(numbered.get()));
         },
         1},
        // The end of a batch is told on the main thread (its listeners change the list): see
        // ARegularBatchMovesContinuedNumberingOnAndAnInlineOneDoesNot.
    };
    for (const Case& c : cases) {
        updates_ = 0;
        // The call runs while the main loop is not serving, so a call that waited for the main
        // thread would not return. By the time the counts are read below, the handed-over work has
        // run.
        EXPECT_TRUE(test_env::returns_without_main_loop(c.call)) << c.name;
        EXPECT_EQ(updates_, c.updates) << c.name;
        EXPECT_TRUE(on_main_) << c.name;
    }
}

TEST_F(Chain, ARegularBatchMovesContinuedNumberingOnAndAnInlineOneDoesNot) {
    const VantlerActionPtr shared = VantlerActionFactory::numbers_action();
    shared->setProperty("continue_numbering", true);
    shared->setProperty("offset", 1);
    shared->setProperty("step", 1);
    const auto preset = VantlerletItem::create(QStringLiteral("N"), {shared}, root_);
    select(preset);
    VTFileRepository::sharedFileRepository().set_files_for_testing(
        {VTFileWrapper::fileWrapperWithPath(QStringLiteral("/f/1")),
         VTFileWrapper::fileWrapperWithPath(QStringLiteral("/f/2"))});
    // The end of a batch is told on the main thread, as the rename controller tells it (its
    // other listeners change the list, which only the main thread does).
    const auto batch_ends = [](const QString& mode) {
        // The mode travels in the user info. The controller's answer is let through by the spin
        // that follows, so each batch is fully dealt with before the offset is read.
        platform::NotificationCenter::default_center().post(
            RenameController::FilesDoneRenamingNotification, QVariant(),
            {{RenameController::ModeKey, mode}});
        test_env::spin_events();
    };
    updates_ = 0;
    batch_ends(RenameController::ModeInline);
    EXPECT_EQ(shared->property("offset").toInt(), 1);
    batch_ends(RenameController::ModeRegular);
    // The offset moves on by the number of files times the step: 1 + 2 * 1 = 3. The single
    // announcement covers both batches, so the inline one made none.
    EXPECT_EQ(shared->property("offset").toInt(), 3);
    EXPECT_EQ(updates_, 1);
    EXPECT_TRUE(on_main_);
}

} // namespace

#include "platform/notification_center.h"
#include "platform/undo_manager.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using platform::UndoManager;

namespace {

// A value with an undoable setter that registers its own inverse, as model objects do.
struct Value {
    UndoManager& um;
    int v = 0;
    void set(int nv) {
        const int old = v;
        v = nv;
        um.register_undo(this, [this, old] { set(old); });
    }
};

} // namespace

TEST(UndoManager, GroupUndoesAsOneAndRegistersRedo) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    x.set(1);
    x.set(2);
    um.set_action_name(QStringLiteral("Rename Files"));
    um.end_undo_grouping();

    EXPECT_TRUE(um.can_undo());
    EXPECT_EQ(um.undo_menu_item_title(), QStringLiteral("Undo Rename Files"));
    um.undo();
    EXPECT_EQ(x.v, 0);
    EXPECT_FALSE(um.can_undo());
    ASSERT_TRUE(um.can_redo());
    EXPECT_EQ(um.redo_menu_item_title(), QStringLiteral("Redo Rename Files"));
    um.redo();
    EXPECT_EQ(x.v, 2);
    EXPECT_TRUE(um.can_undo());
    EXPECT_FALSE(um.can_redo());
}

TEST(UndoManager, NestedGroupsUndoWithTheOutermost) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    x.set(1);
    um.begin_undo_grouping();
    x.set(2);
    um.end_undo_grouping();
    EXPECT_EQ(um.grouping_level(), 1);
    x.set(3);
    um.end_undo_grouping();
    um.undo();
    EXPECT_EQ(x.v, 0);
}

TEST(UndoManager, RegistrationsOfOneEventLoopTurnFormOneGroup) {
    UndoManager um;
    Value x{um};
    x.set(1);
    x.set(2);
    um.set_action_name(QStringLiteral("Add"));
    EXPECT_EQ(um.grouping_level(), 1);
    test_env::spin_events();
    EXPECT_EQ(um.grouping_level(), 0);
    x.set(3);
    test_env::spin_events();

    um.undo();
    EXPECT_EQ(x.v, 2);
    EXPECT_EQ(um.undo_action_name(), QStringLiteral("Add"));
    um.undo();
    EXPECT_EQ(x.v, 0);
}

TEST(UndoManager, UndoClosesTheOpenEventGroupFirst) {
    UndoManager um;
    Value x{um};
    x.set(5);
    um.undo(); // before the event loop turned
    EXPECT_EQ(x.v, 0);
    EXPECT_TRUE(um.can_redo());
}

TEST(UndoManager, NewEditClearsRedoAndTitlesWithoutName) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    x.set(1);
    um.end_undo_grouping();
    um.undo();
    ASSERT_TRUE(um.can_redo());
    um.begin_undo_grouping();
    x.set(7);
    um.end_undo_grouping();
    EXPECT_FALSE(um.can_redo());
    EXPECT_EQ(um.undo_menu_item_title(), QStringLiteral("Undo"));
}

TEST(UndoManager, EmptyGroupsAreDroppedAndRemovalClearsEverything) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    um.end_undo_grouping();
    EXPECT_FALSE(um.can_undo());

    um.begin_undo_grouping();
    x.set(1);
    um.end_undo_grouping();
    int other = 0;
    um.begin_undo_grouping();
    um.register_undo(&other, [&] { other = 1; });
    um.end_undo_grouping();
    um.remove_all_actions_with_target(&other);
    um.undo();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(x.v, 0);

    um.remove_all_actions();
    EXPECT_FALSE(um.can_undo());
    EXPECT_FALSE(um.can_redo());
}

TEST(UndoManager, DisabledRegistrationRecordsNothing) {
    UndoManager um;
    Value x{um};
    um.disable_undo_registration();
    um.begin_undo_grouping();
    x.set(1);
    um.end_undo_grouping();
    um.enable_undo_registration();
    EXPECT_FALSE(um.can_undo());
}

TEST(UndoManager, GroupOpenedAndClosedOnAWorkerThread) {
    UndoManager um;
    Value x{um};
    std::thread worker([&] {
        um.begin_undo_grouping();
        for (int i = 1; i <= 50; ++i)
            x.set(i);
        um.set_action_name(QStringLiteral("Rename Files"));
        um.end_undo_grouping();
    });
    worker.join();
    EXPECT_EQ(um.undo_action_name(), QStringLiteral("Rename Files"));
    um.undo();
    EXPECT_EQ(x.v, 0);
}

TEST(UndoManager, AWorkersOpenGroupDoesNotSwallowMainThreadEdits) {
    UndoManager um;
    Value batch{um}, chain{um};
    std::atomic<int> phase{0};
    std::thread worker([&] {
        um.begin_undo_grouping();
        batch.set(1);
        phase = 1;
        while (phase != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        batch.set(2);
        um.set_action_name(QStringLiteral("Rename Files"));
        um.end_undo_grouping();
    });
    while (phase != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(um.grouping_level(), 0); // the worker's group is its own
    chain.set(5);
    um.set_action_name(QStringLiteral("Add Action"));
    test_env::spin_events();
    phase = 2;
    worker.join();

    EXPECT_EQ(um.undo_action_name(), QStringLiteral("Rename Files"));
    um.undo();
    EXPECT_EQ(batch.v, 0);
    EXPECT_EQ(chain.v, 5);
    EXPECT_EQ(um.undo_action_name(), QStringLiteral("Add Action"));
    um.undo();
    EXPECT_EQ(chain.v, 0);
}

TEST(UndoManager, UndoWaitsForNoGroupToBeOpenOnAnyThread) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    x.set(1);
    um.end_undo_grouping();
    std::atomic<bool> opened{false}, finish{false};
    std::thread worker([&] {
        um.begin_undo_grouping();
        opened = true;
        while (!finish)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        um.end_undo_grouping();
    });
    while (!opened)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    um.undo();
    EXPECT_EQ(x.v, 1);
    finish = true;
    worker.join();
    um.undo();
    EXPECT_EQ(x.v, 0);
}

// A step that completes the group stored last is undone with it; with a group open on its thread
// it joins that one, and with nothing stored yet it is a step of its own.
TEST(UndoManager, AStepJoinsTheGroupStoredLast) {
    UndoManager um;
    Value x{um};
    Value y{um};
    std::thread batch([&] {
        um.begin_undo_grouping();
        x.set(1);
        um.set_action_name(QStringLiteral("Rename Files"));
        um.end_undo_grouping();
        y.v = 5;
        um.register_undo_with_last_group(&y, [&] { y.v = 0; });
    });
    batch.join();
    EXPECT_EQ(um.undo_menu_item_title(), QStringLiteral("Undo Rename Files"));
    um.undo();
    EXPECT_EQ(x.v, 0);
    EXPECT_EQ(y.v, 0);
    EXPECT_FALSE(um.can_undo()) << "one group";
    // The redo is what the group's steps registered while undoing: x's, not y's.
    um.redo();
    EXPECT_EQ(x.v, 1);
    EXPECT_EQ(y.v, 0);

    UndoManager open;
    Value z{open};
    open.begin_undo_grouping();
    z.set(1);
    open.register_undo_with_last_group(&z, [&] { z.v = 7; });
    open.end_undo_grouping();
    open.undo();
    EXPECT_EQ(z.v, 0) << "both steps of the open group ran, the joining one first";
    EXPECT_FALSE(open.can_undo());

    UndoManager empty;
    int w = 1;
    empty.register_undo_with_last_group(&w, [&] { w = 0; });
    test_env::spin_events();
    ASSERT_TRUE(empty.can_undo());
    empty.undo();
    EXPECT_EQ(w, 0);
}

// A batch's group may be undone and redone off the main thread: the marked group runs on a
// worker, registers its redo there (marked alike), and says nothing until it is announced.
// What a new edit makes impossible to redo is let go: a large group of steps that may run on any
// thread (a batch's, one step an item) away from the thread of the edit, every other at once.
// Either way it cannot be redone from that moment, and everything its steps hold ends.
TEST(UndoManager, ANewEditLetsTheRedoGoALargeMarkedOneAwayFromTheEdit) {
    struct Case {
        const char* name;
        int steps;
        bool marked;
        bool elsewhere;
    };
    const Case cases[] = {
        {"a batch's group", 5000, true, true},
        {"a small batch", 3, true, false},
        {"a large group of the window's own", 5000, false, false},
    };
    for (const Case& c : cases) {
        UndoManager um;
        std::atomic<std::thread::id> ended_on{};
        std::weak_ptr<int> watch;
        {
            auto token = std::shared_ptr<int>(new int(0), [&ended_on](int* p) {
                ended_on = std::this_thread::get_id();
                delete p;
            });
            watch = token;
            // Every undo step registers its redo, which holds the token in turn.
            std::function<void(int)> step = [&](int i) {
                um.register_undo(&um, [&step, i, token] { step(i); });
            };
            um.begin_undo_grouping();
            if (c.marked)
                um.mark_group_for_any_thread();
            for (int i = 0; i < c.steps; ++i)
                step(i);
            um.end_undo_grouping();
            um.undo();
        }
        ASSERT_TRUE(um.can_redo()) << c.name;
        ASSERT_FALSE(watch.expired()) << c.name;
        Value x{um};
        um.begin_undo_grouping();
        x.set(1);
        um.end_undo_grouping();
        EXPECT_FALSE(um.can_redo()) << c.name;
        if (c.elsewhere)
            EXPECT_TRUE(test_env::spin_until([&] { return watch.expired(); })) << c.name;
        EXPECT_TRUE(watch.expired()) << c.name;
        EXPECT_EQ(ended_on.load() != std::this_thread::get_id(), c.elsewhere) << c.name;
    }
}

TEST(UndoManager, AMarkedGroupRunsOnAWorkerAndItsRedoIsMarkedToo) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    um.mark_group_for_any_thread();
    x.set(1);
    x.set(2);
    um.end_undo_grouping();
    int undone_told = 0;
    platform::NotificationCenter::default_center().add_observer(
        &undone_told, UndoManager::DidUndoChangeNotification,
        [&](const platform::Notification&) { ++undone_told; });

    const auto next = um.next_group_for_any_thread(true);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->steps, 2u);
    EXPECT_FALSE(um.next_group_for_any_thread(false).has_value()) << "nothing to redo";
    bool ran = false;
    std::thread([&] { ran = um.run_group_here(true, next->serial); }).join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(x.v, 0);
    EXPECT_EQ(undone_told, 0);
    um.announce_run(true);
    EXPECT_EQ(undone_told, 1);

    const auto redo = um.next_group_for_any_thread(false);
    ASSERT_TRUE(redo.has_value());
    std::thread([&] { ran = um.run_group_here(false, redo->serial); }).join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(x.v, 2);
    EXPECT_TRUE(um.next_group_for_any_thread(true).has_value());
    platform::NotificationCenter::default_center().remove_observer(&undone_told);
}

// Only a group that is wholly the marker's may leave the main thread, and only the group named:
// one stored on top of it meanwhile is not run in its place.
TEST(UndoManager, OnlyTheOutermostMarkedGroupRunsElsewhereAndOnlyWhileItIsNext) {
    UndoManager um;
    Value x{um};
    um.begin_undo_grouping();
    x.set(1);
    um.begin_undo_grouping();
    um.mark_group_for_any_thread(); // nested: the outer group holds other steps
    x.set(2);
    um.end_undo_grouping();
    um.end_undo_grouping();
    EXPECT_FALSE(um.next_group_for_any_thread(true).has_value());
    um.undo();
    EXPECT_EQ(x.v, 0);

    um.begin_undo_grouping();
    um.mark_group_for_any_thread();
    x.set(3);
    um.end_undo_grouping();
    const auto next = um.next_group_for_any_thread(true);
    ASSERT_TRUE(next.has_value());
    // This turn's own edit is what undo takes first, here.
    x.set(4);
    EXPECT_FALSE(um.next_group_for_any_thread(true).has_value());
    test_env::spin_events();
    EXPECT_FALSE(um.run_group_here(true, next->serial)) << "another group is next now";
    EXPECT_EQ(x.v, 4);
    um.undo();
    EXPECT_EQ(x.v, 3);
    EXPECT_TRUE(um.run_group_here(true, next->serial));
    EXPECT_EQ(x.v, 0);
}

// A run stopped between two steps leaves a consistent history: what ran can be redone, and what
// did not is still to be undone, under the same name.
TEST(UndoManager, AStoppedRunKeepsTheStepsNotRunToUndoLater) {
    UndoManager um;
    Value x{um};
    Value y{um};
    um.begin_undo_grouping();
    um.mark_group_for_any_thread();
    x.set(1);
    y.set(1);
    um.set_action_name(QStringLiteral("Rename Files"));
    um.end_undo_grouping();
    const auto next = um.next_group_for_any_thread(true);
    ASSERT_TRUE(next.has_value());
    int asked = 0;
    ASSERT_TRUE(um.run_group_here(true, next->serial, [&] { return asked++ == 1; }));
    EXPECT_EQ(y.v, 0) << "the newest step ran";
    EXPECT_EQ(x.v, 1) << "the stop came before the next";
    EXPECT_EQ(um.undo_menu_item_title(), QStringLiteral("Undo Rename Files"));
    EXPECT_TRUE(um.next_group_for_any_thread(true).has_value()) << "still a batch's steps";
    um.undo();
    EXPECT_EQ(x.v, 0);
    um.redo();
    um.redo();
    EXPECT_EQ(x.v, 1);
    EXPECT_EQ(y.v, 1);
    EXPECT_FALSE(um.can_redo());
}

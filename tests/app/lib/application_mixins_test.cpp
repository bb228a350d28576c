/*
 * Checks the mixins that classes share: one instance per type, notifications, handing work to the
 * main thread, the common undo manager and property observation. Small helper classes record what
 * reaches them, and each test triggers an event and then reads the record. The tests run on the
 * main thread, so a queued block gets its turn when a test spins the event loop, and a worker
 * waiting for the main thread depends on that spinning too. Singletons and the undo manager
 * outlive a single test, so their state has to be checked or cleared where it matters.
 */
#include "app/lib/key_value_observer.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"

#include "support/test_env.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Counts how often it is made, and is slow to make, so that callers racing for the first
// instance overlap while it is being built.
class Counted : public Singleton<Counted> {
public:
    // Atomic because a second construction, which this is here to expose, could happen on another
    // thread at the same moment.
    inline static std::atomic<int> made{0};
    Counted() {
        ++made;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};
class Other : public Singleton<Other> {};

// Asks for its own instance while setting itself up, as a store that loads a file does.
class Reentrant : public Singleton<Reentrant> {
public:
    int setups = 0;
    Reentrant* seen_during_setup = nullptr;
    // Called once the object is stored as the instance. Asking for the instance here must return
    // at once with this same object; if it were stored only after the hook, the call would come
    // back in here or wait on itself.
    void did_become_instance() {
        ++setups;
        seen_during_setup = &Reentrant::instance();
    }
};

class Listener : public NotifierAndListener {
public:
    std::vector<platform::Notification> received;
    void on_note(const platform::Notification& n) { received.push_back(n); }
};

class Observed : public QObject, public KeyValueObserver {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text NOTIFY text_changed)
public:
    // Observing can start in the constructor body because a virtual call made from here already
    // reaches Observed's own self_object().
    Observed() { observe_key_path(QStringLiteral("text")); }
    QString text() const { return text_; }
    // Emits on every call, even when the text is unchanged, so each call counts as one change for
    // the observer.
    void set_text(const QString& t) {
        text_ = t;
        Q_EMIT text_changed();
    }
    std::vector<QVariantMap> changes;
    void observeValueForKeyPath(const QString& key_path, QObject* of_object,
                                const QVariantMap& change) override {
        EXPECT_EQ(key_path, QStringLiteral("text"));
        EXPECT_EQ(of_object, this);
        changes.push_back(change);
    }
Q_SIGNALS:
    void text_changed();

protected:
    QObject* self_object() override { return this; }

private:
    QString text_;
};

} // namespace

TEST(Singleton, ThreadsRacingForTheFirstInstanceAllGetTheOneMadeOnce) {
    // The instance stays for the rest of the process, so nothing may touch Counted before this
    // test; otherwise there would be no first instance to race for.
    ASSERT_FALSE(Counted::has_instance()) << "only this test asks for it";
    constexpr int kThreads = 8;
    // A starting line for the threads: each takes one off and spins until the count is 0, so all
    // eight ask for the instance nearly together instead of one by one as they are created.
    std::atomic<int> waiting{kThreads};
    std::vector<Counted*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            // The vector has its full size beforehand and each thread writes only its own slot, so
            // no lock is needed; the joins come before the slots are read.
            seen[i] = &Counted::instance();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Counted::made.load(), 1);
    EXPECT_TRUE(Counted::has_instance());
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(&Counted::instance(), seen[0]);
    EXPECT_EQ(Counted::made.load(), 1) << "never replaced";
    // Each type has its own instance. The casts to void* are needed because pointers to unrelated
    // classes can't be compared.
    EXPECT_NE(static_cast<void*>(&Other::instance()), static_cast<void*>(seen[0]));
}

TEST(Singleton, SetUpHookSeesTheStoredInstance) {
    Reentrant& r = Reentrant::instance();
    EXPECT_EQ(r.setups, 1);
    EXPECT_EQ(r.seen_during_setup, &r);
    EXPECT_EQ(&Reentrant::instance(), &r);
}

TEST(NotifierAndListener, PostWithoutObjectGivesEmptyUserInfo) {
    Listener l;
    l.listen_for_notification(QStringLiteral("VTTestNote"), &Listener::on_note);
    // Posted first under a name the listener did not ask for, so a count of exactly 1 shows that
    // notes are picked by name.
    NotifierAndListener::post_notification(QStringLiteral("VTOtherNote"));
    NotifierAndListener::post_notification(QStringLiteral("VTTestNote"));
    ASSERT_EQ(l.received.size(), 1u);
    EXPECT_FALSE(l.received[0].object.isValid());
    EXPECT_TRUE(l.received[0].user_info.isEmpty());
}

// The listener leaves scope between two identical posts. The first raises calls to 1, and the
// second must leave it there although calls itself is still alive.
TEST(NotifierAndListener, AFreedListenerHearsNothingMore) {
    int calls = 0;
    {
        Listener l;
        l.listen_for_notification(QStringLiteral("VTGone"),
                                  [&](const platform::Notification&) { ++calls; });
        NotifierAndListener::post_notification(QStringLiteral("VTGone"));
    }
    NotifierAndListener::post_notification(QStringLiteral("VTGone"));
    EXPECT_EQ(calls, 1);
}

TEST(ThreadHelpers, WaitingFormOnTheMainThreadRunsInlineWithItsResult) {
    bool ran = false;
    // The main thread can't wait for a block queued to itself, so the block has to run within the
    // call. Its return value comes back in an optional-like wrapper, checked before it is read.
    auto r = ThreadHelpers::perform_on_main_thread_and_wait([&] {
        ran = true;
        return 7;
    });
    EXPECT_TRUE(ran);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 7);
}

TEST(ThreadHelpers, WaitingFormFromAWorkerReturnsAfterTheBlockRan) {
    std::atomic<bool> ran_on_main{false}, done{false};
    std::thread worker([&] {
        ThreadHelpers::perform_on_main_thread_and_wait(
            [&] { ran_on_main = ThreadHelpers::is_main_thread(); });
        done = true;
    });
    // Spins the main thread's events while the worker is blocked. Joining first would hang, since
    // the worker waits for a block that only this thread can run.
    EXPECT_TRUE(test_env::spin_until([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ran_on_main);
}

TEST(ThreadHelpers, NonWaitingFormQueuesEvenOnTheMainThreadInOrder) {
    std::vector<int> order;
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                       [&] { order.push_back(1); });
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                       [&] { order.push_back(2); });
    // Both blocks are still queued here, although the caller is the main thread; they run in
    // posting order once events are spun.
    EXPECT_TRUE(order.empty());
    test_env::spin_events();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The one hand-off: inline on the main thread unless asked to queue, queued from a worker, and
// dropped when its context is gone before its turn.
TEST(ThreadHelpers, AHandOffRunsInlineOnTheMainThreadQueuesOtherwiseAndDiesWithItsContext) {
    // ran_at_once is compared before events are spun and ran_later after, so a block that ran
    // inline has both set.
    struct Case {
        const char* name;
        bool from_worker;
        ThreadHelpers::OnMainThread on_main;
        bool context_gone;
        bool ran_at_once;
        bool ran_later;
    };
    using ThreadHelpers::OnMainThread;
    const Case cases[] = {
        {"main thread, now", false, OnMainThread::now, false, true, true},
        {"main thread, later", false, OnMainThread::later, false, false, true},
        {"worker", true, OnMainThread::now, false, false, true},
        {"worker, context gone", true, OnMainThread::now, true, false, false},
        {"main thread later, context gone", false, OnMainThread::later, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer so that a case can destroy the context between the post and the spinning
        // of events.
        auto context = std::make_unique<QObject>();
        std::atomic<bool> ran{false};
        std::atomic<bool> on_main{false};
        const auto post = [&] {
            ThreadHelpers::post_to_main_thread(context.get(), c.on_main, [&] {
                on_main = ThreadHelpers::is_main_thread();
                ran = true;
            });
        };
        // The worker is joined before anything is checked, so the block is already queued when the
        // context goes away.
        if (c.from_worker)
            std::thread(post).join();
        else
            post();
        EXPECT_EQ(ran.load(), c.ran_at_once);
        if (c.context_gone)
            context.reset();
        test_env::spin_events();
        EXPECT_EQ(ran.load(), c.ran_later);
        // on_main keeps its initial false when the block was dropped, so it says something only
        // for blocks that ran.
        if (c.ran_later) {
            EXPECT_TRUE(on_main.load());
        }
    }
}

// Every part of the program registers on, and undoes through, the same manager, whichever
// thread reaches it first.
TEST(UndoManagerAccess, EveryThreadReachesTheManagerThatHoldsTheSteps) {
    platform::UndoManager* from_worker = nullptr;
    std::thread worker([&] { from_worker = &UndoManager::undo_manager(); });
    worker.join();
    platform::UndoManager& manager = UndoManager::undo_manager();
    EXPECT_EQ(from_worker, &manager);
    // The manager is shared by the whole process; steps left by earlier code would otherwise be
    // what can_undo() and undo() see.
    manager.remove_all_actions();
    int undone = 0;
    manager.begin_undo_grouping();
    manager.register_undo(&undone, [&] { ++undone; });
    manager.end_undo_grouping();
    EXPECT_TRUE(UndoManager::undo_manager().can_undo());
    UndoManager::undo_manager().undo();
    EXPECT_EQ(undone, 1);
    // The registered block refers to the local undone, so no step may stay in the shared manager
    // after this test returns.
    manager.remove_all_actions();
}

TEST(KeyValueObserver, ChangeCarriesOnlyTheKindUntilStopped) {
    Observed o;
    o.set_text(QStringLiteral("a"));
    ASSERT_EQ(o.changes.size(), 1u);
    EXPECT_FALSE(o.changes[0].contains(QStringLiteral("old")));
    EXPECT_FALSE(o.changes[0].contains(QStringLiteral("new")));
    EXPECT_EQ(o.changes[0].value(QStringLiteral("kind")).toInt(), KeyValueObserver::ChangeSetting);
    // The setter still emits text_changed() after this, so an unchanged count shows that the
    // observer was really disconnected.
    o.stop_observing_key_path(QStringLiteral("text"));
    o.set_text(QStringLiteral("b"));
    EXPECT_EQ(o.changes.size(), 1u);
}

#include "application_mixins_test.moc"

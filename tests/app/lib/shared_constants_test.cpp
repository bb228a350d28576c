/*
 * Pins down values and behaviour that other parts rely on: the exact texts and numbers of shared
 * constants, how the edition is read from a build record, and the order in which the central queue
 * runs its operations. The first two are plain comparisons against tables. The queue test uses the
 * one shared queue, first idle and then with an operation held in progress, to see what shutdown
 * does to the one behind it.
 */
#include "app/lib/app_mode.h"
#include "app/lib/constants.h"
#include "app/models/central_operation_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

TEST(Constants, KeysAreTheStoredTexts) {
    EXPECT_EQ(Constants::VTTrackStatistics, QStringLiteral("TrackStatistics"));
    // The text is shorter than the constant's name, so neither can be derived from the other; a
    // changed text would no longer match the expected key.
    EXPECT_EQ(Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop,
              QStringLiteral("SuppressWarnAliasesResolved"));
    EXPECT_EQ(Constants::VTPreviousStatisticsNotificationTime,
              QStringLiteral("PreviousStatisticNotificationTime"));
    EXPECT_EQ(Constants::StatusBarViewMode, QStringLiteral("VTStatusBarViewMode"));
    EXPECT_EQ(Constants::VantlerletModelVersion, QStringLiteral("2.0"));
    EXPECT_EQ(Constants::StatusTabViewStatsNotification, 0);
    EXPECT_EQ(Constants::StatusTabViewFileCount, 1);
    // A set drops duplicates, so equality with 1 to 9 also proves that the nine tags differ. It
    // does not tell which tag has which number.
    const std::set<int> tags{Constants::RemoveSelectedFilesMenuItem,
                             Constants::RemoveAllFilesMenuItem,
                             Constants::ExportSingleVantlerletMenuItem,
                             Constants::ShowStatsItem,
                             Constants::EditVantlerletMenuItem,
                             Constants::ShowReleaseNotesMenuItem,
                             Constants::ApplyChangesItem,
                             Constants::DuplicateVantlerlet,
                             Constants::RemoveUnaffectedFilesMenuItem};
    EXPECT_EQ(tags, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(AppMode, EditionFromTheBuildRecord) {
    struct Case {
        QVariantMap env;
        QString mode;
        bool own, store;
    };
    // A missing entry or a false one falls back to own_store, while an empty text is kept as it is
    // and matches neither edition. The comparison is exact, so Own_Store with capitals matches
    // neither as well.
    const Case cases[] = {
        {{}, QStringLiteral("own_store"), true, false},
        {{{QStringLiteral("app_mode"), false}}, QStringLiteral("own_store"), true, false},
        {{{QStringLiteral("app_mode"), QStringLiteral("mac_app_store")}},
         QStringLiteral("mac_app_store"),
         false,
         true},
        {{{QStringLiteral("app_mode"), QStringLiteral("Own_Store")}},
         QStringLiteral("Own_Store"),
         false,
         false},
        {{{QStringLiteral("app_mode"), QString()}}, QString(), false, false},
    };
    for (const Case& c : cases) {
        const QString m = AppMode::mode(c.env);
        EXPECT_EQ(m, c.mode);
        EXPECT_EQ(m == QStringLiteral("own_store"), c.own);
        EXPECT_EQ(m == QStringLiteral("mac_app_store"), c.store);
    }
    EXPECT_TRUE(AppMode::own_store()); // what this build records
    EXPECT_FALSE(AppMode::mac_app_store());
}

TEST(CentralOperationQueue, SerialOrderAndShutdownDropsWhatHasNotStarted) {
    auto& q = CentralOperationQueue::instance();
    EXPECT_EQ(&q, &CentralOperationQueue::instance());
    std::atomic<bool> started{false}, release{false}, dropped_ran{false};
    std::vector<int> order;
    std::mutex m;
    for (int i = 0; i < 3; ++i)
        q.launch_operation([&, i] {
            std::lock_guard lock(m);
            order.push_back(i);
        });
    // The operations append from the queue, so order is read only after it has gone idle.
    q.wait_until_idle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    // Occupies the queue until release is set, which guarantees that the next operation is still
    // waiting when shutdown comes.
    q.launch_operation([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    q.launch_operation([&] { dropped_ran = true; });
    // Without this wait, shutdown could drop the blocking operation too, and the test would not
    // show the case of one running and one waiting.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Must return while the first operation is still held, since release is set only on the next
    // line; a shutdown that waited for it would hang here.
    q.shutdown();
    release = true;
    q.wait_until_idle();
    EXPECT_FALSE(dropped_ran);
}

/*
 * Drives the icon loader with a fake thumbnail step and a delegate that records every callback.
 * The Gate holds loads in the middle of their work, so tests can look at what is running, waiting
 * or pending at a known moment, then open it and let the rest through. Most tests follow the same
 * path: request loads, release the gate, wait until the loader is idle, and only then read the
 * delegate's records. Others give the loader an open gate or a thumbnail step without one, to
 * check the order of callbacks and the size used.
 */
#include "app/models/async_icon_loader.h"
#include "support/qt_printers.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Events are kept per URL in order of arrival, because loads for different URLs can interleave.
// The mutex guards against callbacks from several threads; tests read the fields without it once
// the loader is idle.
class RecordingDelegate : public AsyncIconLoaderDelegate {
public:
    void willAccess(const QUrl& url, bool authorized) override {
        std::lock_guard lock(mutex);
        events[url].push_back(authorized ? "access!" : "access");
    }
    void willStopAccessing(const QUrl& url, bool) override {
        std::lock_guard lock(mutex);
        events[url].push_back("stop");
    }
    void didLoadIcon(const QImage& icon, const VTFileWrapperPtr& file, const QSize& size) override {
        // Asked before taking the mutex, so this class never calls into the loader while holding
        // its own lock.
        const bool pending = loader && loader->file_pending(file->URL());
        std::lock_guard lock(mutex);
        events[file->URL()].push_back(icon.isNull() ? "none" : "icon");
        sizes.push_back(size);
        // Stays true once any delivery found its URL still pending, so one check at the end covers
        // every load.
        pending_at_delivery = pending_at_delivery || pending;
        delivered.push_back(file);
    }
    std::mutex mutex;
    std::map<QUrl, std::vector<std::string>> events;
    std::vector<VTFileWrapperPtr> delivered;
    std::vector<QSize> sizes;
    bool pending_at_delivery = false;
    // Optional: while it is null, the pending check is skipped and counts as false.
    AsyncIconLoader* loader = nullptr;
};

// A thumbnail step that waits until it is let go (all at once, or those of given paths), counting
// how many run at once and noting the order in which they began.
class Gate {
public:
    // Registers the load as running before it waits, so running shows how many loads are held at
    // the gate as well as those passing through.
    QImage make(const QString& path) {
        const int now = ++running;
        int seen = peak.load();
        // Raises peak to now unless it is already as high. A failed exchange reloads seen: with
        // now at 3 and peak raised to 4 by another thread meanwhile, seen becomes 4 and the loop
        // ends.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        {
            std::unique_lock lock(mutex);
            entered.push_back(path);
            // The wait gives up the mutex, so other loads can enter and be listed in entered while
            // this one is held.
            cv.wait(lock, [&] { return open || let_through_paths.count(path) > 0; });
        }
        --running;
        ++made;
        // Stands for a file that yields no thumbnail; the null image is recorded as "none" by the
        // delegate.
        if (path.endsWith(QLatin1String("nothing")))
            return QImage();
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }
    // Opens the gate for good: loads that arrive later pass without waiting.
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    // Frees only the loads of the given paths. The paths stay in the set, so a load that reaches
    // the gate afterwards with one of them passes too.
    void let_through(const std::vector<QString>& paths) {
        std::lock_guard lock(mutex);
        let_through_paths.insert(paths.begin(), paths.end());
        cv.notify_all();
    }
    // Returns a copy made under the lock, as loads may add to the list while the caller looks at
    // it.
    std::vector<QString> began() {
        std::lock_guard lock(mutex);
        return entered;
    }
    std::atomic<int> running{0}, peak{0}, made{0};
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::set<QString> let_through_paths;
    std::vector<QString> entered;
};

VTFileWrapperPtr record(const QString& name) {
    return VTFileWrapper::fileWrapperWithPath(QStringLiteral("/tmp/icon-test/") + name);
}

TEST(IconLoader, OneLoadPerPendingUrlAndANewOneOnceItFinished) {
    RecordingDelegate delegate;
    Gate gate;
    AsyncIconLoader loader(&delegate,
                           [&](const QString& p, const QSize&, bool) { return gate.make(p); });
    delegate.loader = &loader;
    // Two records for the same path, so both requests carry the same URL but can be told apart on
    // delivery.
    const auto first = record(QStringLiteral("a.png"));
    const auto second = record(QStringLiteral("a.png"));
    loader.load_icon_for_file(first->URL(), first);
    loader.load_icon_for_file(second->URL(), second);
    // Opened only after both requests, which keeps the first one pending when the second arrives.
    gate.release();
    loader.wait_until_idle();
    ASSERT_EQ(delegate.delivered.size(), 1u);
    EXPECT_EQ(delegate.delivered[0], first) << "the record of the second request is not used";
    loader.load_icon_for_file(second->URL(), second);
    loader.wait_until_idle();
    // One load for the first two requests and one for the third, which came after the URL had
    // stopped being pending.
    EXPECT_EQ(gate.made, 2);
}

TEST(IconLoader, AtMostFourLoadsRunAtOnceAndEveryRecordIsDelivered) {
    RecordingDelegate delegate;
    Gate gate;
    AsyncIconLoader loader(&delegate,
                           [&](const QString& p, const QSize&, bool) { return gate.make(p); });
    for (int i = 0; i < 12; ++i) {
        const auto f = record(QStringLiteral("f%1.png").arg(i));
        loader.load_icon_for_file(f->URL(), f);
    }
    // Waits until four loads are held at the gate with eight more requested, the moment when a
    // fifth would show up in peak.
    while (gate.running < 4)
        std::this_thread::yield();
    gate.release();
    loader.wait_until_idle();
    EXPECT_LE(gate.peak, AsyncIconLoader::MAX_CONCURRENT_LOADS);
    EXPECT_EQ(delegate.delivered.size(), 12u);
}

// Thumbnails stuck on a hung mount hold the loader's own threads only: the program's shared pool
// (counts, previews, sorts) still runs its work, even when it is no larger than the loader.
TEST(IconLoader, StuckLoadsLeaveTheSharedPoolFree) {
    QThreadPool& shared = *QThreadPool::globalInstance();
    // The global pool belongs to the whole process, so its limit is remembered here and put back
    // at the end of the test.
    const int shared_threads = shared.maxThreadCount();
    // Shrunk to the loader's own limit, so that the stuck loads would fill it completely if they
    // ran there.
    shared.setMaxThreadCount(AsyncIconLoader::MAX_CONCURRENT_LOADS);
    RecordingDelegate delegate;
    Gate gate;
    AsyncIconLoader loader(&delegate,
                           [&](const QString& p, const QSize&, bool) { return gate.make(p); });
    // Twice the limit: half of the loads get stuck at the gate and the other half wait behind
    // them.
    for (int i = 0; i < 2 * AsyncIconLoader::MAX_CONCURRENT_LOADS; ++i) {
        const auto f = record(QStringLiteral("stuck%1.png").arg(i));
        loader.load_icon_for_file(f->URL(), f);
    }
    while (gate.running < AsyncIconLoader::MAX_CONCURRENT_LOADS)
        std::this_thread::yield();
    std::atomic<bool> ran{false};
    shared.start([&] { ran = true; });
    // The deadline turns a blocked pool into a failed expectation instead of an endless loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ran && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_TRUE(ran.load()) << "the shared pool waited behind the stuck loads";
    gate.release();
    loader.wait_until_idle();
    // The pool's task writes to the local ran, so it has to be finished before this function
    // returns, even when the expectation above failed.
    shared.waitForDone();
    shared.setMaxThreadCount(shared_threads);
    EXPECT_EQ(delegate.delivered.size(), std::size_t(2 * AsyncIconLoader::MAX_CONCURRENT_LOADS));
}

// A long scroll asks for many more loads than run at once: they run in the order they were
// asked for, four at a time, and none is dropped, so every row that asked gets its icon.
TEST(IconLoader, LoadsRunInTheOrderAskedAndNoneIsDropped) {
    RecordingDelegate delegate;
    Gate gate;
    AsyncIconLoader loader(&delegate,
                           [&](const QString& p, const QSize&, bool) { return gate.make(p); });
    constexpr int kWorkers = AsyncIconLoader::MAX_CONCURRENT_LOADS;
    std::vector<VTFileWrapperPtr> asked;
    constexpr int kTotal = 600;
    for (int i = 0; i < kTotal; ++i) {
        asked.push_back(record(QStringLiteral("r%1.png").arg(i)));
        loader.load_icon_for_file(asked.back()->URL(), asked.back());
    }
    // With the gate closed nothing can finish, so all 600 must count as pending, including those
    // that have not begun.
    for (const VTFileWrapperPtr& f : asked)
        EXPECT_TRUE(loader.file_pending(f->URL()))
            << "still waiting: " << f->filePath().toStdString();
    // Stage by stage: the four under way are let go, and the next four asked for take their
    // place (each held at the gate, so the four that began are known exactly).
    const auto began_at_least = [&](std::size_t n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (gate.began().size() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return gate.began().size() >= n;
    };
    // Stage 0 expects r0 to r3, stage 1 r4 to r7, and so on to r16 to r19. Letting four go makes
    // room for exactly the next four.
    for (int stage = 0; stage < 5; ++stage) {
        ASSERT_TRUE(began_at_least(std::size_t((stage + 1) * kWorkers)));
        std::vector<QString> began = gate.began();
        // Exact, not a minimum: the newest four are held at the gate, so a further entry would
        // mean that more than four ran at once.
        ASSERT_EQ(began.size(), std::size_t((stage + 1) * kWorkers));
        std::vector<QString> running(began.end() - kWorkers, began.end());
        std::vector<QString> expected;
        for (int i = stage * kWorkers; i < (stage + 1) * kWorkers; ++i)
            expected.push_back(asked[std::size_t(i)]->filePath());
        // The four loads of a stage reach the gate in no fixed order, so the two lists are sorted
        // and compared as groups.
        std::sort(running.begin(), running.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(running, expected) << "stage " << stage << ": the oldest waiting run next";
        gate.let_through(running);
    }
    gate.release();
    loader.wait_until_idle();
    EXPECT_EQ(delegate.delivered.size(), std::size_t(kTotal)) << "every load asked for arrives";
    // With 600 deliveries and each of the 600 requested records found among them, every record was
    // delivered exactly once. The raw pointers stay valid because asked holds the records.
    std::set<const VTFileWrapper*> delivered;
    for (const VTFileWrapperPtr& f : delegate.delivered)
        delivered.insert(f.get());
    for (const VTFileWrapperPtr& f : asked)
        EXPECT_EQ(delivered.count(f.get()), 1u) << f->filePath().toStdString();
}

TEST(IconLoader, EachLoadOpensAndClosesAccessBeforeTheIconArrivesEvenWithoutAnImage) {
    RecordingDelegate delegate;
    Gate gate;
    // Opened before any load, since this test looks at the order of callbacks and has no need to
    // hold one.
    gate.release();
    AsyncIconLoader loader(&delegate, [&](const QString& p, const QSize& size, bool as_icon) {
        EXPECT_EQ(size,
                  QSize(AsyncIconLoader::DEFAULT_ICON_EDGE, AsyncIconLoader::DEFAULT_ICON_EDGE))
            << "the icons' own size";
        EXPECT_TRUE(as_icon);
        return gate.make(p);
    });
    delegate.loader = &loader;
    const auto some = record(QStringLiteral("some.png"));
    const auto none = record(QStringLiteral("nothing"));
    loader.load_icon_for_file(some->URL(), some);
    loader.load_icon_for_file(none->URL(), none);
    loader.wait_until_idle();
    // Access is opened and closed before delivery in both cases, and plain "access" rather than
    // "access!" means that authorized was false.
    const std::vector<std::string> with_icon{"access", "stop", "icon"};
    const std::vector<std::string> without{"access", "stop", "none"};
    EXPECT_EQ(delegate.events[some->URL()], with_icon);
    EXPECT_EQ(delegate.events[none->URL()], without);
    // The URL must already be cleared when didLoadIcon is called, not just by the time the loader
    // is idle.
    EXPECT_FALSE(delegate.pending_at_delivery);
    EXPECT_FALSE(loader.file_pending(none->URL()));
}

// The icons' edge is read by every load, so a change of it reaches the next load; the delegate
// is told the size each icon was made at.
TEST(IconLoader, EveryLoadReadsTheIconEdgeAfresh) {
    RecordingDelegate delegate;
    // Atomic because the loader reads it through the callback while the test changes it between
    // loads.
    std::atomic<int> edge{400};
    AsyncIconLoader loader(
        &delegate,
        [](const QString&, const QSize& size, bool) { return QImage(size, QImage::Format_ARGB32); },
        [&] { return edge.load(); });
    EXPECT_EQ(loader.icon_size(), QSize(400, 400));
    const auto first = record(QStringLiteral("first.png"));
    loader.load_icon_for_file(first->URL(), first);
    loader.wait_until_idle();
    // Changed only after the first load has finished, so the first icon is certainly made at 400
    // and the second at 512.
    edge = 512;
    const auto second = record(QStringLiteral("second.png"));
    loader.load_icon_for_file(second->URL(), second);
    loader.wait_until_idle();
    EXPECT_EQ(delegate.sizes, (std::vector<QSize>{QSize(400, 400), QSize(512, 512)}));
}

} // namespace

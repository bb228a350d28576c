#include "app/models/metadata_reads.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace metadata_reads {

namespace {

// Reader threads kept beside the ones an overrun holds; past it a read is refused at once, so
// a folder of stuck files cannot make threads without end.
constexpr int kMaxThreads = 24;

std::atomic<long long> bound_ms{kDefaultTimeBound.count()};
std::atomic<int> running{0};
std::atomic<int> overran{0};

struct Pending {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::optional<std::any> value;
    std::chrono::steady_clock::time_point deadline;
};

// The reader threads. Never destroyed, and their threads are never joined: one that overran
// may still be inside a library at quit, and quit must not wait for it.
class Readers {
public:
    static Readers& shared() {
        static Readers* readers = new Readers;
        return *readers;
    }

    std::shared_ptr<Pending> start(const QString& key, std::function<std::any()> read) {
        std::unique_lock lock(mutex_);
        if (const auto it = pending_.constFind(key); it != pending_.cend())
            return it.value();
        // Each waiting read has a thread of its own to start at once, or it is refused.
        if (int(tasks_.size()) >= idle_ && threads_ >= kMaxThreads)
            return nullptr;
        auto pending = std::make_shared<Pending>();
        pending->deadline = std::chrono::steady_clock::now() + time_bound();
        pending_.insert(key, pending);
        tasks_.push_back([this, key, pending, read = std::move(read)] {
            std::optional<std::any> value;
            try {
                value = read();
            } catch (...) {
                value.reset();
            }
            // Out of the map before anyone hears of the end: an ask made after that must read
            // the file anew (it may have changed), never take this result.
            {
                std::lock_guard map_lock(mutex_);
                if (const auto it = pending_.find(key);
                    it != pending_.end() && it.value() == pending)
                    pending_.erase(it);
            }
            {
                std::lock_guard done_lock(pending->mutex);
                pending->value = std::move(value);
                pending->done = true;
            }
            pending->ended.notify_all();
        });
        if (int(tasks_.size()) > idle_) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        }
        lock.unlock();
        wake_.notify_one();
        return pending;
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            --idle_;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            ++running;
            task();
            --running;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    QHash<QString, std::shared_ptr<Pending>> pending_;
    int idle_ = 0;
    int threads_ = 0;
};

} // namespace

std::chrono::milliseconds time_bound() {
    return std::chrono::milliseconds(bound_ms.load());
}

void set_time_bound(std::chrono::milliseconds bound) {
    bound_ms = bound.count() > 0 ? bound.count() : kDefaultTimeBound.count();
}

std::optional<std::any> run(const QString& key, std::function<std::any()> read) {
    const std::shared_ptr<Pending> pending = Readers::shared().start(key, std::move(read));
    if (!pending)
        return std::nullopt;
    std::unique_lock lock(pending->mutex);
    if (!pending->ended.wait_until(lock, pending->deadline, [&] { return pending->done; })) {
        ++overran;
        return std::nullopt;
    }
    return pending->value;
}

int reads_running() {
    return running.load();
}

int overruns() {
    return overran.load();
}

} // namespace metadata_reads

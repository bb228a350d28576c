#include "app/controllers/files_to_rename_counter.h"

#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"

#include <QThreadPool>

namespace {
// How many names are computed between two looks at whether the count is still wanted.
constexpr std::size_t kNamesBetweenChecks = 32;

bool preview_is_current(const VTFileWrapper& record) {
    return !record.dirty() && record.rawDestinationName().has_value();
}
} // namespace

FilesToRenameCounter::FilesToRenameCounter(VTFileRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {}

FilesToRenameCounter::~FilesToRenameCounter() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    requested_ = true;
    idle_.wait(lock, [&] { return !running_; });
}

std::optional<FilesToRenameCounter::Count> FilesToRenameCounter::current() const {
    const VTPreviewsStamp now = repository_.previewsStamp();
    if (repository_.fileCount() == 0)
        return Count{};
    std::lock_guard lock(mutex_);
    if (kept_stamp_ && *kept_stamp_ == now)
        return kept_;
    return std::nullopt;
}

FilesToRenameCounter::Count FilesToRenameCounter::last() const {
    std::lock_guard lock(mutex_);
    return kept_;
}

void FilesToRenameCounter::recount() {
    // While an add goes into the list a slice at a time, the files are counted once its last
    // slice is in (which is told, and asks again): a count starts with a copy of the whole list
    // under its lock, and every slice waited for the lock while the count before it copied. The
    // add is known on the main thread, which puts it in.
    if (platform::is_main_thread() && repository_.addPending())
        return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        if (kept_stamp_ && *kept_stamp_ == repository_.previewsStamp() && !running_)
            return;
        requested_ = true;
        // The task under way sees the request and starts over.
        if (running_ || held_for_testing_)
            return;
        running_ = true;
    }
    QThreadPool::globalInstance()->start([this] { run(); });
}

void FilesToRenameCounter::set_held_for_testing(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_for_testing_ = held;
        if (held || running_ || stopping_ || !requested_)
            return;
        running_ = true;
    }
    QThreadPool::globalInstance()->start([this] { run(); });
}

void FilesToRenameCounter::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return stopping_ || !running_; });
}

bool FilesToRenameCounter::idle() const {
    std::lock_guard lock(mutex_);
    return stopping_ || !running_;
}

void FilesToRenameCounter::run() {
    std::unique_lock lock(mutex_);
    while (requested_ && !stopping_) {
        requested_ = false;
        lock.unlock();
        const bool kept = count_once();
        lock.lock();
        if (kept && !stopping_) {
            // Told on the main thread, later: nobody waits for the count.
            ThreadHelpers::post_to_main_thread(this, [this] { Q_EMIT counted(); });
        }
    }
    running_ = false;
    idle_.notify_all();
}

bool FilesToRenameCounter::count_once() {
    VTPreviewsStamp stamp;
    const std::vector<VTFileWrapperPtr> files = repository_.files(&stamp);
    {
        std::lock_guard lock(mutex_);
        if (kept_stamp_ && *kept_stamp_ == stamp)
            return false;
    }
    const auto given_up = [&] { return requested_.load() || platform::shutdown_requested(); };
    std::size_t computed = 0;
    for (std::size_t row = 0; row < files.size(); ++row) {
        const VTFileWrapperPtr& record = files[row];
        if (preview_is_current(*record))
            continue;
        if (++computed % kNamesBetweenChecks == 0 && given_up())
            return false;
        // False when the record no longer stands there: the list changed, and the stamp
        // below tells.
        repository_.refreshNewNameForFileDetailsAtRow(record, row);
    }
    if (given_up())
        return false;
    std::size_t to_rename = 0;
    for (const VTFileWrapperPtr& record : files)
        if (!record->keepsItsName())
            ++to_rename;
    std::lock_guard lock(mutex_);
    if (repository_.previewsStamp() != stamp) {
        // Changed meanwhile, maybe without a word (an undo step): count again.
        requested_ = true;
        return false;
    }
    kept_stamp_ = stamp;
    kept_ = Count{files.size(), to_rename};
    return true;
}

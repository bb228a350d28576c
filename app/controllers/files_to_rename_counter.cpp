#include "app/controllers/files_to_rename_counter.h"

#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"

namespace {
// How many names are computed between two looks at whether the count is still wanted.
constexpr std::size_t kNamesBetweenChecks = 32;

bool preview_is_current(const VTFileWrapper& record) {
    return !record.dirty() && record.rawDestinationName().has_value();
}
} // namespace

FilesToRenameCounter::FilesToRenameCounter(VTFileRepository& repository) : repository_(repository) {
    worker_ = std::thread([this] { run(); });
}

FilesToRenameCounter::~FilesToRenameCounter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        requested_ = true;
    }
    wake_.notify_all();
    worker_.join();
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
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        if (kept_stamp_ && *kept_stamp_ == repository_.previewsStamp() && !busy_)
            return;
        requested_ = true;
    }
    wake_.notify_one();
}

void FilesToRenameCounter::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return stopping_ || (!requested_ && !busy_); });
}

bool FilesToRenameCounter::idle() const {
    std::lock_guard lock(mutex_);
    return stopping_ || (!requested_ && !busy_);
}

void FilesToRenameCounter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        busy_ = false;
        idle_.notify_all();
        wake_.wait(lock, [&] { return stopping_ || requested_; });
        if (stopping_)
            return;
        requested_ = false;
        busy_ = true;
        lock.unlock();
        const bool kept = count_once();
        lock.lock();
        if (kept && !stopping_) {
            // Told on the main thread, later: nobody waits for the count.
            ThreadHelpers::perform_on_main_thread_without_waiting([] {
                NotifierAndListener::post_notification(
                    notification_names::FilesCountedNotification);
            });
        }
    }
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
        if (record->destinationName() != std::optional<QString>(record->name()))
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

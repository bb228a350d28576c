#include "app/models/async_icon_loader.h"

#include "app/lib/memory_intensive_operation.h"
#include "platform/thumbnailer.h"

namespace {
// The edge of the square file icons of the list, in points.
constexpr int FILE_ICON_SIZE = 400;
} // namespace

AsyncIconLoader::AsyncIconLoader(AsyncIconLoaderDelegate* delegate, ThumbnailFunction thumbnail)
    : delegate_(delegate), thumbnail_(std::move(thumbnail)) {
    if (!thumbnail_)
        thumbnail_ = [](const QString& path, const QSize& size, bool as_icon) {
            return platform::Thumbnailer::image_with_preview_of_file_at_path(path, size, as_icon);
        };
}

AsyncIconLoader::~AsyncIconLoader() {
    wait_until_idle();
    {
        std::lock_guard lock(queue_mutex_);
        stopping_ = true;
    }
    queue_cv_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

void AsyncIconLoader::run_loads() {
    for (;;) {
        std::function<void()> operation;
        {
            std::unique_lock lock(queue_mutex_);
            queue_cv_.wait(lock, [&] { return stopping_ || !operations_.empty(); });
            if (operations_.empty())
                return;
            operation = std::move(operations_.front());
            operations_.pop_front();
            ++running_;
        }
        operation();
        {
            std::lock_guard lock(queue_mutex_);
            --running_;
        }
        idle_cv_.notify_all();
    }
}

void AsyncIconLoader::load_icon_for_file(const QUrl& url, const VTFileWrapperPtr& file) {
    if (file_pending(url))
        return;
    mark_file_as_pending(url);
    {
        std::lock_guard lock(queue_mutex_);
        operations_.push_back([this, url, file] { real_load_icon_for_file(url, file); });
        // Workers are started as loads arrive, up to the limit, and then stay.
        if (workers_.size() < std::size_t(MAX_CONCURRENT_LOADS) &&
            operations_.size() + std::size_t(running_) > workers_.size())
            workers_.emplace_back([this] { run_loads(); });
    }
    queue_cv_.notify_one();
}

void AsyncIconLoader::real_load_icon_for_file(const QUrl& url, const VTFileWrapperPtr& file) {
    MemoryIntensiveOperation::perform_memory_intensive_operation([&] {
        will_access_url(url);
        const QSize size(FILE_ICON_SIZE, FILE_ICON_SIZE);
        const QImage image = thumbnail_(url.toLocalFile(), size, true);
        mark_file_as_complete(url);
        did_access_url(url);
        if (delegate_)
            delegate_->didLoadIcon(image, file);
    });
}

void AsyncIconLoader::will_access_url(const QUrl& url) {
    std::lock_guard lock(mutex_);
    if (delegate_)
        delegate_->willAccess(url, false);
}

void AsyncIconLoader::did_access_url(const QUrl& url) {
    std::lock_guard lock(mutex_);
    if (delegate_)
        delegate_->willStopAccessing(url, false);
}

bool AsyncIconLoader::file_pending(const QUrl& url) const {
    std::lock_guard lock(mutex_);
    return pending_urls_.contains(url);
}

void AsyncIconLoader::mark_file_as_pending(const QUrl& url) {
    std::lock_guard lock(mutex_);
    pending_urls_.insert(url);
}

void AsyncIconLoader::mark_file_as_complete(const QUrl& url) {
    std::lock_guard lock(mutex_);
    pending_urls_.remove(url);
}

void AsyncIconLoader::wait_until_idle() {
    std::unique_lock lock(queue_mutex_);
    idle_cv_.wait(lock, [&] { return operations_.empty() && running_ == 0; });
}

/*
 * Queues icon loads and works them off on a private pool. load_icon_for_file marks the URL as
 * pending and queues the load, run_loads takes loads from the front, and real_load_icon_for_file
 * makes the picture and hands it to the delegate. queue_mutex_ guards the queue and its two
 * counters, mutex_ the pending URLs and the access calls; neither is held while an icon is made or
 * delivered.
 */
#include "app/models/async_icon_loader.h"

#include "platform/thumbnailer.h"

AsyncIconLoader::AsyncIconLoader(AsyncIconLoaderDelegate* delegate, ThumbnailFunction thumbnail,
                                 EdgeFunction edge)
    : delegate_(delegate), thumbnail_(std::move(thumbnail)), edge_(std::move(edge)) {
    if (!thumbnail_)
        thumbnail_ = [](const QString& path, const QSize& size, bool as_icon) {
            return platform::Thumbnailer::image_with_preview_of_file_at_path(path, size, as_icon);
        };
    pool_.setMaxThreadCount(MAX_CONCURRENT_LOADS);
}

AsyncIconLoader::~AsyncIconLoader() {
    // The last task may still be leaving run_loads when this returns. pool_ is declared last, so
    // it is destroyed first and waits for its threads while the mutexes still exist.
    wait_until_idle();
}

void AsyncIconLoader::run_loads() {
    std::unique_lock lock(queue_mutex_);
    while (!operations_.empty()) {
        const Load load = std::move(operations_.front());
        operations_.pop_front();
        ++running_;
        lock.unlock();
        real_load_icon_for_file(load);
        lock.lock();
        --running_;
    }
    // Done under the same lock as the empty check, so a load queued afterwards no longer counts on
    // this task.
    --tasks_;
    idle_cv_.notify_all();
}

void AsyncIconLoader::load_icon_for_file(const QUrl& url, const VTFileWrapperPtr& file) {
    if (file_pending(url))
        return;
    mark_file_as_pending(url);
    bool start_task = false;
    {
        std::lock_guard lock(queue_mutex_);
        operations_.push_back(Load{url, file});
        // Tasks are started as loads arrive, up to the limit; each ends when nothing waits.
        if (tasks_ < MAX_CONCURRENT_LOADS && operations_.size() > std::size_t(tasks_ - running_)) {
            // Tasks not counted in running_ will each take a waiting load. With 2 tasks both
            // running and 1 load waiting, 1 > 0 starts a third; with only 1 of them running, 1 > 1
            // starts none.
            ++tasks_;
            start_task = true;
        }
    }
    if (start_task)
        pool_.start([this] { run_loads(); });
}

QSize AsyncIconLoader::icon_size() const {
    const int edge = edge_ ? edge_() : DEFAULT_ICON_EDGE;
    return QSize(edge, edge);
}

void AsyncIconLoader::real_load_icon_for_file(const Load& load) {
    will_access_url(load.url);
    const QSize size = icon_size();
    const QImage image = thumbnail_(load.url.toLocalFile(), size, true);
    // Cleared before delivery, so a request for the same URL made from didLoadIcon is queued, not
    // dropped.
    mark_file_as_complete(load.url);
    did_access_url(load.url);
    if (delegate_)
        delegate_->didLoadIcon(image, load.file, size);
}

void AsyncIconLoader::will_access_url(const QUrl& url) {
    // Held during the delegate's call, so willAccess must not call back into file_pending or
    // load_icon_for_file, which take this lock.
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

bool AsyncIconLoader::idle() {
    std::lock_guard lock(queue_mutex_);
    return operations_.empty() && tasks_ == 0;
}

void AsyncIconLoader::wait_until_idle() {
    std::unique_lock lock(queue_mutex_);
    idle_cv_.wait(lock, [&] { return operations_.empty() && tasks_ == 0; });
}

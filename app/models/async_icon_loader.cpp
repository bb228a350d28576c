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
    operation_queue_.setMaxThreadCount(MAX_CONCURRENT_LOADS);
}

AsyncIconLoader::~AsyncIconLoader() {
    operation_queue_.waitForDone();
}

void AsyncIconLoader::load_icon_for_file(const QUrl& url, const VTFileWrapperPtr& file) {
    if (file_pending(url))
        return;
    mark_file_as_pending(url);
    operation_queue_.start([this, url, file] { real_load_icon_for_file(url, file); });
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
    operation_queue_.waitForDone();
}

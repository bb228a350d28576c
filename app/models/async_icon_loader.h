#pragma once
// Makes the thumbnails of listed files on a thread pool of its own, four at a time (a stuck mount
// holds those four, never the program's shared pool), at most one load per file URL, and hands
// each to its delegate with the record it belongs to. Loads run in the order they were asked for
// and none is dropped: every row that asked gets its icon. Each load reads the icons' edge afresh.
#include "app/core/vt_file_wrapper.h"

#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// What the loader needs of its delegate. The access calls bracket each thumbnail; the icon is
// delivered last, on the loading thread, without the loader's lock.
class AsyncIconLoaderDelegate {
public:
    virtual ~AsyncIconLoaderDelegate() = default;
    virtual void willAccess(const QUrl& url, bool authorized) = 0;
    virtual void willStopAccessing(const QUrl& url, bool authorized) = 0;
    // `pixel_size` is the size the icon was made for.
    virtual void didLoadIcon(const QImage& icon, const VTFileWrapperPtr& file,
                             const QSize& pixel_size) = 0;
};

class AsyncIconLoader {
public:
    // The thumbnail of the file at a path, no larger than the size (icon mode on), or a null
    // image. Called on the loading threads.
    using ThumbnailFunction = std::function<QImage(const QString& path, const QSize& size, bool)>;
    // The edge of the square icons, read by every load (on the loading threads).
    using EdgeFunction = std::function<int()>;

    static constexpr int MAX_CONCURRENT_LOADS = 4;
    // The edge when none is given.
    static constexpr int DEFAULT_ICON_EDGE = 400;

    explicit AsyncIconLoader(AsyncIconLoaderDelegate* delegate,
                             ThumbnailFunction thumbnail = ThumbnailFunction(),
                             EdgeFunction edge = EdgeFunction());
    // Waits for the loads under way (the program's loader lives until the process ends).
    ~AsyncIconLoader();
    AsyncIconLoader(const AsyncIconLoader&) = delete;
    AsyncIconLoader& operator=(const AsyncIconLoader&) = delete;

    // Queues one load of the URL's icon for `file`, unless a load for an equal URL is pending.
    void load_icon_for_file(const QUrl& url, const VTFileWrapperPtr& file);

    // The size the loads make icons at now.
    QSize icon_size() const;
    // Whether a load for the URL is queued or running.
    bool file_pending(const QUrl& url) const;
    // Blocks until every queued load has delivered its icon (tests, benchmarks).
    void wait_until_idle();
    // Whether nothing is queued or running; never waits.
    bool idle();

private:
    struct Load {
        QUrl url;
        VTFileWrapperPtr file;
    };
    void real_load_icon_for_file(const Load& load);
    void will_access_url(const QUrl& url);
    void did_access_url(const QUrl& url);
    void mark_file_as_pending(const QUrl& url);
    void mark_file_as_complete(const QUrl& url);

    // A pool task: takes the waiting loads, oldest first, until none is left.
    void run_loads();

    AsyncIconLoaderDelegate* delegate_;
    ThumbnailFunction thumbnail_;
    EdgeFunction edge_;
    mutable std::mutex mutex_;
    QSet<QUrl> pending_urls_;

    // The loader's own queue: up to four pool tasks take the loads in order.
    std::mutex queue_mutex_;
    std::condition_variable idle_cv_;
    // In the order asked for.
    std::deque<Load> operations_;
    // Loads under way, and tasks on the pool (each under way or about to take a load).
    int running_ = 0;
    int tasks_ = 0;
    QThreadPool pool_;
};

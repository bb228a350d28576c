/*
 * Sorts a list of file records by one table column on a thread pool and hands the result to a
 * callback on the main thread. Each request takes a new generation number, which supersedes the
 * requests before it. A worker compares its number with the current one before, during and after
 * sorting, and once more on the main thread, so an outdated order is not delivered. A count of
 * running jobs, guarded by the mutex, lets callers and the destructor wait for the workers.
 */
#include "app/controllers/file_table_sorter.h"

#include "app/controllers/file_table_model.h"
#include "app/lib/thread_helpers.h"
#include "platform/standard_compare.h"

#include <QDateTime>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// Dates before 1970 give negative milliseconds, so 0 or -1 could not mark a missing value.
// Descending order puts these rows last.
constexpr qint64 kNoValue = std::numeric_limits<qint64>::min(); // sorts before every value

// Bytes compare as unsigned over the common length, then the shorter key comes first: "ab" against
// "abc" ties on two bytes and gives -1.
int compare_bytes(const QByteArray& a, const QByteArray& b) {
    const int n =
        std::memcmp(a.constData(), b.constData(), std::size_t(std::min(a.size(), b.size())));
    if (n != 0)
        return n;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

FileTableSorter::FileTableSorter(QObject* parent) : QObject(parent) {}

// A sort under way gives up at its next look at the generation; its result is dropped.
FileTableSorter::~FileTableSorter() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    ++generation_;
    // Pool jobs use this object's members, so it must outlive the last one; the wait releases the
    // mutex so that they can finish.
    idle_.wait(lock, [&] { return running_ == 0; });
}

std::optional<FileTableSorter::Order>
FileTableSorter::sorted(Order records, const QString& key, bool ascending,
                        const std::function<bool()>& cancelled) {
    const std::size_t n = records.size();
    // Looks at rows 0, 1024, 2048 and so on, to keep the check cheap; an empty `cancelled` never
    // stops the sort.
    auto stop = [&](std::size_t i) { return cancelled && (i % 1024) == 0 && cancelled(); };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));

    const bool by_text = key == QLatin1String("name") || key == QLatin1String("destinationName") ||
                         key == QLatin1String("path");
    const bool by_number = key == QLatin1String("fileSize") ||
                           key == QLatin1String("lastModified") ||
                           key == QLatin1String("fileCreated");
    // An unknown key, such as "icon", gives the records back in the order they came.
    if (!by_text && !by_number)
        return records;

    if (key == QLatin1String("destinationName")) {
        // Every file is compared by the name the table would show.
        for (std::size_t i = 0; i < n; ++i) {
            if (stop(i))
                return std::nullopt;
            // `i` is passed as the list position, so the records must arrive in list order; only
            // indexes are sorted later.
            if (!FilePreviewFiller::is_current(*records[i]))
                FileTableModel::compute_preview(records[i], i);
        }
    }

    if (by_text) {
        std::vector<QByteArray> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (stop(i))
                return std::nullopt;
            const VTFileWrapper& r = *records[i];
            const QString text = key == QLatin1String("name") ? r.name()
                                 : key == QLatin1String("path")
                                     ? r.dirName()
                                     : r.destinationName().value_or(QString());
            // Keys are built once per row, so the comparison stays consistent even if a record
            // changes during the sort.
            keys[i] = platform::localized_standard_sort_key(text);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compare_bytes(keys[a], keys[b]);
            return ascending ? c < 0 : c > 0;
        });
    } else {
        std::vector<qint64> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (stop(i))
                return std::nullopt;
            const VTFileWrapper& r = *records[i];
            if (key == QLatin1String("fileSize")) {
                keys[i] = r.fileSizeBytes().value_or(kNoValue);
            } else {
                const QDateTime d =
                    key == QLatin1String("lastModified") ? r.lastModified() : r.fileCreated();
                keys[i] = d.isValid() ? d.toMSecsSinceEpoch() : kNoValue;
            }
        }
        // Descending swaps the comparison instead of reversing the result, so equal rows keep
        // their order both ways: sizes 5, 9, 5 give rows 0, 2, 1 ascending and 1, 0, 2 descending.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ascending ? keys[a] < keys[b] : keys[a] > keys[b];
        });
    }
    // The sort itself cannot be interrupted, so a cancel during it takes effect here.
    if (cancelled && cancelled())
        return std::nullopt;
    Order result;
    result.reserve(n);
    for (std::size_t i : order)
        result.push_back(std::move(records[i]));
    return result;
}

std::optional<quint64> FileTableSorter::begin_sort() {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return std::nullopt;
    // Counted before the job is queued, so a waiter also waits for jobs that have not started.
    // Each success must be matched by one call of run(), which takes the count down.
    ++running_;
    return ++generation_;
}

void FileTableSorter::sort(Order records, const QString& key, bool ascending,
                           std::function<void(Order)> done) {
    const std::optional<quint64> generation = begin_sort();
    if (!generation)
        return;
    QThreadPool::globalInstance()->start([this, records = std::move(records), key, ascending,
                                          done = std::move(done),
                                          generation = *generation]() mutable {
        run(std::move(records), key, ascending, std::move(done), generation);
    });
}

// `take` runs on a pool thread, and the number it stores in `of` is passed to `done` with the
// order.
void FileTableSorter::sort(Snapshot take, const QString& key, bool ascending,
                           std::function<void(Order, quint64)> done) {
    const std::optional<quint64> generation = begin_sort();
    if (!generation)
        return;
    QThreadPool::globalInstance()->start([this, take = std::move(take), key, ascending,
                                          done = std::move(done),
                                          generation = *generation]() mutable {
        quint64 of = 0;
        // A superseded job skips the snapshot but still calls run(), or the count would never
        // return to zero.
        Order records = generation_.load() == generation ? take(&of) : Order();
        run(
            std::move(records), key, ascending,
            [done = std::move(done), of](Order order) { done(std::move(order), of); }, generation);
    });
}

// Returns without waiting: busy() can stay true until the workers notice.
void FileTableSorter::cancel() {
    ++generation_;
}

bool FileTableSorter::busy() const {
    std::lock_guard lock(mutex_);
    return running_ > 0;
}

// A finished order may still be queued for the main thread when this returns.
void FileTableSorter::wait_until_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return running_ == 0; });
}

void FileTableSorter::run(Order records, QString key, bool ascending,
                          std::function<void(Order)> done, quint64 generation) {
    const auto superseded = [&] { return generation_.load() != generation; };
    if (!superseded()) {
        std::optional<Order> order = sorted(std::move(records), key, ascending, superseded);
        if (order && !superseded()) {
            ThreadHelpers::post_to_main_thread(
                this, ThreadHelpers::OnMainThread::later,
                [this, generation, order = std::move(*order), done = std::move(done)]() mutable {
                    // A sort asked for meanwhile (or a cancel) wins over this one.
                    if (generation_.load() == generation && done)
                        done(std::move(order));
                });
        }
    }
    // Notifying with the mutex held keeps a waiting destructor from destroying `idle_` during the
    // call.
    std::lock_guard lock(mutex_);
    if (--running_ == 0)
        idle_.notify_all();
}

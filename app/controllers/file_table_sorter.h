#pragma once
// Orders the loaded files by one key of the file table away from the interface thread: reading
// the keys (dates and sizes from the disk, collation keys of the names, previews for a sort by
// new name) costs far more than putting the list in the new order, which alone runs on the main
// thread. A newer sort replaces one still running.
#include "app/core/vt_file_wrapper.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class FileTableSorter : public QObject {
    Q_OBJECT
public:
    using Order = std::vector<VTFileWrapperPtr>;

    explicit FileTableSorter(QObject* parent = nullptr);
    ~FileTableSorter() override;

    // Orders `records` (the list in list order) by the column `key`; `done` runs on the main
    // thread with the new order, unless another sort or a cancel came first.
    void sort(Order records, const QString& key, bool ascending, std::function<void(Order)> done);
    // The same with the records taken on the pool, by `take` (the list and the generation it is
    // of): a copy of a long list held the window as long as its sort's own part there. `done`
    // is told that generation with the order.
    using Snapshot = std::function<Order(quint64* generation)>;
    void sort(Snapshot take, const QString& key, bool ascending,
              std::function<void(Order, quint64)> done);
    void cancel();
    // Whether a sort is waiting or running.
    bool busy() const;
    // Blocks until no sort runs (tests, benchmarks); the result still arrives through the
    // event loop.
    void wait_until_idle();

    // The order itself: a stable sort, so equal keys keep their list order in either direction;
    // every record stays. Keys without an order ("icon", unknown ones) leave the list as it is.
    // For "destinationName" every stale or missing preview is computed first. Answers nothing
    // when `cancelled` says so midway.
    static std::optional<Order> sorted(Order records, const QString& key, bool ascending,
                                       const std::function<bool()>& cancelled = {});

private:
    // A new sort's generation, counted as running; none once stopping.
    std::optional<quint64> begin_sort();
    // Runs on the thread pool; a sort whose generation is no longer the latest gives up.
    void run(Order records, QString key, bool ascending, std::function<void(Order)> done,
             quint64 generation);

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    // Sorts asked for and not yet ended on the pool.
    int running_ = 0;
    bool stopping_ = false;
    std::atomic<quint64> generation_{0};
};

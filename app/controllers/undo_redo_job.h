#pragma once
// The undo (or redo) of a rename batch as a job on the serial queue, so that the window is not
// held while thousands of items take their names back. It runs the one group the undo manager
// named when the job was made, and only if that is still the group undo (or redo) would run
// when its turn comes; the steps register the opposite group on the queue, as the batch did.
// The did-undo notification is told on the main thread once the steps are done. cancel(), or the
// program quitting, stops it between two steps (never while an item of a cycle is under a
// temporary name): the steps not run stay on the undo stack, so that Undo takes up where it
// stopped, and the log names exactly what moved.
#include "app/lib/job.h"
#include "platform/undo_manager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class UndoRedoJob : public Job {
    Q_OBJECT
public:
    UndoRedoJob(platform::UndoManager& undo_manager, bool undo,
                platform::UndoManager::NextGroup group);

    // For the executor's delegate while the steps run: one item of a batch of `batch_size`
    // records is back, one could not be.
    void item_done(std::size_t batch_size) {
        batch_size_.store(static_cast<qint64>(batch_size), std::memory_order_relaxed);
        advance();
    }
    // The number of records of the batch being undone or redone, known from its first item on
    // (0 before); any thread.
    qint64 batch_size() const { return batch_size_.load(std::memory_order_relaxed); }
    void item_failed(const QString& path, const QString& new_name, const QString& reason);

protected:
    void run() override;
    void complete() override;

private:
    platform::UndoManager& undo_manager_;
    const bool undo_;
    const std::uint64_t serial_;
    // Whether the group ran (it did not when another took its place before the job's turn).
    bool ran_ = false;
    std::atomic<qint64> batch_size_{0};
};

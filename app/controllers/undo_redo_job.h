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

#include <cstddef>
#include <cstdint>

class UndoRedoJob : public Job {
    Q_OBJECT
public:
    UndoRedoJob(platform::UndoManager& undo_manager, bool undo,
                platform::UndoManager::NextGroup group);

    // For the executor's delegate while the steps run: one item of a batch of `batch_size`
    // records is back, one could not be. The progress counts the items back of the batch's
    // records, its total known from the first item on.
    void item_done(std::size_t batch_size) {
        if (!is_total_known())
            set_total(static_cast<qint64>(batch_size));
        advance();
    }
    void item_failed(const QString& path, const QString& new_name, const QString& reason);

protected:
    void run() override;
    void complete() override;

private:
    platform::UndoManager& undo_manager_;
    const bool undo_;
    const std::uint64_t serial_;
    // Every step of the group, of which most are renames.
    const std::uint64_t steps_;
    // Whether the group ran (it did not when another took its place before the job's turn).
    bool ran_ = false;
};

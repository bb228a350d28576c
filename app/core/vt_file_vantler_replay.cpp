// Undo and redo of a batch: each step acts only on the item it moved, and runs a cycle through
// a temporary name the way the batch did, noted in a journal while an item is there.
#include "app/core/vt_file_vantler.h"

#include "app/core/vt_file_vantler_batch.h"
#include "app/lib/logging.h"
#include "platform/path_names.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDebug>

#include <cerrno>
#include <cstring>

namespace {

// Items that undo or redo hold under a temporary name right now, in every executor.
std::atomic<int> replay_parks{0};

// The journal of the undo or redo that runs now.
std::atomic<VTRenameJournal*> shared_replay_journal{nullptr};

} // namespace

void VTFileVantler::register_undo(std::function<void()> step) {
    if (!undoManager_)
        return;
    undoManager_->register_undo(this, std::move(step));
    if (in_batch_)
        ++batch_steps_;
}

bool VTFileVantler::replaying() const {
    return undoManager_ && (undoManager_->is_undoing() || undoManager_->is_redoing());
}

void VTFileVantler::report_undo_failure(const QString& path, const QString& new_name,
                                        const QString& reason) {
    if (replaying() && delegate_)
        delegate_->didFailUndoStepAtPath(*this, JobFailure{path, new_name, reason});
}

void VTFileVantler::report_undo_failure(const QString& path, const QString& new_name, int error) {
    report_undo_failure(path, new_name,
                        QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

VTRenameJournal* VTFileVantler::active_journal() const {
    if (journal_)
        return journal_.get();
    if (!replaying())
        return nullptr;
    if (VTRenameJournal* shared = shared_replay_journal.load(std::memory_order_relaxed))
        return shared;
    return replay_journal_.get();
}

void VTFileVantler::set_replay_journal(VTRenameJournal* journal) {
    shared_replay_journal.store(journal, std::memory_order_relaxed);
}

bool VTFileVantler::renameItem(const VTFileWrapperPtr& file, const QString& new_name) {
    int error = 0;
    const QString before = file->filePath();
    const bool ok = rename_item(file, new_name, false, &error);
    if (!ok)
        report_undo_failure(before, new_name, error);
    return ok;
}

bool VTFileVantler::holds_moved_item(const QString& path,
                                     const std::optional<platform::ItemId>& moved,
                                     const QString& new_name) {
    if (moved && platform::item_id(path) == moved)
        return true;
    // Changed outside since the step was made (deleted, replaced or moved away): acting on
    // whatever is there now would put the wrong item under the name and leave the records
    // disagreeing with the disk.
    qCWarning(lcRename).noquote() << "ERROR: skipping undo step, the item at" << path
                                  << "is not the one that was renamed";
    report_undo_failure(
        path, new_name,
        platform::item_exists(path)
            ? QCoreApplication::translate("VTFileVantler", "another item has taken its place")
            : QCoreApplication::translate("VTFileVantler", "it is no longer there"));
    return false;
}

bool VTFileVantler::replay_rename(const VTFileWrapperPtr& file, const QString& new_name,
                                  const std::optional<platform::ItemId>& moved) {
    const QString from = file->filePath();
    if (!holds_moved_item(from, moved, new_name))
        return false;
    // Undo and redo run a cycle the way the batch did, through a temporary name: noted in a
    // journal of their own while an item is there, and never left there.
    const bool leaving = is_temporary_name(platform::last_path_component(from));
    if (!leaving && is_temporary_name(new_name)) {
        const QString temporary =
            platform::sibling_path(from, pathComponentFilesystemName(new_name));
        VTRenameJournal* journal = shared_replay_journal.load(std::memory_order_relaxed);
        if (!journal) {
            if (!replay_journal_)
                replay_journal_ = VTRenameJournal::begin({}, QString(),
                                                         undoManager_ && undoManager_->is_redoing()
                                                             ? VTRenameJournal::Kind::Redo
                                                             : VTRenameJournal::Kind::Undo);
            journal = replay_journal_.get();
        }
        if (journal)
            journal->will_park(temporary, from, from);
        if (replay_parked_.insert_or_assign(temporary, from).second)
            replay_parks.fetch_add(1, std::memory_order_relaxed);
        const bool ok = renameItem(file, new_name);
        if (!ok)
            end_replay_park(temporary);
        return ok;
    }
    const bool ok = renameItem(file, new_name);
    if (ok)
        if (VTRenameJournal* journal = active_journal())
            journal->count_renamed();
    if (leaving) {
        if (!ok) {
            // Its step's name is taken: back where it was before it was parked, else under a
            // free name made from its step's name.
            const auto before = replay_parked_.find(from);
            QStringList names;
            if (before != replay_parked_.end())
                names << platform::last_path_component(before->second);
            for (int n = 2; n < 10000 && names.size() < 10000; ++n)
                names << platform::numbered_name(pathComponentFilesystemName(new_name), n);
            int error = 0;
            for (const QString& name : names)
                if (rename_item(file, name, false, &error) || error != EEXIST)
                    break;
            if (file->filePath() == from) {
                // Kept in the journal for the next start (never told it is back); the list shows
                // the item by the name it was to take, else by the one it had before.
                const QString target =
                    platform::sibling_path(from, pathComponentFilesystemName(new_name));
                const QString was = !platform::item_exists(target)   ? target
                                    : before != replay_parked_.end() ? before->second
                                                                     : from;
                report_undo_failure(before != replay_parked_.end() ? before->second : from,
                                    new_name, left_hidden_reason(from, error));
                if (replay_parked_.erase(from) > 0)
                    replay_parks.fetch_sub(1, std::memory_order_relaxed);
                if (replay_parked_.empty() && replay_journal_) {
                    replay_journal_->finish();
                    replay_journal_.reset();
                }
                file->setFilePath(was);
                return ok;
            }
        }
        if (file->filePath() != from)
            end_replay_park(from);
    }
    return ok;
}

bool VTFileVantler::replay_holds_parked_item() {
    return replay_parks.load(std::memory_order_relaxed) > 0;
}

bool VTFileVantler::is_temporary_name(const QString& name) {
    return name.startsWith(QLatin1String(".vantler-swap-"));
}

void VTFileVantler::end_replay_park(const QString& temporary) {
    if (replay_parked_.erase(temporary) > 0)
        replay_parks.fetch_sub(1, std::memory_order_relaxed);
    if (VTRenameJournal* shared = shared_replay_journal.load(std::memory_order_relaxed)) {
        shared->did_unpark(temporary);
        return;
    }
    if (replay_journal_)
        replay_journal_->did_unpark(temporary);
    if (replay_parked_.empty() && replay_journal_) {
        replay_journal_->finish();
        replay_journal_.reset();
    }
}

bool VTFileVantler::move_merged_item(const QString& from, const QString& to,
                                     const std::optional<platform::ItemId>& moved) {
    if (!holds_moved_item(from, moved, platform::last_path_component(to)))
        return false;
    int error = 0;
    if (!renameItemAtPathWithSystem(from, to, false, &error)) {
        report_undo_failure(from, platform::last_path_component(to), error);
        return false;
    }
    register_undo(
        [self = shared_from_this(), from, to, moved] { self->move_merged_item(to, from, moved); });
    return true;
}

#include "app/controllers/undo_redo_job.h"

#include "app/core/vt_file_vantler.h"
#include "app/core/vt_logger.h"
#include "app/core/vt_rename_journal.h"
#include "platform/file_rename.h"
#include "platform/main_thread.h"

UndoRedoJob::UndoRedoJob(platform::UndoManager& undo_manager, bool undo,
                         platform::UndoManager::NextGroup group)
    : undo_manager_(undo_manager), undo_(undo), serial_(group.serial), steps_(group.steps) {}

void UndoRedoJob::item_failed(const QString& path, const QString& new_name, const QString& reason) {
    add_failure(JobFailure{path, new_name, reason});
}

void UndoRedoJob::run() {
    if (is_cancelled())
        return;
    // Journalled as a batch is: a kill midway leaves what the next start needs to complete the
    // log and put back an item of a cycle.
    VTLogger& logger = VTLogger::sharedLogger();
    const std::unique_ptr<VTRenameJournal> journal = VTRenameJournal::begin(
        {}, logger.isEnabled() ? logger.open_path() : QString(),
        undo_ ? VTRenameJournal::Kind::Undo : VTRenameJournal::Kind::Redo, quint64(steps_));
    platform::ParkListener* previous_listener = nullptr;
    if (journal) {
        logger.set_spool(journal->spool());
        VTFileVantler::set_replay_journal(journal.get());
        previous_listener = platform::set_park_listener(journal.get());
    }
    // Never while an item of a cycle waits under a temporary name for a later step.
    ran_ = undo_manager_.run_group_here(undo_, serial_, [this] {
        return (is_cancelled() || platform::shutdown_requested()) &&
               !VTFileVantler::replay_holds_parked_item();
    });
    if (journal) {
        platform::set_park_listener(previous_listener);
        VTFileVantler::set_replay_journal(nullptr);
        // Written out before the journal goes.
        logger.set_spool(nullptr);
        journal->finish();
    }
    // Its log lines are in the file before anyone hears that it ended, or the program quits.
    logger.flush();
}

void UndoRedoJob::complete() {
    if (ran_)
        undo_manager_.announce_run(undo_);
}

#include "app/controllers/rename_batch_job.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/rename_prompts.h"
#include "app/controllers/status_bar_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "platform/mount_table.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cstring>

RenameBatchJob::RenameBatchJob(RenameBatchHost& host, Plan plan, RenamePrompts* prompts)
    : host_(host), plan_(std::move(plan)), prompts_(prompts) {
    connect(this, &Job::progressed, this, &RenameBatchJob::show_progress);
}

void RenameBatchJob::show_progress() {
    const qint64 done = processed();
    if (done <= shown_)
        return;
    ProgressController::instance().increment(static_cast<double>(done - shown_));
    shown_ = done;
    StatusBarController::instance().rename_update(done, total());
}

void RenameBatchJob::run() {
    platform::UndoManager& undo = UndoManager::undo_manager();
    files_ = std::move(plan_.files);
    plan_.files.clear();
    const std::vector<JobFailure> not_answering = leave_items_of_stuck_file_systems();
    set_total(static_cast<qint64>(files_.size()));
    host_.batch_will_begin();
    undo.begin_undo_grouping();
    // Every step the batch registers acts on the disk and on records, never on widgets: its
    // undo may run as a job.
    undo.mark_group_for_any_thread();
    if (plan_.inline_batch)
        FileController::instance().prepare_files_for_rename(files_, plan_.vantler);
    else
        // A stale or missing preview is brought up to date, so that what is renamed is what the
        // list would show now.
        VTFileRepository::sharedFileRepository().refreshNewNames();
    executor_ = VTFileVantler::initWithFiles(files_, plan_.method, this, &undo);
    executor_->set_stop_check([this] { return is_cancelled(); });
    host_.batch_will_run(executor_, files_);

    const quint64 failures = executor_->renameFiles();
    if (plan_.inline_batch)
        VTFileRepository::sharedFileRepository().releasePreparedFiles(files_);

    // From here on the executor's undo and redo report to the host, which outlives this.
    executor_->set_stop_check({});
    executor_->set_delegate(&host_);
    // The batch's log lines are in the file before anyone hears that it ended.
    VTLogger::sharedLogger().flush();
    // The rest of the progress, held back by the throttle, then the end of progress: queued in
    // this order, so the bar is full before it is reset.
    ThreadHelpers::post_to_main_thread(this, [this] { show_progress(); });
    ProgressController::instance().stop_progress();
    host_.batch_did_run(files_);
    // The records of the replaced items, and those now on the path of an earlier one, leave the
    // list: worked out here, taken out on the main thread, which owns the list. The step that
    // puts the second kind back is registered here, inside the batch's undo group, so that
    // undoing the batch brings them back with their items; the main thread has filled it in
    // before anyone hears that the batch ended. (A record repeated only in a list that the main
    // thread changed meanwhile goes without that step, as the check for repeated records after
    // every batch would drop it.)
    VTFileRepository& repository = VTFileRepository::sharedFileRepository();
    VTFileRepository::BatchTrim trim = repository.planTrimAfterBatch(executor_->replaced_records());
    const bool puts_back = !trim.repeated.empty();
    auto taken_out = std::make_shared<VTFileRepository::PendingRecords>();
    ThreadHelpers::post_to_main_thread(
        nullptr, [&repository, taken_out, trim = std::move(trim)]() mutable {
            taken_out->set(repository.applyTrimAfterBatch(std::move(trim)));
        });
    if (puts_back)
        undo.register_undo(&repository, [&repository, taken_out, um = &undo] {
            repository.putBackRecords(taken_out, um);
        });
    undo.end_undo_grouping();
    failure_count_ = failures + not_answering.size();
    was_cancelled_ = executor_->was_cancelled();
    for (const JobFailure& f : not_answering)
        add_failure(f);
    for (JobFailure f : executor_->failures()) {
        // A batch's sheet keeps the advice about permissions and disks for every failure, a
        // name no file system can hold included.
        f.name_refused = false;
        add_failure(std::move(f));
    }
    // Lines the log lost (a full disk): said once, at the end, and the batch went on.
    if (const auto lost = VTLogger::sharedLogger().take_write_failure())
        log_lost_ = *lost;
    if (was_cancelled_)
        cancel();
    host_.batch_did_end(files_, plan_.inline_batch, processed(), failure_count_, was_cancelled_);
}

std::vector<JobFailure> RenameBatchJob::leave_items_of_stuck_file_systems() {
    // An item and its new name are in one folder, so on one file system: a batch's items on a
    // file system that does not answer depend on no other item, and none on them. They are left
    // as they are and told of; the rest of the batch goes on. Each file system is asked once,
    // all at once, within a bound.
    QStringList paths;
    paths.reserve(qsizetype(files_.size()));
    for (const VTFileWrapperPtr& file : files_)
        paths.append(file->filePath());
    platform::FileSystemAnswers answers;
    answers.ask(paths);
    std::vector<JobFailure> left;
    std::vector<VTFileWrapperPtr> kept;
    kept.reserve(files_.size());
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (answers.answers(paths[qsizetype(i)])) {
            kept.push_back(std::move(files_[i]));
            continue;
        }
        qCWarning(lcRename).noquote()
            << "The file system of" << paths[qsizetype(i)] << "does not answer, not renaming it";
        left.push_back(JobFailure{
            paths[qsizetype(i)], files_[i]->destinationName().value_or(files_[i]->name()),
            QCoreApplication::translate("RenameBatchJob", "The disk it is on does not respond.")});
    }
    files_ = std::move(kept);
    return left;
}

void RenameBatchJob::complete() {
    if (!failures().empty())
        host_.show_rename_errors(prompts_, failures());
    if (log_lost_) {
        const QString path = VTLogger::sharedLogger().open_path();
        const QString reason = QString::fromLocal8Bit(std::strerror(log_lost_->error));
        if (prompts_)
            prompts_->show_log_incomplete(host_.window(), path, log_lost_->lines, reason);
        else
            qWarning().noquote() << "The rename log" << path << "is incomplete:" << log_lost_->lines
                                 << "lines could not be written:" << reason;
    }
}

VTCollisionChoice RenameBatchJob::ask(std::optional<VTCollisionChoice>& remembered,
                                      const std::function<RenamePrompts::Answer()>& question) {
    if (remembered)
        return *remembered;
    if (!prompts_)
        return VTFileVantler::VTFileVantlerFileCancel;
    RenamePrompts::Answer answer{VTFileVantler::VTFileVantlerFileCancel, false};
    // A question to the user: the batch cannot go on before it is answered, so here, and only
    // here, it waits for the main thread. Quitting meanwhile answers Cancel.
    const bool shown = ThreadHelpers::perform_on_main_thread_and_wait([&] { answer = question(); });
    if (!shown)
        return VTFileVantler::VTFileVantlerFileCancel;
    if (answer.apply_to_all)
        remembered = answer.choice;
    return answer.choice;
}

VTCollisionChoice RenameBatchJob::shouldCombineFolderAtPath(VTFileVantler& file_vantler,
                                                            const QString&,
                                                            const QString& to_path) {
    const qint64 count = static_cast<qint64>(file_vantler.fileCount());
    return ask(combine_folders_action_,
               [&] { return prompts_->prompt_for_merge(host_.window(), count, to_path); });
}

VTCollisionChoice RenameBatchJob::shouldOverwriteFileAtPath(VTFileVantler& file_vantler,
                                                            const QString&,
                                                            const QString& to_path) {
    if (overwrite_action_)
        return *overwrite_action_;
    if (!prompts_)
        return VTFileVantler::VTFileVantlerFileCancel;
    const qint64 count = static_cast<qint64>(file_vantler.fileCount());
    // Looked for only when a question is asked: a batch without collisions pays nothing for it.
    const bool batch_file = file_vantler.holds_moved_item_at(to_path);
    return ask(overwrite_action_, [&] {
        return prompts_->prompt_for_overwrite(host_.window(), count, to_path, batch_file);
    });
}

void RenameBatchJob::didBeginOperationAtPath(VTFileVantler& file_vantler, const QString& path) {
    host_.didBeginOperationAtPath(file_vantler, path);
}

void RenameBatchJob::didCompleteOperationAtPath(VTFileVantler& file_vantler, const QString& path) {
    host_.didCompleteOperationAtPath(file_vantler, path);
}

void RenameBatchJob::didRenameItemAtPath(VTFileVantler&, const QString& path,
                                         const QString& to_path) {
    advance();
    // Built in one piece, in the log's own encoding: one line for every rename of a batch.
    VTLogger& logger = VTLogger::sharedLogger();
    if (!logger.isEnabled())
        return;
    line_.resize(0);
    VTLogger::append_rename_line(line_, path, to_path);
    logger.log_utf8(line_);
}

void RenameBatchJob::didCreateFolderAtPath(VTFileVantler& file_vantler, const QString& path) {
    host_.didCreateFolderAtPath(file_vantler, path);
}

void RenameBatchJob::didRemoveFolderAtPath(VTFileVantler& file_vantler, const QString& path) {
    host_.didRemoveFolderAtPath(file_vantler, path);
}

void RenameBatchJob::mergeWillRenameFileAtPath(VTFileVantler* file_vantler, const QString& path,
                                               const QString& to_path) {
    host_.mergeWillRenameFileAtPath(file_vantler, path, to_path);
}

void RenameBatchJob::mergeDidRenameFileAtPath(VTFileVantler* file_vantler, const QString& path,
                                              const QString& to_path) {
    host_.mergeDidRenameFileAtPath(file_vantler, path, to_path);
}

VTFileWrapperPtr RenameBatchJob::loadedRecordAtPath(VTFileVantler&, const QString& path) {
    // A regular batch holds every loaded record already.
    if (!plan_.inline_batch)
        return nullptr;
    for (const auto& record : VTFileRepository::sharedFileRepository().filesArray())
        if (record->filePath() == path &&
            std::find(files_.begin(), files_.end(), record) == files_.end())
            return record;
    return nullptr;
}

QString RenameBatchJob::journalLogPath(VTFileVantler&) {
    VTLogger& logger = VTLogger::sharedLogger();
    return logger.isEnabled() ? logger.open_path() : QString();
}

void RenameBatchJob::willBeginBatch(VTFileVantler&, VTRenameJournal* journal) {
    // The batch's lines wait in its journal, where a kill cannot take them.
    if (journal)
        VTLogger::sharedLogger().set_spool(journal->spool());
}

bool RenameBatchJob::shouldRenameWithoutJournal(VTFileVantler&, const QString& folder,
                                                const QString& reason, bool needs_park) {
    if (!prompts_)
        return !needs_park;
    QWidget* window = host_.window();
    if (!needs_park) {
        // Said once, without holding the batch.
        ThreadHelpers::post_to_main_thread(nullptr, [prompts = prompts_, window, folder, reason] {
            prompts->show_no_journal(window, folder, reason);
        });
        return true;
    }
    bool go_on = false;
    // As for a taken name, the batch waits for the answer; quitting meanwhile answers Cancel.
    const bool shown = ThreadHelpers::perform_on_main_thread_and_wait(
        [&] { go_on = prompts_->prompt_for_no_journal(window, folder, reason); });
    return shown && go_on;
}

void RenameBatchJob::didEndBatch(VTFileVantler&) {
    // Written out before the journal goes.
    VTLogger::sharedLogger().set_spool(nullptr);
}

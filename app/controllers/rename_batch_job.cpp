#include "app/controllers/rename_batch_job.h"

#include "app/controllers/rename_prompts.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "platform/file_rename.h"
#include "platform/mount_table.h"
#include "platform/undo_manager.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cstring>

// --- the steps of every run -----------------------------------------------------------------

QUrl RenameSteps::authorized_folder(const QString& path) const {
    // Outside a sandbox no folder is stored, and no address is made for each operation.
    if (!sandbox_.hasAuthorizedURLs())
        return QUrl();
    return sandbox_.authorizedBookmarkURLForURL(QUrl::fromLocalFile(path));
}

void RenameSteps::didBeginOperationAtPath(VTFileVantler&, const QString& path) {
    if (const QUrl folder = authorized_folder(path); !folder.isEmpty())
        sandbox_.startAccessingURL(folder);
}

void RenameSteps::didCompleteOperationAtPath(VTFileVantler&, const QString& path) {
    if (const QUrl folder = authorized_folder(path); !folder.isEmpty())
        sandbox_.stopAccessingURL(folder);
}

void RenameSteps::didRenameItemAtPath(VTFileVantler& file_vantler, const QString& path,
                                      const QString& to_path) {
    // Built in one piece, in the log's own encoding: one line for every rename, in a buffer each
    // thread that renames keeps.
    VTLogger& logger = VTLogger::sharedLogger();
    if (logger.isEnabled()) {
        thread_local QByteArray line;
        line.resize(0);
        VTLogger::append_rename_line(line, path, to_path);
        logger.log_utf8(line);
    }
    item_renamed(file_vantler);
}

void RenameSteps::didCreateFolderAtPath(VTFileVantler&, const QString& path) {
    VTLogger::sharedLogger().log_utf8(VTLogger::folder_line("CREATE FOLDER", path));
}

void RenameSteps::didRemoveFolderAtPath(VTFileVantler&, const QString& path) {
    VTLogger::sharedLogger().log_utf8(VTLogger::folder_line("REMOVE FOLDER", path));
}

namespace {

std::vector<VTFileWrapperPtr> loaded_records_at(const QString& path) {
    const auto wrapper = VTFileWrapper::fileWrapperWithPath(path);
    std::vector<VTFileWrapperPtr> found;
    for (const auto& record : VTFileRepository::sharedFileRepository().filesArray())
        if (record->isEqual(*wrapper))
            found.push_back(record);
    return found;
}

// What the steps that make records follow a merge are registered under: they outlive the job
// that registered them.
constexpr char kMergedRecords = 0;

// Moves those of `records` that stand at `path` to `to_path` once the disk shows the item there,
// and registers the way back for the same records.
void follow_merged_item(const std::vector<VTFileWrapperPtr>& records, const QString& path,
                        const QString& to_path) {
    // Records follow only what the disk shows moved (a merge leaves its source folders until
    // the end): after a move that failed, or an undo step skipped because its item changed
    // outside, they stay where the item is.
    if (platform::item_exists(to_path) &&
        (!platform::item_exists(path) || platform::is_directory(path))) {
        const auto wrapper = VTFileWrapper::fileWrapperWithPath(path);
        for (const auto& record : records)
            if (record->isEqual(*wrapper))
                record->setFilePath(to_path);
    }
    // The same records on the way back, by identity: the list may not hold them all at that
    // moment (the batch's end took repeated ones out, and its undo hands their return to the
    // main thread).
    UndoManager::undo_manager().register_undo(
        &kMergedRecords, [records, path, to_path] { follow_merged_item(records, to_path, path); });
}

} // namespace

void RenameSteps::mergeWillRenameFileAtPath(VTFileVantler*, const QString& path,
                                            const QString& to_path) {
    auto records = loaded_records_at(path);
    UndoManager::undo_manager().register_undo(
        &kMergedRecords, [records, path, to_path] { follow_merged_item(records, to_path, path); });
}

void RenameSteps::mergeDidRenameFileAtPath(VTFileVantler*, const QString& path,
                                           const QString& to_path) {
    follow_merged_item(loaded_records_at(path), path, to_path);
}

// --- the batch ------------------------------------------------------------------------------

RenameBatchJob::RenameBatchJob(RenameBatchHost& host, Plan plan, RenamePrompts* prompts)
    : RenameSteps(host.sandbox()), host_(host), plan_(std::move(plan)), prompts_(prompts) {}

void RenameBatchJob::item_renamed(VTFileVantler&) {
    advance();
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
        VTFileRepository::sharedFileRepository().prepareFilesForRename(files_, plan_.vantler);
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
    // The rest of the progress, held back by the throttle, and its end: the bar is full before
    // it is reset.
    end_progress();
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

VTCollisionChoice
RenameBatchJob::ask(std::optional<VTCollisionChoice>& remembered,
                    std::function<void(RenamePrompts::Reply<RenamePrompts::Answer>)> question) {
    if (remembered)
        return *remembered;
    if (!prompts_)
        return VTFileVantler::VTFileVantlerFileCancel;
    // A question to the user: the batch cannot go on before it is answered, so here, and only
    // here, it waits; the main thread opens the question and goes on. Quitting meanwhile
    // answers Cancel.
    const std::optional<RenamePrompts::Answer> answer =
        ask_on_main_thread<RenamePrompts::Answer>(std::move(question));
    if (!answer)
        return VTFileVantler::VTFileVantlerFileCancel;
    if (answer->apply_to_all)
        remembered = answer->choice;
    return answer->choice;
}

VTCollisionChoice RenameBatchJob::shouldCombineFolderAtPath(VTFileVantler& file_vantler,
                                                            const QString&,
                                                            const QString& to_path) {
    const qint64 count = static_cast<qint64>(file_vantler.fileCount());
    return ask(combine_folders_action_,
               [prompts = prompts_, host = &host_, count, to_path](auto answered) {
                   prompts->prompt_for_merge(host->window(), count, to_path, std::move(answered));
               });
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
    return ask(overwrite_action_,
               [prompts = prompts_, host = &host_, count, to_path, batch_file](auto answered) {
                   prompts->prompt_for_overwrite(host->window(), count, to_path, batch_file,
                                                 std::move(answered));
               });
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
    // As for a taken name, the batch waits for the answer; quitting meanwhile answers Cancel.
    const std::optional<bool> go_on = ask_on_main_thread<bool>(
        [prompts = prompts_, window, folder, reason](RenamePrompts::Reply<bool> answered) {
            prompts->prompt_for_no_journal(window, folder, reason, std::move(answered));
        });
    return go_on.value_or(false);
}

void RenameBatchJob::didEndBatch(VTFileVantler&) {
    // Written out before the journal goes.
    VTLogger::sharedLogger().set_spool(nullptr);
}

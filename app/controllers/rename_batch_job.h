#pragma once
// One rename batch as a job: it runs once, on the serial queue (or on the thread that runs it
// to its end), with its own copy of the records it renames and of the chain their new names
// come from, and its own "apply to all" answers, which end with it. It is its executor's
// delegate while the batch runs: it asks the user about taken names through the prompts
// (waiting for the answer, and for nothing else), and counts progress, which the main thread is
// shown without the batch waiting for it. Once the batch is done, its executor reports undo and
// redo to the host instead, which outlives every batch; the job shows what failed on the main
// thread and says result(). The job knows nothing of the program but its host.
#include "app/controllers/rename_prompts.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_vantler.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/job.h"

#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class SandboxAuthenticator;

// What every run of an executor reports alike, a batch's and its undo's or redo's: scoped access
// to the items' folders, the rename log's lines, and loaded records that follow the items a
// merge moves. Both the batch job and its host answer these through this one place.
class RenameSteps : public VTFileVantlerDelegate {
public:
    explicit RenameSteps(SandboxAuthenticator& sandbox) : sandbox_(sandbox) {}

    SandboxAuthenticator& sandbox() const { return sandbox_; }

    void didBeginOperationAtPath(VTFileVantler&, const QString& path) final;
    void didCompleteOperationAtPath(VTFileVantler&, const QString& path) final;
    // Writes the rename's log line, then tells item_renamed().
    void didRenameItemAtPath(VTFileVantler& file_vantler, const QString& path,
                             const QString& to_path) final;
    void didCreateFolderAtPath(VTFileVantler&, const QString& path) final;
    void didRemoveFolderAtPath(VTFileVantler&, const QString& path) final;
    void mergeWillRenameFileAtPath(VTFileVantler*, const QString& path,
                                   const QString& to_path) final;
    void mergeDidRenameFileAtPath(VTFileVantler*, const QString& path,
                                  const QString& to_path) final;

protected:
    ~RenameSteps() = default;
    // An item took its new name (its line is in the log).
    virtual void item_renamed(VTFileVantler& file_vantler) = 0;

private:
    // The stored folder that covers `path`, whose access an operation opens and closes; none.
    QUrl authorized_folder(const QString& path) const;

    SandboxAuthenticator& sandbox_;
};

// What a batch job asks of whoever started it: the window its questions sit on, to keep the
// executor that will undo and redo the batch (and hear those steps as its delegate), to hear of
// the batch's start, of its progress and of its end, and to show what failed. Called on the
// batch's thread but for the progress and the error sheet (main thread). The rename controller is
// it in the program; the job knows nothing else of it.
class RenameBatchHost : public RenameSteps {
public:
    using RenameSteps::RenameSteps;
    virtual QWidget* window() const = 0;
    // Before anything else of the batch: undo and redo wait until its end.
    virtual void batch_will_begin() = 0;
    // The body begins; `executor` runs it, and undoes it later. (Its progress is the job's own
    // signal, which whoever started the job shows.)
    virtual void batch_will_run(const VTFileVantlerPtr& executor,
                                const std::vector<VTFileWrapperPtr>& files) = 0;
    // The body is done (its last progress is on its way to the main thread); the batch's undo
    // step is still open.
    virtual void batch_did_run(const std::vector<VTFileWrapperPtr>& files) = 0;
    // The undo step is whole: the end is told, with how many items took their new names.
    virtual void batch_did_end(const std::vector<VTFileWrapperPtr>& files, bool inline_batch,
                               qint64 renamed, quint64 failures, bool cancelled) = 0;
    // The error sheet, through `prompts` (none: only logged). Main thread.
    virtual void show_rename_errors(RenamePrompts* prompts,
                                    const std::vector<JobFailure>& failures) = 0;

protected:
    ~RenameBatchHost() = default;
};

class RenameBatchJob : public Job, public RenameSteps {
    Q_OBJECT
public:
    struct Plan {
        // The records of the batch, taken on the main thread.
        std::vector<VTFileWrapperPtr> files;
        // The chain the new names come from (the preview's snapshot when the batch was asked
        // for); only a single typed name is computed from it, the list's names are the preview's.
        VantlerPtr vantler;
        // The file table's inline edit: one record, renamed to a typed name.
        bool inline_batch = false;
        // The rename technique.
        unsigned method = 0;
    };

    // `host` outlives the job and hears its executor's undo and redo.
    RenameBatchJob(RenameBatchHost& host, Plan plan, RenamePrompts* prompts);

    // The number of failed operations and whether the batch stopped early; once finished.
    quint64 failure_count() const { return failure_count_.load(); }
    bool was_cancelled() const { return was_cancelled_.load(); }

    // VTFileVantlerDelegate, while the batch runs: its questions and its journal.
    VTCollisionChoice shouldCombineFolderAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    VTCollisionChoice shouldOverwriteFileAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    VTFileWrapperPtr loadedRecordAtPath(VTFileVantler&, const QString& path) override;
    QString journalLogPath(VTFileVantler&) override;
    void willBeginBatch(VTFileVantler&, VTRenameJournal* journal) override;
    void didEndBatch(VTFileVantler&) override;
    bool shouldRenameWithoutJournal(VTFileVantler&, const QString& folder, const QString& reason,
                                    bool needs_park) override;

protected:
    void run() override;
    void complete() override;
    void item_renamed(VTFileVantler&) override;

private:
    // Takes the items on file systems that do not answer out of the batch; their failures.
    std::vector<JobFailure> leave_items_of_stuck_file_systems();

    // Opens `question` on the main thread and waits for its answer; "Apply to all" is kept in
    // `remembered` for the rest of this batch.
    VTCollisionChoice
    ask(std::optional<VTCollisionChoice>& remembered,
        std::function<void(RenamePrompts::Reply<RenamePrompts::Answer>)> question);

    RenameBatchHost& host_;
    Plan plan_;
    RenamePrompts* prompts_;
    std::vector<VTFileWrapperPtr> files_;
    VTFileVantlerPtr executor_;
    // This batch's "apply to all" answers.
    std::optional<VTCollisionChoice> overwrite_action_;
    std::optional<VTCollisionChoice> combine_folders_action_;
    std::atomic<quint64> failure_count_{0};
    std::atomic<bool> was_cancelled_{false};
    // Lines the log could not take, told by complete().
    std::optional<VTLogger::WriteFailure> log_lost_;
};

#pragma once
// The spine of the rename road: starts rename batches, each a job on the serial background queue
// and one undoable step, and the undo and redo jobs of batches; shows their progress and counts
// their statistics. It holds the preview (the chain and the names it previews, which callers ask
// of it directly); each batch's own state is its job's. It hears the undo and redo of every batch
// once the batch is done, and is the folder authoriser's delegate, with its texts.
#include "app/controllers/rename_batch_job.h"
#include "app/controllers/rename_preview.h"
#include "app/controllers/rename_prompts.h"
#include "app/controllers/rename_status_item.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_vantler.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class UndoRedoJob;

using VTFileWrapperList = std::vector<VTFileWrapperPtr>;
Q_DECLARE_METATYPE(VTFileWrapperList)

class RenameController : public Singleton<RenameController>,
                         public NotifierAndListener,
                         public RenameBatchHost,
                         public QKSandboxFileAuthenticatorDelegate {
public:
    inline static const QString& FilesDoneRenamingNotification =
        notification_names::FilesDoneRenamingNotification;
    // User-info keys of the end-of-batch notification.
    inline static const QString ModeKey = QStringLiteral("mode");
    inline static const QString ModeRegular = QStringLiteral("regular");
    inline static const QString ModeInline = QStringLiteral("inline");
    inline static const QString& FailuresKey = notification_names::FilesDoneRenamingFailuresKey;
    inline static const QString& CancelledKey = notification_names::FilesDoneRenamingCancelledKey;
    // The preview's generation when the end was told: a chain replaced after that (numbering
    // that goes on from batch to batch) has made the shown names stale already.
    inline static const QString& PreviewKey = notification_names::FilesDoneRenamingPreviewKey;

    // Takes the toolbar's status item and makes a click on it send rename().
    void startup(RenameStatusItem* status_bar_item);

    // The preview of the current chain: its snapshot and the new names computed from it. Whoever
    // shows or computes names talks to it; the controller only reads the snapshot a batch renames
    // with.
    RenamePreview& preview() { return preview_; }
    const RenamePreview& preview() const { return preview_; }

    // The status control's action: a regular batch when its start segment (1) was clicked.
    void rename();
    // "Apply Changes": a regular batch over every loaded file.
    void start_rename();
    // Only "Apply Changes" (tag 7), and only while some loaded file would change name.
    bool validateMenuItem(int tag) const;
    // Asks for access to the records' folders, then queues a regular batch.
    void rename_files(const std::vector<VTFileWrapperPtr>& files);
    // Renames one file to the typed name (the file table's inline edit).
    void rename_single_file(const VTFileWrapperPtr& file, const QString& destination_name);
    // A regular batch of `files`, run to its end on the calling thread (not the main thread),
    // as a job of its own; its end is told to the main thread without waiting.
    void rename_files_with_collision_warning(const std::vector<VTFileWrapperPtr>& files,
                                             const VantlerPtr& with_vantler);
    // True from the moment a batch is asked for until its job has said result() on the main
    // thread (its error sheet is up by then). Main thread.
    bool has_unfinished_batch() const {
        return unfinished_batches_.load() > 0 || waiting_batches_.load() > 0;
    }

    // The Edit menu's Undo (or Redo): a batch's runs as a job on the serial queue, so the window
    // is not held while its items take their names back; any other step runs here, at once.
    // Refused (nothing is undone) while refuses_undo(). Main thread.
    void undo_or_redo(bool undo);

    // True from the start of a batch body to its end, and while a batch's undo or redo runs as
    // a job.
    bool is_renaming() const { return renaming_.load() || replay_job_.load() != nullptr; }
    // Undo and redo are refused from the moment a batch is asked for until its job has
    // finished, and while an undo or redo job runs: the step they would take back is the one
    // a batch is still writing, or one that a batch waiting its turn is to rename on from.
    // Main thread.
    bool refuses_undo() const { return is_renaming() || has_unfinished_batch(); }
    VTFileVantlerPtr file_vantler() const;
    qint64 progress() const { return progress_.load(); }

    // `text` with every double quote preceded by a backslash, as the rename log writes paths.
    static QString escape_double_quotes(const QString& text);

    // The main window the prompts and the error sheet are attached to, handed once it is built
    // (none before, or once it is gone).
    QWidget* window() const override;
    void set_window(QWidget* window) { window_ = window; }

    // Who asks the batch's questions; set once at start-up (tests set theirs). Without prompts a
    // collision cancels the batch, so nothing is replaced that nobody agreed to replace, and
    // failures are only logged.
    void set_prompts(RenamePrompts* prompts) { prompts_.store(prompts); }

    // VTFileVantlerDelegate, for the undo and redo of batches (on the thread that runs them); a
    // running batch's questions and progress are its job's, the steps both report are
    // RenameSteps'.
    VTCollisionChoice shouldCombineFolderAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    VTCollisionChoice shouldOverwriteFileAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    void didFailUndoStepAtPath(VTFileVantler&, const JobFailure& failure) override;

    // QKSandboxFileAuthenticatorDelegate: the program's wording of the authorisation prompts.
    void willPromptWhetherToAuthorizeAllWithAlert(QKSandboxFileAuthenticator&,
                                                  QMessageBox& alert) override;
    void willPromptWhetherToAuthorizeAllOrURL(QKSandboxFileAuthenticator&, const QUrl&,
                                              QMessageBox& alert) override;
    void willRequestAuthorizationOfURL(QKSandboxFileAuthenticator& authenticator, const QUrl& url,
                                       QFileDialog& panel) override;
    static QString sandbox_message();
    static QString sandbox_folder_message(const QString& folder_name);

private:
    friend class Singleton<RenameController>;
    RenameController();
    void did_become_instance();

    // A job for `plan`, living on the main thread, gone once it has finished.
    RenameBatchJob* make_job(RenameBatchJob::Plan plan);
    static void show_rename_progress_of(Job* job, bool announce);
    // Starts a batch over the records loaded when its turn comes (main thread).
    void start_on_loaded_files(RenameBatchJob::Plan plan);
    static unsigned rename_method();
    void set_file_vantler(VTFileVantlerPtr file_vantler);
    // RenameBatchHost: the running batch's news, on its thread (its progress on the main thread).
    void batch_will_begin() override;
    void batch_will_run(const VTFileVantlerPtr& executor,
                        const std::vector<VTFileWrapperPtr>& files) override;
    void batch_did_run(const std::vector<VTFileWrapperPtr>& files) override;
    void batch_did_end(const std::vector<VTFileWrapperPtr>& files, bool inline_batch,
                       qint64 renamed, quint64 failures, bool cancelled) override;
    void show_rename_errors(RenamePrompts* prompts,
                            const std::vector<JobFailure>& failures) override;
    // RenameSteps: a step of undo or redo took its item back.
    void item_renamed(VTFileVantler& executor) override;
    void rename_urls_with_authentication(const QList<QUrl>& urls, std::function<void()> then);
    void undo_did_finish();
    void replay_did_finish(UndoRedoJob* job);
    static std::vector<VTFileWrapperPtr> repo_files();

    RenamePreview preview_;
    mutable std::mutex file_vantler_mutex_;
    VTFileVantlerPtr file_vantler_;
    std::atomic<RenameStatusItem*> status_bar_item_{nullptr};
    std::atomic<qint64> progress_{0};
    std::atomic<RenamePrompts*> prompts_{nullptr};
    std::atomic<bool> renaming_{false};
    std::atomic<int> unfinished_batches_{0};
    // Batches asked for that wait for their turn to take the loaded records.
    std::atomic<int> waiting_batches_{0};
    // Batches whose turn came while an earlier batch's end was still being applied (main
    // thread).
    std::vector<RenameBatchJob::Plan> behind_unfinished_batch_;
    // The undo or redo of a batch running as a job; it counts the items and what failed.
    std::atomic<UndoRedoJob*> replay_job_{nullptr};
    // The steps of the running undo or redo that could not be done.
    std::mutex undo_failures_mutex_;
    std::vector<JobFailure> undo_failures_;
    QPointer<QWidget> window_;
};

#pragma once
// The spine of the rename road: holds the chained transform of the current chain, computes every
// previewed new name from it, and runs rename batches on the serial background queue, each as
// one undoable step, with collision prompts, the rename log, progress and statistics. It is the
// delegate of every batch executor it creates and of the folder authoriser.
#include "app/controllers/rename_preview.h"
#include "app/controllers/sandbox_authenticator.h"
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_vantler.h"
#include "app/core/vt_file_wrapper.h"
#include "app/core/vt_logger.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"

#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

using VTFileWrapperList = std::vector<VTFileWrapperPtr>;
Q_DECLARE_METATYPE(VTFileWrapperList)

// The toolbar's status item as the rename controller uses it: segment 1 starts a rename.
class RenameStatusItem {
public:
    virtual ~RenameStatusItem() = default;
    virtual int selected_segment() const = 0;
    // The controller's action for a click on either segment.
    virtual void set_click_action(std::function<void()> action) = 0;
};

// The batch's questions and its error sheet, which the interface side puts on the main window.
// Every call comes on the main thread and returns once answered (the sheet: once shown).
class RenamePrompts {
public:
    struct Answer {
        VTCollisionChoice choice = VTCollisionChoice::VTFileVantlerFileCancel;
        // "Apply to all" was ticked: the choice holds for the rest of the batch.
        bool apply_to_all = false;
    };
    virtual ~RenamePrompts() = default;
    // An item is about to be renamed onto the existing `path`; `count` records are in the batch.
    // `batch_file`: what is at `path` is another file of this batch, renamed there by it (two
    // files of the batch meet one name), so replacing it overwrites one of the batch's own files.
    virtual Answer prompt_for_overwrite(QWidget* window, qint64 count, const QString& path,
                                        bool batch_file) = 0;
    // A folder is about to be renamed onto the existing folder `path`.
    virtual Answer prompt_for_merge(QWidget* window, qint64 count, const QString& path) = 0;
    // Operations of a batch (or of its undo) failed: each with its item, the name it was to
    // take and the reason, when known.
    virtual void show_rename_errors(QWidget* window,
                                    const std::vector<VTRenameFailure>& failures) = 0;
    // `lines` lines of a batch could not be written to the rename log at `log_path`, for
    // `reason` (the system's words); the batch itself went on.
    virtual void show_log_incomplete(QWidget* window, const QString& log_path, quint64 lines,
                                     const QString& reason) = 0;
};

class RenameController : public Singleton<RenameController>,
                         public NotifierAndListener,
                         public VTFileVantlerDelegate,
                         public QKSandboxFileAuthenticatorDelegate {
public:
    inline static const QString& FilesDoneRenamingNotification =
        notification_names::FilesDoneRenamingNotification;
    // User-info keys of the end-of-batch notification.
    inline static const QString ModeKey = QStringLiteral("mode");
    inline static const QString ModeRegular = QStringLiteral("regular");
    inline static const QString ModeInline = QStringLiteral("inline");
    inline static const QString FailuresKey = QStringLiteral("failures");
    inline static const QString CancelledKey = QStringLiteral("cancelled");

    // Takes the toolbar's status item and makes a click on it send rename().
    void startup(RenameStatusItem* status_bar_item);

    // The transform of the current chain, replaced whole and never changed in place; readers on
    // any thread keep the one they were given.
    std::shared_ptr<const ChainVantler> vantler() const;
    // The preview those names come from; its changed() tells that every shown name is stale.
    RenamePreview& preview() { return preview_; }
    void set_vantler(std::shared_ptr<const ChainVantler> vantler);
    // Chains `vantlers` in order into a new current transform. Previews are not touched here.
    void set_vantlers(VantlerList vantlers);

    // The new last path component of `file` at list position `at_index`, from the current
    // chain (read at the moment of the call) or from `with_vantler`. Nothing is cached. The
    // transforms are handed the record itself, so tokens read its metadata slot directly.
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const;
    QString new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                              const VantlerPtr& with_vantler) const;
    // The same for an item the caller made (its record, position and the list's size).
    QString new_name_for_item(const RenameItem& item) const;
    QString new_name_for_item(const RenameItem& item, const VantlerPtr& with_vantler) const;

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
    // The regular batch body, on the serial queue.
    void rename_files_with_collision_warning(const std::vector<VTFileWrapperPtr>& files,
                                             const VantlerPtr& with_vantler);
    void renaming_did_start(const std::vector<VTFileWrapperPtr>& files);
    void renaming_did_end(const std::vector<VTFileWrapperPtr>& files);

    // True from the start of a batch body to its end; undo and redo are refused meanwhile.
    bool is_renaming() const { return renaming_.load(); }
    VTFileVantlerPtr file_vantler() const;
    qint64 progress() const { return progress_.load(); }

    static QString escape_double_quotes(const QString& text);
    // Appends `text` to `line` with every double quote escaped as escape_double_quotes does.
    static void append_escaped(QString& line, const QString& text);

    // The main window the prompts and the error sheet are attached to; tests may set their own.
    QWidget* window() const;
    void set_window_for_testing(QWidget* window) { window_for_testing_ = window; }

    // Who asks the batch's questions; set once at start-up (tests set theirs). Without prompts a
    // collision cancels the batch, so nothing is replaced that nobody agreed to replace, and
    // failures are only logged.
    void set_prompts(RenamePrompts* prompts) { prompts_.store(prompts); }

    // VTFileVantlerDelegate
    VTCollisionChoice shouldCombineFolderAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    VTCollisionChoice shouldOverwriteFileAtPath(VTFileVantler& file_vantler, const QString& path,
                                                const QString& to_path) override;
    void didBeginOperationAtPath(VTFileVantler&, const QString& path) override;
    void didCompleteOperationAtPath(VTFileVantler&, const QString& path) override;
    void didRenameItemAtPath(VTFileVantler& file_vantler, const QString& path,
                             const QString& to_path) override;
    void didCreateFolderAtPath(VTFileVantler&, const QString& path) override;
    void didRemoveFolderAtPath(VTFileVantler&, const QString& path) override;
    void mergeWillRenameFileAtPath(VTFileVantler*, const QString& path,
                                   const QString& to_path) override;
    void mergeDidRenameFileAtPath(VTFileVantler*, const QString& path,
                                  const QString& to_path) override;
    void didFailUndoStepAtPath(VTFileVantler&, const QString& path) override;
    VTFileWrapperPtr loadedRecordAtPath(VTFileVantler&, const QString& path) override;
    QString journalLogPath(VTFileVantler&) override;
    void willBeginBatch(VTFileVantler&, VTRenameJournal* journal) override;
    void didEndBatch(VTFileVantler&) override;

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

    void rename_files_with_collision_warning(const std::vector<VTFileWrapperPtr>& files,
                                             const VantlerPtr& with_vantler, bool inline_batch);
    void setup_file_vantler(const std::vector<VTFileWrapperPtr>& files);
    void set_file_vantler(VTFileVantlerPtr file_vantler);
    void handle_vantler_errors(const std::vector<VTRenameFailure>& failures);
    void handle_log_write_failure(const VTLogger::WriteFailure& failure);
    void rename_urls_with_authentication(const QList<QUrl>& urls, std::function<void()> then);
    VTCollisionChoice overwrite_path(const QString& path, const QString& with_path,
                                     VTFileVantler& file_vantler);
    void update_loaded_files_after_file_renamed(const QString& path, const QString& to_path);
    void undo_did_finish();
    static std::vector<VTFileWrapperPtr> repo_files();

    RenamePreview preview_;
    mutable std::mutex file_vantler_mutex_;
    VTFileVantlerPtr file_vantler_;
    std::atomic<RenameStatusItem*> status_bar_item_{nullptr};
    std::atomic<qint64> progress_{0};
    std::optional<VTCollisionChoice> overwrite_action_;
    std::optional<VTCollisionChoice> combine_folders_action_;
    std::atomic<RenamePrompts*> prompts_{nullptr};
    std::atomic<bool> renaming_{false};
    // The running batch renames one typed name: the other loaded records are outside it.
    std::atomic<bool> inline_batch_{false};
    // The steps of the running undo or redo that could not be done.
    std::mutex undo_failures_mutex_;
    std::vector<VTRenameFailure> undo_failures_;
    QWidget* window_for_testing_ = nullptr;
};

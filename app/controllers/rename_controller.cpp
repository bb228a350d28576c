#include "app/controllers/rename_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/rename_statistics.h"
#include "app/models/vantlers/search_replace_vantler.h"
#include "platform/file_rename.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "platform/focus_order.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("RenameController", text);
}

// Progress and the status text are brought up to date at most every 50 ms (and at the end), in
// one trip to the main thread, so that a large batch is not paced by those round trips.
struct ProgressThrottle {
    int pending = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool due() const {
        return std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(50);
    }
};

// `wait`: return only once the display shows it. A batch's reports on the way are queued
// without waiting (the batch never stands still for the display); the last one, like the end
// of progress after it, is waited for, and the main thread takes them in the order queued.
void report_progress(int amount, qint64 count, qint64 total, bool wait) {
    auto show = [=] {
        ProgressController::instance().increment(amount);
        StatusBarController::instance().rename_update(count, total);
    };
    if (wait)
        ThreadHelpers::perform_on_main_thread_and_wait(show);
    else
        ThreadHelpers::perform_on_main_thread_without_waiting(show);
}
thread_local ProgressThrottle g_throttle;

} // namespace

RenameController::RenameController() = default;

void RenameController::did_become_instance() {
    SandboxAuthenticator::instance().setDelegate(this);
    auto on_undo = [this](const Notification& n) {
        if (n.sender() == &UndoManager::undo_manager())
            undo_did_finish();
    };
    listen_for_notification(platform::UndoManager::DidUndoChangeNotification, on_undo);
    listen_for_notification(platform::UndoManager::DidRedoChangeNotification, on_undo);
}

void RenameController::startup(RenameStatusItem* status_bar_item) {
    status_bar_item_.store(status_bar_item);
    if (status_bar_item)
        status_bar_item->set_click_action([this] { rename(); });
}

// --- chain and previews ---------------------------------------------------------------------

std::shared_ptr<const ChainVantler> RenameController::vantler() const {
    return preview_.vantler();
}

void RenameController::set_vantler(std::shared_ptr<const ChainVantler> vantler) {
    preview_.set_vantler(std::move(vantler));
}

void RenameController::set_vantlers(VantlerList vantlers) {
    preview_.set_vantlers(std::move(vantlers));
}

QString RenameController::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index) const {
    return preview_.new_name_for_file(file, at_index);
}

QString RenameController::new_name_for_file(const VTFileWrapperPtr& file, quint64 at_index,
                                            const VantlerPtr& with_vantler) const {
    return preview_.new_name_for_file(file, at_index, with_vantler);
}

QString RenameController::new_name_for_item(const RenameItem& item) const {
    return preview_.new_name_for_item(item);
}

QString RenameController::new_name_for_item(const RenameItem& item,
                                            const VantlerPtr& with_vantler) const {
    return RenamePreview::new_name_for_item(item, with_vantler);
}

// --- starting batches -----------------------------------------------------------------------

std::vector<VTFileWrapperPtr> RenameController::repo_files() {
    return VTFileRepository::sharedFileRepository().filesArray();
}

QWidget* RenameController::window() const {
    if (window_for_testing_)
        return window_for_testing_;
    MainWindowViews* views = MainWindowViews::current();
    return views ? views->main_window() : nullptr;
}

void RenameController::rename() {
    RenameStatusItem* item = status_bar_item_.load();
    if (item && item->selected_segment() == 1)
        rename_files(repo_files());
}

void RenameController::start_rename() {
    rename_files(repo_files());
}

bool RenameController::validateMenuItem(int tag) const {
    return tag == Constants::ApplyChangesItem && FileController::instance().ready_to_rename();
}

void RenameController::rename_urls_with_authentication(const QList<QUrl>& urls,
                                                       std::function<void()> then) {
    SandboxAuthenticator::instance().authorizeItemsAtURLs(
        urls, QString(), window(),
        [then = std::move(then)](bool granted, const std::optional<QList<QUrl>>&) {
            if (granted)
                then();
        });
}

void RenameController::rename_files(const std::vector<VTFileWrapperPtr>& files) {
    QList<QUrl> urls;
    for (const auto& file : files)
        urls << file->URL();
    rename_urls_with_authentication(urls, [this] {
        CentralOperationQueue::instance().launch_operation([this] {
            // Ends any text editing in the window, so what was typed counts. Main-thread edits
            // form their own undo steps, so this needs no group of the batch around it; the
            // batch's one group is opened and closed below, and only then is the end of the
            // batch announced, so an undo right after it is never refused for an open group.
            ThreadHelpers::perform_on_main_thread_and_wait(
                [this] { platform::commit_focused_edit(window()); });
            rename_files_with_collision_warning(repo_files(), vantler());
        });
    });
}

void RenameController::rename_single_file(const VTFileWrapperPtr& file,
                                          const QString& destination_name) {
    if (!file)
        return;
    rename_urls_with_authentication({file->URL()}, [this, file, destination_name] {
        CentralOperationQueue::instance().launch_operation([this, file, destination_name] {
            std::shared_ptr<SearchReplaceVantler> replace =
                Vantler::vantlerForReplacingString(file->name(), destination_name, true);
            replace->setFilePart(1);
            rename_files_with_collision_warning({file}, VantlerPtr(replace), true);
        });
    });
}

void RenameController::rename_files_with_collision_warning(
    const std::vector<VTFileWrapperPtr>& files, const VantlerPtr& with_vantler) {
    rename_files_with_collision_warning(files, with_vantler, false);
}

void RenameController::rename_files_with_collision_warning(
    const std::vector<VTFileWrapperPtr>& files, const VantlerPtr& with_vantler, bool inline_batch) {
    platform::UndoManager& undo = UndoManager::undo_manager();
    renaming_ = true;
    inline_batch_ = inline_batch;
    undo.begin_undo_grouping();
    overwrite_action_.reset();
    combine_folders_action_.reset();
    if (inline_batch)
        FileController::instance().prepare_files_for_rename(files, with_vantler);
    else
        // A stale or missing preview is brought up to date, so that what is renamed is what the
        // list would show now.
        VTFileRepository::sharedFileRepository().refreshNewNames();
    setup_file_vantler(files);
    renaming_did_start(files);
    const VTFileVantlerPtr executor = file_vantler();
    const quint64 failures = executor->renameFiles();
    // The batch's log lines are in the file before anyone hears that it ended.
    VTLogger::sharedLogger().flush();
    // The rest of the progress, held back by the throttle.
    if (g_throttle.pending > 0) {
        report_progress(g_throttle.pending, progress_.load(), static_cast<qint64>(files.size()),
                        true);
        g_throttle.pending = 0;
    }
    ProgressController::instance().stop_progress();
    renaming_did_end(files);
    // Inside the batch's undo step, so that its undo brings back what it takes off the list.
    VTFileRepository::sharedFileRepository().removeRecordsAfterBatch(executor->replaced_records());
    undo.end_undo_grouping();
    inline_batch_ = false;
    renaming_ = false;
    post_notification(FilesDoneRenamingNotification, QVariant::fromValue(VTFileWrapperList(files)),
                      QVariantMap{{ModeKey, inline_batch ? ModeInline : ModeRegular},
                                  {FailuresKey, static_cast<qulonglong>(failures)},
                                  {CancelledKey, executor->was_cancelled()}});
    if (failures > 0)
        handle_vantler_errors(executor->failures());
    // Lines the log lost (a full disk): said once, at the end, and the batch went on.
    if (const auto lost = VTLogger::sharedLogger().take_write_failure())
        handle_log_write_failure(*lost);
}

void RenameController::handle_log_write_failure(const VTLogger::WriteFailure& failure) {
    const QString path = VTLogger::sharedLogger().open_path();
    const QString reason = QString::fromLocal8Bit(std::strerror(failure.error));
    ThreadHelpers::perform_on_main_thread_and_wait([&] {
        if (RenamePrompts* prompts = prompts_.load()) {
            prompts->show_log_incomplete(window(), path, failure.lines, reason);
            return;
        }
        qWarning().noquote() << "The rename log" << path << "is incomplete:" << failure.lines
                             << "lines could not be written:" << reason;
    });
}

void RenameController::setup_file_vantler(const std::vector<VTFileWrapperPtr>& files) {
    const unsigned method = static_cast<unsigned>(
        platform::UserDefaults::standard().integer_for_key(Constants::PrefsRenameTechnique));
    set_file_vantler(
        VTFileVantler::initWithFiles(files, method, this, &UndoManager::undo_manager()));
}

VTFileVantlerPtr RenameController::file_vantler() const {
    std::lock_guard lock(file_vantler_mutex_);
    return file_vantler_;
}

void RenameController::set_file_vantler(VTFileVantlerPtr file_vantler) {
    VTFileVantlerPtr old;
    {
        std::lock_guard lock(file_vantler_mutex_);
        old = std::exchange(file_vantler_, std::move(file_vantler));
    }
    UndoManager::undo_manager().register_undo(this, [this, old] { set_file_vantler(old); });
}

void RenameController::renaming_did_start(const std::vector<VTFileWrapperPtr>& files) {
    ProgressController::instance().start_progress_with_max_value(static_cast<double>(files.size()));
    progress_ = 0;
    g_throttle = ProgressThrottle{};
}

void RenameController::renaming_did_end(const std::vector<VTFileWrapperPtr>& files) {
    RenameStatistics::instance().files_were_renamed(files);
}

void RenameController::handle_vantler_errors(const std::vector<VTRenameFailure>& failures) {
    // The batch waits until the sheet is up, not until it is dismissed.
    ThreadHelpers::perform_on_main_thread_and_wait([this, &failures] {
        if (RenamePrompts* prompts = prompts_.load()) {
            prompts->show_rename_errors(window(), failures);
            return;
        }
        for (const VTRenameFailure& f : failures)
            qWarning().noquote() << "Could not rename" << f.path << "to" << f.new_name << ":"
                                 << f.reason;
    });
}

void RenameController::undo_did_finish() {
    std::vector<VTRenameFailure> failed;
    {
        std::lock_guard lock(undo_failures_mutex_);
        failed.swap(undo_failures_);
    }
    if (!failed.empty())
        handle_vantler_errors(failed);
}

// --- batch delegate -------------------------------------------------------------------------

void RenameController::append_escaped(QString& line, const QString& text) {
    qsizetype from = 0;
    for (qsizetype quote = text.indexOf(QLatin1Char('"')); quote >= 0;
         quote = text.indexOf(QLatin1Char('"'), from)) {
        line.append(QStringView(text).mid(from, quote - from)).append(QLatin1String("\\\""));
        from = quote + 1;
    }
    line.append(QStringView(text).mid(from));
}

QString RenameController::escape_double_quotes(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

void RenameController::didBeginOperationAtPath(VTFileVantler&, const QString& path) {
    SandboxAuthenticator& authenticator = SandboxAuthenticator::instance();
    // Outside a sandbox no folder is stored, and no address is made for each operation.
    if (!authenticator.hasAuthorizedURLs())
        return;
    const QUrl folder = authenticator.authorizedBookmarkURLForURL(QUrl::fromLocalFile(path));
    if (!folder.isEmpty())
        authenticator.startAccessingURL(folder);
}

void RenameController::didCompleteOperationAtPath(VTFileVantler&, const QString& path) {
    SandboxAuthenticator& authenticator = SandboxAuthenticator::instance();
    // Outside a sandbox no folder is stored, and no address is made for each operation.
    if (!authenticator.hasAuthorizedURLs())
        return;
    const QUrl folder = authenticator.authorizedBookmarkURLForURL(QUrl::fromLocalFile(path));
    if (!folder.isEmpty())
        authenticator.stopAccessingURL(folder);
}

void RenameController::didRenameItemAtPath(VTFileVantler& file_vantler, const QString& path,
                                           const QString& to_path) {
    ++progress_;
    ++g_throttle.pending;
    if (const bool main = platform::is_main_thread(); main || g_throttle.due()) {
        report_progress(g_throttle.pending, progress_.load(),
                        static_cast<qint64>(file_vantler.fileCount()), main);
        g_throttle.pending = 0;
        g_throttle.last = std::chrono::steady_clock::now();
    }
    // Built in one piece, in the log's own encoding: one line for every rename of a batch.
    VTLogger& logger = VTLogger::sharedLogger();
    if (!logger.isEnabled())
        return;
    // A batch's lines are made one after another on its thread, in room kept for the next.
    thread_local QByteArray line;
    line.resize(0);
    VTLogger::append_rename_line(line, path, to_path);
    logger.log_utf8(line);
}

QString RenameController::journalLogPath(VTFileVantler&) {
    VTLogger& logger = VTLogger::sharedLogger();
    return logger.isEnabled() ? logger.open_path() : QString();
}

void RenameController::willBeginBatch(VTFileVantler&, VTRenameJournal* journal) {
    // The batch's lines wait in its journal, where a kill cannot take them.
    if (journal)
        VTLogger::sharedLogger().set_spool(journal->spool());
}

void RenameController::didEndBatch(VTFileVantler&) {
    // Written out before the journal goes.
    VTLogger::sharedLogger().set_spool(nullptr);
}

void RenameController::didCreateFolderAtPath(VTFileVantler&, const QString& path) {
    VTLogger::sharedLogger().log(
        QStringLiteral("CREATE FOLDER \"%1\"").arg(escape_double_quotes(path)));
}

void RenameController::didRemoveFolderAtPath(VTFileVantler&, const QString& path) {
    VTLogger::sharedLogger().log(
        QStringLiteral("REMOVE FOLDER \"%1\"").arg(escape_double_quotes(path)));
}

void RenameController::mergeWillRenameFileAtPath(VTFileVantler*, const QString& path,
                                                 const QString& to_path) {
    UndoManager::undo_manager().register_undo(
        this, [this, path, to_path] { mergeDidRenameFileAtPath(nullptr, to_path, path); });
}

void RenameController::mergeDidRenameFileAtPath(VTFileVantler*, const QString& path,
                                                const QString& to_path) {
    // Records follow only what the disk shows moved (a merge leaves its source folders until
    // the end): after a move that failed, or an undo step skipped because its item changed
    // outside, they stay where the item is.
    if (platform::item_exists(to_path) &&
        (!platform::item_exists(path) || platform::is_directory(path)))
        update_loaded_files_after_file_renamed(path, to_path);
    UndoManager::undo_manager().register_undo(
        this, [this, path, to_path] { mergeDidRenameFileAtPath(nullptr, to_path, path); });
}

void RenameController::update_loaded_files_after_file_renamed(const QString& path,
                                                              const QString& to_path) {
    const auto wrapper = VTFileWrapper::fileWrapperWithPath(path);
    for (const auto& record : repo_files())
        if (record->isEqual(*wrapper))
            record->setFilePath(to_path);
}

void RenameController::didFailUndoStepAtPath(VTFileVantler&, const QString& path) {
    std::lock_guard lock(undo_failures_mutex_);
    undo_failures_.push_back(VTRenameFailure{path, QString(), QString()});
}

VTFileWrapperPtr RenameController::loadedRecordAtPath(VTFileVantler&, const QString& path) {
    // A regular batch holds every loaded record already.
    if (!inline_batch_)
        return nullptr;
    const VTFileVantlerPtr executor = file_vantler();
    const std::vector<VTFileWrapperPtr> batch = executor ? executor->files() : VTFileWrapperList();
    for (const auto& record : repo_files())
        if (record->filePath() == path &&
            std::find(batch.begin(), batch.end(), record) == batch.end())
            return record;
    return nullptr;
}

VTCollisionChoice RenameController::shouldCombineFolderAtPath(VTFileVantler& file_vantler,
                                                              const QString&,
                                                              const QString& to_path) {
    if (combine_folders_action_)
        return *combine_folders_action_;
    const qint64 count = static_cast<qint64>(file_vantler.fileCount());
    RenamePrompts* prompts = prompts_.load();
    if (!prompts)
        return VTFileVantler::VTFileVantlerFileCancel;
    RenamePrompts::Answer answer{VTFileVantler::VTFileVantlerFileCancel, false};
    const bool shown = ThreadHelpers::perform_on_main_thread_and_wait(
        [&] { answer = prompts->prompt_for_merge(window(), count, to_path); });
    if (!shown)
        return VTFileVantler::VTFileVantlerFileCancel;
    if (answer.apply_to_all)
        combine_folders_action_ = answer.choice;
    return answer.choice;
}

VTCollisionChoice RenameController::shouldOverwriteFileAtPath(VTFileVantler& file_vantler,
                                                              const QString& path,
                                                              const QString& to_path) {
    return overwrite_path(path, to_path, file_vantler);
}

VTCollisionChoice RenameController::overwrite_path(const QString&, const QString& with_path,
                                                   VTFileVantler& file_vantler) {
    if (overwrite_action_)
        return *overwrite_action_;
    const qint64 count = static_cast<qint64>(file_vantler.fileCount());
    RenamePrompts* prompts = prompts_.load();
    if (!prompts)
        return VTFileVantler::VTFileVantlerFileCancel;
    // Looked for only when a question is asked: a batch without collisions pays nothing for it.
    const bool batch_file = file_vantler.holds_moved_item_at(with_path);
    RenamePrompts::Answer answer{VTFileVantler::VTFileVantlerFileCancel, false};
    const bool shown = ThreadHelpers::perform_on_main_thread_and_wait(
        [&] { answer = prompts->prompt_for_overwrite(window(), count, with_path, batch_file); });
    if (!shown)
        return VTFileVantler::VTFileVantlerFileCancel;
    if (answer.apply_to_all)
        overwrite_action_ = answer.choice;
    return answer.choice;
}

// --- sandbox authoriser delegate ------------------------------------------------------------

QString RenameController::sandbox_message() {
    return tr("The OS X Sandbox needs you to authorize Vantler to rename files.");
}

QString RenameController::sandbox_folder_message(const QString& folder_name) {
    return tr("Vantler cannot access files in “%1” at the moment due to the OS X sandbox blocking "
              "access to it. Please click on “Rename” in order to unlock “%1”.")
        .arg(folder_name);
}

void RenameController::willPromptWhetherToAuthorizeAllWithAlert(QKSandboxFileAuthenticator&,
                                                                QMessageBox& alert) {
    alert.setText(sandbox_message());
}

void RenameController::willPromptWhetherToAuthorizeAllOrURL(QKSandboxFileAuthenticator&,
                                                            const QUrl&, QMessageBox& alert) {
    alert.setText(sandbox_message());
}

void RenameController::willRequestAuthorizationOfURL(QKSandboxFileAuthenticator& authenticator,
                                                     const QUrl& url, QFileDialog& panel) {
    const QString folder_name = QFileInfo(url.toLocalFile()).fileName();
    authenticator.addAccessoryViewForOpenPanel(panel, sandbox_folder_message(folder_name));
    panel.setWindowTitle(tr("Rename"));
    panel.setLabelText(QFileDialog::Accept, tr("Rename"));
    // The panel's message line.
    panel.setProperty("message", sandbox_message());
}

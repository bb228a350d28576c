#include "app/controllers/rename_controller.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/undo_redo_job.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/central_operation_queue.h"
#include "app/models/rename_statistics.h"
#include "app/models/vantlers/search_replace_vantler.h"
#include "platform/file_rename.h"
#include "platform/focus_order.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"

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

} // namespace

RenameController::RenameController() : RenameBatchHost(SandboxAuthenticator::instance()) {}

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

// --- starting batches -----------------------------------------------------------------------

std::vector<VTFileWrapperPtr> RenameController::repo_files() {
    return VTFileRepository::sharedFileRepository().filesArray();
}

QWidget* RenameController::window() const {
    return window_.data();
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

unsigned RenameController::rename_method() {
    return static_cast<unsigned>(
        platform::UserDefaults::standard().integer_for_key(Constants::PrefsRenameTechnique));
}

RenameBatchJob* RenameController::make_job(RenameBatchJob::Plan plan) {
    auto* job = new RenameBatchJob(*this, std::move(plan), prompts_.load());
    ++unfinished_batches_;
    // Its progress and end are told on the main thread, whichever thread runs it.
    if (QCoreApplication* app = QCoreApplication::instance())
        job->moveToThread(app->thread());
    show_rename_progress_of(job, true);
    QObject::connect(job, &Job::result, job, [this] {
        if (--unfinished_batches_ > 0)
            return;
        // The batches that waited for this one's end take their turn again, in order.
        std::vector<RenameBatchJob::Plan> plans = std::move(behind_unfinished_batch_);
        behind_unfinished_batch_.clear();
        for (RenameBatchJob::Plan& plan : plans) {
            --waiting_batches_;
            start_on_loaded_files(std::move(plan));
        }
    });
    return job;
}

// The bar and the status text count the items of the batch that have their names ("k out of n
// files renamed"), from the batch's first report on.
void RenameController::show_rename_progress_of(Job* job, bool announce) {
    ProgressController::instance().show_progress_of(
        job, {announce, {}, [](qint64 done, qint64 of) {
                  StatusBarController::instance().rename_update(done, of);
              }});
}

static void launch_on_queue(std::function<void()> block) {
    CentralOperationQueue::instance().launch_operation(std::move(block));
}

void RenameController::rename_files(const std::vector<VTFileWrapperPtr>& files) {
    // Only a sandbox reads the addresses: made for 100,000 files for nothing, they would hold
    // the window for a tenth of a second.
    QList<QUrl> urls;
    if (SandboxAuthenticator::instance().inSandbox()) {
        urls.reserve(qsizetype(files.size()));
        for (const auto& file : files)
            urls << file->URL();
    }
    rename_urls_with_authentication(urls, [this] {
        // Ends any text editing in the window, so what was typed counts. Main-thread edits form
        // their own undo steps, so this needs no group of the batch around it; the batch's one
        // group is opened and closed by its job, and only then is the end of the batch
        // announced, so an undo right after it is never refused for an open group.
        platform::commit_focused_edit(window());
        start_on_loaded_files(RenameBatchJob::Plan{{}, preview_.vantler(), false, rename_method()});
    });
}

void RenameController::start_on_loaded_files(RenameBatchJob::Plan plan) {
    // The records are those loaded once everything queued before the batch has handed its
    // changes of the list to the main thread, which alone changes it (an add, an undo, an
    // earlier batch's end). The queue hands the batch back to this thread once those jobs have
    // ended and their changes are applied: the batch takes the records here and reaches the
    // queue once. A batch made earlier whose end is still being applied is waited for too.
    ++waiting_batches_;
    CentralOperationQueue::instance().when_idle([this, plan = std::move(plan)]() mutable {
        if (unfinished_batches_.load() > 0) {
            behind_unfinished_batch_.push_back(std::move(plan));
            return;
        }
        --waiting_batches_;
        plan.files = repo_files();
        make_job(std::move(plan))->start(launch_on_queue);
    });
}

void RenameController::rename_single_file(const VTFileWrapperPtr& file,
                                          const QString& destination_name) {
    if (!file)
        return;
    rename_urls_with_authentication({file->URL()}, [this, file, destination_name] {
        std::shared_ptr<SearchReplaceVantler> replace =
            Vantler::vantlerForReplacingString(file->name(), destination_name, true);
        replace->setFilePart(1);
        make_job(RenameBatchJob::Plan{std::vector<VTFileWrapperPtr>{file}, VantlerPtr(replace),
                                      true, rename_method()})
            ->start(launch_on_queue);
    });
}

void RenameController::rename_files_with_collision_warning(
    const std::vector<VTFileWrapperPtr>& files, const VantlerPtr& with_vantler) {
    make_job(RenameBatchJob::Plan{files, with_vantler, false, rename_method()})
        ->start([](std::function<void()> block) { block(); });
}

void RenameController::undo_or_redo(bool undo) {
    // The menu is disabled meanwhile; a call that comes all the same undoes nothing, here or
    // later: a batch's group is never run on this thread.
    if (refuses_undo())
        return;
    platform::UndoManager& undo_manager = UndoManager::undo_manager();
    const auto group = undo_manager.next_group_for_any_thread(undo);
    if (!group || !QCoreApplication::instance()) {
        undo ? undo_manager.undo() : undo_manager.redo();
        return;
    }
    auto* job = new UndoRedoJob(undo_manager, undo, *group);
    replay_job_.store(job);
    // No run of its own, so the presets stay as they are: the bar and the status text count the
    // items back of the batch's records, from its first item on.
    show_rename_progress_of(job, false);
    QObject::connect(job, &Job::result, job, [this, job] { replay_did_finish(job); });
    job->start(launch_on_queue);
}

void RenameController::replay_did_finish(UndoRedoJob* job) {
    replay_job_.store(nullptr);
    if (!job->failures().empty())
        show_rename_errors(prompts_.load(), job->failures());
}

void RenameController::batch_will_begin() {
    renaming_ = true;
}

void RenameController::batch_will_run(const VTFileVantlerPtr& executor,
                                      const std::vector<VTFileWrapperPtr>&) {
    set_file_vantler(executor);
    progress_ = 0;
}

void RenameController::batch_did_run(const std::vector<VTFileWrapperPtr>& files) {
    RenameStatistics::instance().files_were_renamed(files);
}

void RenameController::batch_did_end(const std::vector<VTFileWrapperPtr>& files, bool inline_batch,
                                     qint64 renamed, quint64 failures, bool cancelled) {
    progress_ = renamed;
    // Told on the main thread, behind the batch's changes of the list: its listeners change the
    // list too (repeated records go), and only the main thread does. Undo stays refused until
    // then, so that it never runs before the records the batch's end took out are known.
    ThreadHelpers::post_to_main_thread(
        nullptr, [this, files = VTFileWrapperList(files), inline_batch, failures, cancelled] {
            renaming_ = false;
            post_notification(FilesDoneRenamingNotification, QVariant::fromValue(files),
                              QVariantMap{{ModeKey, inline_batch ? ModeInline : ModeRegular},
                                          {FailuresKey, static_cast<qulonglong>(failures)},
                                          {CancelledKey, cancelled},
                                          {PreviewKey, preview_.generation()}});
        });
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

QString RenameController::escape_double_quotes(const QString& text) {
    // The log's own escaper, without the quotes around it.
    QByteArray quoted;
    VTLogger::append_quoted(quoted, text);
    return QString::fromUtf8(quoted.constData() + 1, quoted.size() - 2);
}

void RenameController::show_rename_errors(RenamePrompts* prompts,
                                          const std::vector<JobFailure>& failures) {
    if (prompts) {
        prompts->show_rename_errors(window(), failures);
        return;
    }
    for (const JobFailure& f : failures)
        qWarning().noquote() << "Could not rename" << f.path << "to" << f.new_name << ":"
                             << f.reason;
}

void RenameController::undo_did_finish() {
    std::vector<JobFailure> failed;
    {
        std::lock_guard lock(undo_failures_mutex_);
        failed.swap(undo_failures_);
    }
    if (failed.empty())
        return;
    // Shown on the main thread, whichever thread ran the steps.
    ThreadHelpers::post_to_main_thread(nullptr, [this, failed = std::move(failed)] {
        show_rename_errors(prompts_.load(), failed);
    });
}

// --- undo and redo delegate -----------------------------------------------------------------

void RenameController::item_renamed(VTFileVantler& executor) {
    // A step of undo or redo. Only a job's run shows progress: an increment here would
    // otherwise be left on the bar for the next run.
    ++progress_;
    if (UndoRedoJob* job = replay_job_.load())
        job->item_done(executor.fileCount());
}

void RenameController::didFailUndoStepAtPath(VTFileVantler&, const JobFailure& failure) {
    if (UndoRedoJob* job = replay_job_.load()) {
        job->item_failed(failure.path, failure.new_name, failure.reason);
        return;
    }
    std::lock_guard lock(undo_failures_mutex_);
    undo_failures_.push_back(failure);
}

VTCollisionChoice RenameController::shouldCombineFolderAtPath(VTFileVantler&, const QString&,
                                                              const QString&) {
    // Undo and redo never replace nor combine.
    return VTFileVantler::VTFileVantlerFileCancel;
}

VTCollisionChoice RenameController::shouldOverwriteFileAtPath(VTFileVantler&, const QString&,
                                                              const QString&) {
    return VTFileVantler::VTFileVantlerFileCancel;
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

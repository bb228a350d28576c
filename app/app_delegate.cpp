/*
 * Takes the application from start to quit: it registers default settings, has the window and
 * services built, adds files opened from outside and shows notices about what went wrong. The work
 * itself is handed to the AppServices reference given to the constructor, while the code here
 * decides its order and, where it matters, its thread. Notifications lead to handlers that update
 * the status, clear new names or open an alert. Alerts are opened without blocking, so the code
 * after them runs before the user has answered.
 */
#include "app/app_delegate.h"

#include "app/controllers/file_controller.h"
#include "app/controllers/file_list_controller.h"

#include "app/layouts/window_layout.h"
#include "app/lib/app_mode.h"
#include "app/lib/build_env.h"
#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "platform/application_notifications.h"
#include "platform/bindings.h"
#include "platform/focus_order.h"
#include "platform/localized_string.h"
#include "platform/main_thread.h"
#include "platform/mount_table.h"
#include "platform/path_bytes.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

using platform::localized;

// The order matters. The listeners for unreadable data come before anything that is built or
// imported, so a failure during those steps already has a handler. Default settings are registered
// before the interface that may read them, and the import runs once the services are started. With
// show_window false the window is built but left hidden for the caller to show.
AppDelegate::AppDelegate(AppServices& services, QObject* parent, bool show_window)
    : QObject(parent), services_(services) {
    listen_for_notification(JSONToVantlerletConversionFailed,
                            &AppDelegate::vantlerlet_data_read_failed);
    listen_for_notification(PresetToVantlerletConversionFailed,
                            &AppDelegate::vantlerlet_data_read_failed);
    services_.create_application_helper();
    listen_for_notification(VTLoggerURLDidFailNotification, &AppDelegate::logger_url_did_fail);
    initialize_prefs();
    build_ui();
    services_.import_previous_version();
    if (show_window)
        show_main_window();
}

// May be called repeatedly: a visible window is left as it is, and the waiting callbacks are run
// once.
void AppDelegate::show_main_window() {
    QMainWindow* window = main_window();
    if (!window->isVisible()) {
        window->show();
        window->raise();
    }
    // Queued: what waits may run an event loop of its own, which must not run inside the
    // caller's handler.
    if (!when_shown_.empty())
        QMetaObject::invokeMethod(
            this,
            [waiting = std::exchange(when_shown_, {})] {
                // The list was emptied by the exchange before this runs, so a callback that
                // registers another one does not change the vector being walked.
                for (const auto& then : waiting)
                    then();
            },
            Qt::QueuedConnection);
}

// Runs the callback at once, inside this call, if the window is visible; otherwise it is kept
// until show_main_window. Callers must cope with both.
void AppDelegate::when_main_window_shown(std::function<void()> then) {
    if (main_window()->isVisible())
        then();
    else
        when_shown_.push_back(std::move(then));
}

// Holds the window back until the file table has rows, or until bound_ms milliseconds have passed,
// whichever comes first. Without an active table there is nothing to wait for and the window is
// shown immediately.
void AppDelegate::show_main_window_once_files_are_listed(int bound_ms) {
    FileListController* table = FileController::instance().active_view_controller();
    if (!table) {
        show_main_window();
        return;
    }
    QAbstractItemModel* model = &table->model();
    // This object is the context of both model connections and of the timer, so deleting it
    // cancels whatever has not fired yet. Being a child of the delegate, it also goes away with
    // it.
    auto* waiting = new QObject(this);
    // Queued behind what the list's change set off (the pane switching to the table).
    const auto show = [this, waiting] {
        QMetaObject::invokeMethod(
            this,
            [this, gone = QPointer<QObject>(waiting)] {
                show_main_window();
                if (gone)
                    gone->deleteLater();
            },
            Qt::QueuedConnection);
    };
    const auto show_when_listed = [model, show, waiting] {
        if (model->rowCount() > 0) {
            // Disconnected at the first rows, so that further insertions do not queue more calls.
            // An insertion or reset that leaves the table empty keeps waiting.
            QObject::disconnect(model, nullptr, waiting, nullptr);
            show();
        }
    };
    connect(model, &QAbstractItemModel::rowsInserted, waiting, show_when_listed);
    connect(model, &QAbstractItemModel::modelReset, waiting, show_when_listed);
    // The upper bound: an empty or slow list cannot keep the window hidden for good.
    QTimer::singleShot(bound_ms, waiting, [this, waiting] {
        waiting->deleteLater();
        show_main_window();
    });
}

AppDelegate::~AppDelegate() {
    stop_listening_for_notifications();
}

// The starting values that initialize_prefs registers with the user defaults. A new setting that
// needs a starting value other than the type's own belongs here.
QVariantMap AppDelegate::default_settings() {
    return {
        {Constants::PrefsAutoClearList, false},
        {Constants::PrefsRenameTechnique, 0},
        {Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop, false},
        {Constants::VTNumberOfFilesRenamed, 0},
        {Constants::StatusBarViewMode, Constants::StatusTabViewFileCount},
        {Constants::VTNumberOfRenames, 0},
        {Constants::VTTrackStatistics, true},
        {Constants::VTManualRenameTime, 10},
        {Constants::VTPreviousStatisticsNotificationTime, 0},
        {Constants::VTSuppressStatisticsNotification, false},
    };
}

void AppDelegate::initialize_prefs() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.register_defaults(default_settings());
    defaults.synchronize();
}

// The notifications of chains, undo and finished batches are observed last, so their handlers do
// not run while the services they call are still being built.
void AppDelegate::build_ui() {
    build_menu();
    build_controllers();
    observe_notifications();
}

// The document is created first, then the window, since the toolbar needs one to be attached to.
// The startup calls follow in a fixed order, with the files last.
void AppDelegate::build_controllers() {
    services_.create_document();
    // The first request for the main window builds it with its whole pane tree.
    services_.create_toolbar(main_window());
    services_.startup_status_bar();
    services_.startup_vantlerlets();
    services_.startup_rename();
    services_.startup_progress();
    services_.startup_files();
}

void AppDelegate::observe_notifications() {
    listen_for_notification(ChainDidUpdateNotification, &AppDelegate::chain_did_update);
    listen_for_notification(platform::UndoManager::DidRedoChangeNotification,
                            &AppDelegate::undo_manager_did_change);
    listen_for_notification(platform::UndoManager::DidUndoChangeNotification,
                            &AppDelegate::undo_manager_did_change);
    listen_for_notification(FilesDoneRenamingNotification, &AppDelegate::files_done_renaming);
}

WindowLayout& AppDelegate::main_layout() {
    return WindowLayout::instance();
}

QMainWindow* AppDelegate::main_window() {
    return main_layout().window();
}

void AppDelegate::application_will_finish_launching() {
    post_notification(platform::ApplicationWillFinishLaunchingNotification);
}

void AppDelegate::application_did_finish_launching() {
    application_did_finish_launching(BUILD_ENV());
}

// Takes the build settings as an argument, so a caller can choose them; the overload without one
// passes those of this build. The logger starts first, ahead of the recovery of interrupted
// batches. The notice about a recovery does not hold up the remaining steps, and crash reports are
// checked only when the settings select the own store.
void AppDelegate::application_did_finish_launching(const QVariantMap& build_env) {
    services_.startup_logger();
    // Before anything else can rename: a batch stopped last time leaves nothing hidden.
    if (const auto recovery = services_.recover_interrupted_batches(); !recovery.empty())
        interrupted_batch_restored(recovery);
    if (AppMode::own_store(build_env))
        services_.check_for_crash_reports();
    services_.startup_toolkit_helper();
}

// The order is needed: observers are told first, then waiting workers are released, and only then
// is the queue shut down. Shutting down the queue earlier could leave it waiting for a worker that
// itself waits for this thread.
void AppDelegate::application_will_terminate() {
    post_notification(platform::ApplicationWillTerminateNotification);
    // Workers waiting for the main thread give up, so a running batch stops at its next file.
    platform::request_shutdown();
    services_.shutdown_queue();
    // Last, so that a save asked for by the batch that just ended is written too.
    services_.save_pending_presets();
}

void AppDelegate::chain_did_update(const Notification&) {
    services_.update_status();
}

void AppDelegate::clear_new_names(const Notification&) {
    ThreadHelpers::post_to_main_thread(this, [this] { services_.clear_new_names(); });
    services_.update_status();
}

void AppDelegate::files_done_renaming(const Notification& notification) {
    // The preview value is copied out of the notification into the callback, because the
    // notification is only a reference and may be gone when the callback runs.
    ThreadHelpers::post_to_main_thread(
        this, [this, preview = notification.user_info.value(
                         notification_names::FilesDoneRenamingPreviewKey)] {
            services_.clear_new_names_after_batch(preview);
        });
    services_.update_status();
}

void AppDelegate::undo_manager_did_change(const Notification& notification) {
    // Giving up the first responder commits a field being edited.
    platform::commit_focused_edit(main_window());
    clear_new_names(notification);
}

// Adds items opened from outside, with symbolic links replaced by their targets and the original
// order kept. The work goes through parallel lists: paths holds what can be followed, and
// followed_at maps each entry back to its place in opened. For a file, a web address and a link,
// paths has two entries and followed_at is 0, 2, so the second result lands in slot 2.
void AppDelegate::application_open_files(const QList<QUrl>& opened) {
    QStringList paths;
    QList<qsizetype> followed_at; // for each path followed, its place in `opened`
    for (qsizetype i = 0; i < opened.size(); ++i)
        if (const std::optional<QString> path = platform::utf8_local_path(opened[i]);
            path && !path->isEmpty()) {
            paths.append(*path);
            followed_at.append(i);
        }
    // Symbolic links opened from outside are followed to what they point to. Following one asks
    // every file system on its way: that is done off this thread, and one that does not answer
    // holds up nothing but the items that lead into it, which are told of and left out.
    const std::vector<platform::FollowedPath> followed = platform::follow_links(paths);
    std::vector<std::optional<QUrl>> resolved(std::size_t(opened.size()));
    // Each local file starts out as itself, so one whose path could not be followed is still
    // passed on unchanged. Addresses that are not local files keep an empty slot and drop out
    // below.
    for (qsizetype i = 0; i < opened.size(); ++i)
        if (opened[i].isLocalFile())
            resolved[std::size_t(i)] = opened[i];
    QStringList not_answering;
    bool followed_link = false;
    for (std::size_t k = 0; k < followed.size(); ++k) {
        const platform::FollowedPath& f = followed[k];
        // Relies on follow_links giving its results in the order of the paths it was handed.
        std::optional<QUrl>& slot = resolved[std::size_t(followed_at[qsizetype(k)])];
        switch (f.state) {
        case platform::FollowedPath::State::found:
            // Stays true once one link has been followed, whatever the later items are.
            followed_link = followed_link || f.was_link;
            slot = QUrl::fromLocalFile(f.path);
            break;
        case platform::FollowedPath::State::missing:
            break; // the add tells that it does not exist
        case platform::FollowedPath::State::no_answer:
            qCWarning(lcFiles).noquote()
                << "The file system of" << f.path << "does not answer, skipping";
            not_answering.append(f.path);
            // Emptying the slot leaves out this item alone; the others keep their places.
            slot.reset();
            break;
        }
    }
    QList<QUrl> urls;
    for (const std::optional<QUrl>& url : resolved)
        if (url)
            urls.append(*url);
    // Told before the test for an empty list, so the user also hears of it when nothing is left to
    // add.
    if (!not_answering.isEmpty())
        items_not_answering(not_answering);
    if (urls.isEmpty())
        return;
    services_.add_files(urls);
    // The notice tells of links that were followed, so it is shown only when one was.
    if (followed_link && !platform::UserDefaults::standard().bool_for_key(
                             Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop))
        warn_about_aliases_being_resolved_when_dragging_onto_dock();
}

// The single-file form, which reports success to its caller. A missing file gives false here and
// is not added, whereas application_open_files passes it on for the add to report. Links are
// followed without the notice about them.
bool AppDelegate::application_open_file(const QString& path) {
    const std::vector<platform::FollowedPath> followed = platform::follow_links({path});
    if (followed.empty() || followed.front().state != platform::FollowedPath::State::found) {
        if (!followed.empty() && followed.front().state == platform::FollowedPath::State::no_answer)
            items_not_answering({path});
        return false;
    }
    services_.add_files({QUrl::fromLocalFile(followed.front().path)});
    return true;
}

// One alert for the whole group, naming at most ten items. With 13 paths it has ten lines followed
// by "And 3 more.", while the heading gives the full count of 13.
void AppDelegate::items_not_answering(const QStringList& paths) {
    constexpr qsizetype kNamed = 10;
    QStringList lines;
    for (qsizetype i = 0; i < paths.size() && i < kNamed; ++i)
        lines << platform::format_with_objects(
            localized("\u201c%@\u201d is on a disk that does not respond."), {paths[i]});
    if (paths.size() > kNamed)
        lines << platform::format_with_objects(localized("And %@ more."),
                                               {QString::number(paths.size() - kNamed)});
    auto* alert = new QMessageBox(main_window());
    alert->setObjectName(QStringLiteral("not_answering_alert"));
    alert->setIcon(QMessageBox::Information);
    // A single item is named in the heading; several are only counted.
    alert->setText(paths.size() == 1
                       ? platform::format_with_objects(localized("\u201c%@\u201d was not added."),
                                                       {paths.front()})
                       : platform::format_with_objects(localized("%@ items were not added."),
                                                       {QString::number(paths.size())}));
    alert->setInformativeText(lines.join(QStringLiteral("\n\n")));
    alert->addButton(localized("OK"), QMessageBox::AcceptRole);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void AppDelegate::warn_about_aliases_being_resolved_when_dragging_onto_dock() {
    auto* alert = new QMessageBox(QMessageBox::Information, WindowLayout::bundle_name(),
                                  localized("Symbolic links were followed."), QMessageBox::NoButton,
                                  main_window());
    alert->setObjectName(QStringLiteral("alias_notice"));
    alert->setInformativeText(platform::format_with_objects(
        localized("Some of the items opened with %@ are symbolic links: the files and folders they "
                  "point to were added, and they are what will be renamed. To rename the symbolic "
                  "links themselves, drag them directly into the files table or choose File > Add "
                  "Files…"),
        {WindowLayout::bundle_name()}));
    alert->addButton(localized("OK"), QMessageBox::AcceptRole);
    auto* suppress = new QCheckBox(localized("Do not show this message again"));
    alert->setCheckBox(suppress);
    // The checkbox is bound straight to the stored setting, so no code is needed when the alert
    // closes. The key is the one application_open_files tests before calling this.
    platform::bind(
        suppress, platform::BindingKind::Value, &platform::UserDefaultsController::shared(),
        QStringLiteral("values.") + Constants::PrefsSuppressWarnAliasesResolvedOnDockDrop);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void AppDelegate::logger_url_did_fail(const Notification& notification) {
    // Widgets may be touched only on the main thread, so a call from another one posts itself
    // there with its own copy of the notification and returns.
    if (!platform::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(
            nullptr, ThreadHelpers::OnMainThread::later,
            [this, notification] { logger_url_did_fail(notification); });
        return;
    }
    auto* alert = new QMessageBox(main_window());
    alert->setObjectName(QStringLiteral("log_file_alert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(platform::format_with_objects(
        localized("The log file \"%@\" you specified in the Preferences is no longer available. "
                  "Do you wish to choose a new log file?"),
        {services_.logger_basename()}));
    alert->setInformativeText(
        localized("It could be that the file was removed or replaced by another application. If "
                  "you choose to disable logging now, you can always enable it later again in the "
                  "Preferences"));
    QPushButton* choose = alert->addButton(localized("Choose Log File…"), QMessageBox::AcceptRole);
    alert->addButton(localized("Disable Logging"), QMessageBox::RejectRole);
    alert->setDefaultButton(choose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Any way of closing the alert other than the choose button, including Escape, counts as
    // disabling logging. The button is compared by pointer, which holds because the alert still
    // exists while its finished signal is handled.
    connect(alert, &QMessageBox::finished, this, [this, alert, choose] {
        if (alert->clickedButton() == choose)
            choose_new_log_file();
        else
            disable_logging_and_revert_to_default_log_file();
    });
    alert->open();
}

// Lets the user pick a place for the log file, starting from the current file name. Cancelling
// ends in the same state as choosing to disable logging in the alert before it.
void AppDelegate::choose_new_log_file() {
    auto* panel = new QFileDialog(main_window());
    panel->setObjectName(QStringLiteral("log_file_panel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->selectFile(services_.logger_basename());
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        if (result == QDialog::Rejected || panel->selectedUrls().isEmpty()) {
            disable_logging_and_revert_to_default_log_file();
        } else if (const QUrl chosen = panel->selectedUrls().constFirst();
                   !services_.logger_set_url(chosen)) {
            // Told, not only logged. The logger keeps its previous location and logging stays as
            // it was; refreshing the path below asks again if that location is still lost.
            log_file_not_created(chosen);
        }
        // Runs after each outcome, so the displayed path follows the logger whether the choice was
        // taken, refused or cancelled.
        services_.update_log_path();
    });
    panel->open();
}

// No button is added here; QMessageBox supplies an OK button by itself when it has none.
void AppDelegate::log_file_not_created(const QUrl& url) {
    auto* alert = new QMessageBox(main_window());
    alert->setObjectName(QStringLiteral("log_file_not_created_alert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(platform::format_with_objects(
        localized("The log file could not be created at \u201c%@\u201d."), {url.toLocalFile()}));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

namespace {

// A path as one piece of the notice: never broken across lines, at a "/" or anywhere else.
QString whole_path(const QString& path) {
    // Escapes the path itself, so it must be given plain text, and its result must not be escaped
    // again.
    return QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(path.toHtmlEscaped());
}

// Expects finished HTML and escapes nothing. Callers escape the parts before they pass them.
QString paragraph(const QString& html) {
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(html);
}

// Escapes the translated sentence and its arguments separately, then joins them, so a name
// containing "<" or "&" is shown literally. Arguments must be plain text: a span from whole_path
// would appear as visible tags.
QString in_html(const char* text, const QStringList& args) {
    QStringList escaped;
    for (const QString& a : args)
        escaped << a.toHtmlEscaped();
    return platform::format_with_objects(localized(text).toHtmlEscaped(), escaped);
}

} // namespace

// Builds the heading as plain text and the details as HTML, without opening any window, so the
// wording can be had without an alert. The details list each batch, then the files put back, then
// those still hidden.
std::pair<QString, QString>
AppDelegate::interrupted_batch_text(const VTRenameJournal::Recovery& recovery) {
    using Kind = VTRenameJournal::Kind;
    const bool any_stopped = std::any_of(recovery.batches.begin(), recovery.batches.end(),
                                         [](const VTRenameJournal::Found& f) { return !f.ended; });
    const VTRenameJournal::Found* first = nullptr;
    // Picks the batch that words the heading: the first one that was stopped, or simply the first
    // if all had ended. With an ended batch, a stopped undo and a stopped rename, the undo takes
    // over from the ended batch and the rename does not replace it, so the heading speaks of an
    // undo.
    for (const auto& f : recovery.batches)
        if (!first || (!f.ended && first->ended))
            first = &f;
    QString message;
    // This test also covers an empty list of batches. Past it at least one batch was stopped, so
    // the pointer used in the branches below is not null.
    if (!any_stopped)
        message = localized("Files were left under hidden names by a rename.");
    else if (first->kind == Kind::Undo)
        message = localized("An undo was interrupted the last time Vantler ran.");
    else if (first->kind == Kind::Redo)
        message = localized("A redo was interrupted the last time Vantler ran.");
    else
        message = localized("A rename was interrupted the last time Vantler ran.");

    QStringList parts;
    for (const VTRenameJournal::Found& f : recovery.batches) {
        const QString renamed = QString::number(f.renamed);
        // The journal's total may be lower than the count of renamed items, and the numbers shown
        // must still agree. With 4 of 10 renamed the text says 4, 10 and 6; with a total of 0 and
        // 3 renamed it says 3, 3 and 0. The comparison before subtracting keeps the remainder from
        // falling below zero.
        const QString total = QString::number(std::max(f.total, f.renamed));
        const QString kept = QString::number(f.total > f.renamed ? f.total - f.renamed : 0);
        QString text;
        // Tested before the kind, because a batch that reached its end has no remaining items to
        // count, whether it was a rename or an undo.
        if (f.ended)
            text = in_html("A rename that ran to its end could not put every file back from its "
                           "temporary name.",
                           {});
        else if (f.kind == Kind::Undo)
            text = in_html("The undo gave %@ of %@ items their old names back before it stopped; "
                           "the other %@ keep the names the rename gave them.",
                           {renamed, total, kept});
        else if (f.kind == Kind::Redo)
            text = in_html("The redo renamed %@ of %@ items again before it stopped; the other %@ "
                           "keep their old names.",
                           {renamed, total, kept});
        else
            text = in_html("It renamed %@ of %@ items before it stopped; the other %@ keep their "
                           "old names.",
                           {renamed, total, kept});
        if (f.seen_before)
            text +=
                QLatin1Char(' ') +
                in_html("Vantler had found it at an earlier start already and tried again.", {});
        parts << QStringLiteral("<p>%1</p>").arg(text);
        if (!f.log_path.isEmpty())
            parts << paragraph(platform::format_with_objects(
                localized("The rename log is %@.").toHtmlEscaped(), {whole_path(f.log_path)}));
    }

    constexpr std::size_t kNamed = 10;
    // Takes lines already cut to kNamed, together with the full count. For 12 files the caller
    // passes ten lines and 12, and the last paragraph says "and 2 more".
    auto list = [&](const QStringList& lines, std::size_t count) {
        for (const QString& line : lines)
            parts << paragraph(line);
        if (count > kNamed)
            parts << paragraph(in_html("and %@ more", {QString::number(count - kNamed)}));
    };
    if (!recovery.restored.empty()) {
        parts << QStringLiteral("<p>%1</p>")
                     .arg(in_html(
                         "These files were left under temporary names and have been put back:",
                         {}));
        QStringList lines;
        for (std::size_t i = 0; i < recovery.restored.size() && i < kNamed; ++i) {
            const VTRenameJournal::Restored& r = recovery.restored[i];
            const QFileInfo now(r.now_at);
            const QString original = QFileInfo(r.original).fileName();
            // A file may have come back under another name than its old one, for instance when
            // that name is in use. If the names match, the folder is enough; otherwise both names
            // are given so the user can find the file.
            if (now.fileName() == original)
                lines << platform::format_with_objects(
                    localized("\u201c%@\u201d in %@").toHtmlEscaped(),
                    {original.toHtmlEscaped(), whole_path(now.absolutePath())});
            else
                lines << platform::format_with_objects(
                    localized("\u201c%@\u201d, now named \u201c%@\u201d, in %@").toHtmlEscaped(),
                    {original.toHtmlEscaped(), now.fileName().toHtmlEscaped(),
                     whole_path(now.absolutePath())});
        }
        list(lines, recovery.restored.size());
    }
    if (!recovery.left.empty()) {
        parts << QStringLiteral("<p>%1</p>")
                     .arg(in_html("These files could not be put back and are still under hidden "
                                  "names; Vantler "
                                  "tries again the next time it starts:",
                                  {}));
        QStringList lines;
        for (std::size_t i = 0; i < recovery.left.size() && i < kNamed; ++i) {
            const VTRenameJournal::Left& l = recovery.left[i];
            // The hidden name and its folder are shown along with the reason, because the file can
            // be found on disk only under that name for now.
            const QFileInfo hidden(l.temporary);
            lines << platform::format_with_objects(
                localized("\u201c%@\u201d, as \u201c%@\u201d in %@: %@").toHtmlEscaped(),
                {QFileInfo(l.original).fileName().toHtmlEscaped(),
                 hidden.fileName().toHtmlEscaped(), whole_path(hidden.absolutePath()),
                 l.reason.toHtmlEscaped()});
        }
        list(lines, recovery.left.size());
    }
    return {message, parts.join(QString())};
}

void AppDelegate::interrupted_batch_restored(const VTRenameJournal::Recovery& recovery) {
    const auto [message, informative] = interrupted_batch_text(recovery);
    auto* alert = new QMessageBox(main_window());
    alert->setObjectName(QStringLiteral("interrupted_batch_alert"));
    // Files still under hidden names make this a warning; if all were put back it is merely
    // information.
    alert->setIcon(recovery.left.empty() ? QMessageBox::Information : QMessageBox::Warning);
    alert->setText(message);
    alert->setInformativeText(informative);
    alert->addButton(localized("OK"), QMessageBox::AcceptRole);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// The logger goes back to its default location as well as being switched off, so turning logging
// on again later does not run into the lost file.
void AppDelegate::disable_logging_and_revert_to_default_log_file() {
    services_.logger_revert_to_default_url();
    services_.logger_set_enabled(false);
}

void AppDelegate::vantlerlet_data_read_failed(const Notification& notification) {
    // Reading may fail on a worker thread. The call then repeats itself on the main thread, as in
    // logger_url_did_fail.
    if (!platform::is_main_thread()) {
        ThreadHelpers::post_to_main_thread(
            nullptr, ThreadHelpers::OnMainThread::later,
            [this, notification] { vantlerlet_data_read_failed(notification); });
        return;
    }
    auto* alert = new QMessageBox(main_window());
    alert->setObjectName(QStringLiteral("vantlerlet_read_alert"));
    alert->setIcon(QMessageBox::Warning);
    alert->setText(localized("There was a problem reading Vantlerlet data."));
    alert->setInformativeText(localized(
        "Some of the Vantlerlets could not be read, likely because the data is corrupt."));
    alert->addButton(localized("OK"), QMessageBox::AcceptRole);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Accepts each menu item without looking at it, so nothing is disabled from here.
bool AppDelegate::validate_menu_item(QAction*) {
    return true;
}

// Closes whichever window of the application is active, which may be a dialog and not the main
// window. With none active it does nothing.
void AppDelegate::close_window() {
    if (QWidget* key = QApplication::activeWindow())
        key->close();
}

/*
 * Carries the shell's startup, menu, file and quit requests to the shared controllers, and owns
 * the few objects kept per program instance: the document, the files pane and the toolbar
 * controller. Startup has an order to keep: create_document() and create_toolbar() fill pointers
 * that later startup steps dereference without a check, and create_toolbar() also publishes the
 * window's views. Menu actions arrive at perform() and validate() with a target that picks the
 * controller. Quitting goes through shutdown_queue(), which waits a limited time for running work.
 */
#include "app/program_services.h"

#include "app/controllers/chain_controller.h"
#include "app/controllers/file_controller.h"
#include "app/controllers/file_repo_controller.h"
#include "app/controllers/main_window_views.h"
#include "app/controllers/preferences_window_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/core/loaded_files.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_logger.h"
#include "app/help_texts.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/files/files_pane_layouts.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/preferences/preferences_pane_maker.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/models/central_operation_queue.h"
#include "app/models/document.h"
#include "app/models/old_preferences_importer.h"
#include "app/models/vantlerlet.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/file_repo_alerts.h"
#include "app/views/progress_segmented_control.h"
#include "app/views/rename_alerts.h"
#include "app/views/shell_presets_alerts.h"
#include "platform/crash_reporter.h"
#include "platform/menu_validation.h"
#include "qk_application_helper.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

// Both are defined here because the unique_ptr members point to classes the header only
// forward-declares; destroying them needs the full types included above.
ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

void ProgramServices::hand_in_collaborators() {
    // A second round would connect the signals again, and one add or trim would then run its
    // handler twice.
    static bool handed = false;
    if (handed)
        return;
    // Set before the work, so a nested call made while the controllers below come up returns at
    // once.
    handed = true;
    FileRepoController& list = FileRepoController::instance();
    list.set_preview(&RenameController::instance().preview());
    // The list is both sender and context, so the connection lasts no longer than the list. The
    // other controllers are looked up when the signal fires, not while connecting.
    QObject::connect(&list, &FileRepoController::adding_started, &list, [] {
        FileController::instance().show_file_table();
        StatusBarController::instance().adding_files_update();
    });
    QObject::connect(&list, &FileRepoController::files_will_be_trimmed, &list,
                     [] { FileController::instance().deselect_files(); });
}

void ProgramServices::create_application_helper() {
    HelpTexts::install();
    QKApplicationHelper::sharedApplicationHelper();
}

void ProgramServices::create_menu_targets() {
    hand_in_collaborators();
    // The preferences window makes its panes from the layouts when it first shows.
    PreferencesPanes::set_current(&PreferencesPaneMaker::instance());
    // The results are dropped here and below: the calls are made so that the shared instances
    // exist, and starting them is left to the startup_ methods.
    PreferencesWindowController::sharedPrefsWindowController();
    FileController::instance();
    RenameController::instance();
    VantlerletController::instance();
    StatusBarController::instance();
}

QString ProgramServices::show_statistics_title() {
    return StatusBarController::instance().show_statistics_title();
}

// startup_vantlerlets() and startup_files() pass this document on by reference, so it has to exist
// before they run. A second call would destroy the document they were given.
void ProgramServices::create_document() {
    document_ = std::make_unique<Document>();
}

void ProgramServices::create_toolbar(QMainWindow* window) {
    // The controllers reach the window's views through this from now on.
    MainWindowViews::set_current(&WindowLayout::instance());
    // Startup of the status bar, renaming and progress goes through this pointer, so those steps
    // come after this one.
    toolbar_controller_ = std::make_unique<ToolbarController>(window);
    RenameController::instance().set_window(window);
}

void ProgramServices::startup_status_bar() {
    StatusBarController::instance().startup(*toolbar_controller_);
}

void ProgramServices::startup_vantlerlets() {
    // The presenter is in place before startup() below, during which the presets store does its
    // first loading or writing.
    PresetsAlerts::set_presenter(&ShellPresetsAlerts::instance());
    // Builds the sidebar's controllers; the presets store loads its file (or writes the
    // factory presets) on first use, here.
    VantlerletController::instance().set_chain_editor_factory(
        []() -> std::unique_ptr<VantlerletController::ChainEditor> {
            // Looked up when the factory runs, not when it is set, so the layout is the one
            // current at that time.
            MainLayout* main = WindowLayout::instance().main_layout();
            auto* pane =
                main ? main->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
                     : nullptr;
            // Without a main layout or without the sidebar pane there is no editor, and the caller
            // gets null.
            if (!pane)
                return nullptr;
            auto chain = std::make_unique<ChainController>(*pane);
            // The chain controller is sender and context at once, so the connection ends with it
            // and needs no cleanup by its owner.
            QObject::connect(
                chain.get(), &ChainController::chain_showing_toggled, chain.get(), [](bool show) {
                    VantlerletController::instance().store_hidden_chain_for_selected_vantlerlet(
                        show);
                });
            return chain;
        });
    // Comes last, so the chain editor factory is already set when startup needs an editor.
    VantlerletController::instance().startup(*document_);
}

void ProgramServices::startup_rename() {
    RenameController::instance().set_prompts(&RenameAlerts::instance());
    RenameController::instance().startup(toolbar_controller_->status_bar_item());
}

void ProgramServices::startup_progress() {
    // The cast is not checked at run time: it relies on the toolbar's status bar item being a
    // ProgressView. The same item is handed to the rename controller in startup_rename().
    ProgressController::instance().startup(
        static_cast<ProgressView*>(toolbar_controller_->status_bar_item()));
}

void ProgramServices::startup_files() {
    FileRepoController::instance().set_prompts(&FileRepoAlerts::instance());
    // The main layout is dereferenced directly, so the window must be built by now. The pane is a
    // member because the file controller receives it by reference.
    files_pane_ = std::make_unique<FilesPaneLayouts>(*WindowLayout::instance().main_layout());
    FileController::instance().startup(
        *document_, *files_pane_, [](const VTFileWrapperPtr& file, const QString& name) {
            // Renaming one file from the table is passed in as a callback, so the file controller
            // gets it without being handed the rename controller.
            RenameController::instance().rename_single_file(file, name);
        });
    // The actions and tokens read the loaded files through the files side from now on.
    LoadedFiles::set_current(&FileController::instance());
}

void ProgramServices::import_previous_version() {
    OldPreferencesImporter().import_preferences_from_previous_versions();
}

void ProgramServices::startup_logger() {
    VTLogger::sharedLogger().startup();
}

VTRenameJournal::Recovery ProgramServices::recover_interrupted_batches() {
    return VTRenameJournal::recover();
}

void ProgramServices::check_for_crash_reports() {
    platform::CrashReporter::shared().check_for_new_crash_reports();
}

void ProgramServices::startup_toolkit_helper() {
    // The main menu is read from the registry at this moment, so it has to be registered before
    // this step.
    QKApplicationHelper::sharedApplicationHelper().startup(platform::MainMenuRegistry::main_menu());
}

void ProgramServices::shutdown_queue() {
    CentralOperationQueue& queue = CentralOperationQueue::instance();
    queue.shutdown();
    // A running batch sees the quit at its next file and ends; wait for that, within bounds, so
    // the process does not end under it.
    QDeadlineTimer deadline(kQuitWaitMs);
    // Polls about every 10 ms: work that ends after 35 ms is noticed at roughly 40 ms, and after
    // kQuitWaitMs the loop gives up. The calling thread sleeps meanwhile, so events queued to it
    // are not delivered during the wait.
    while (queue.busy() && !deadline.hasExpired())
        QThread::msleep(10);
    // Asks the queue again instead of the deadline, since the work may have ended just as the time
    // ran out.
    if (queue.busy())
        qCWarning(lcShell, "Quitting while a background operation is still running");
}

void ProgramServices::save_pending_presets() {
    VantlerletPersistenceStore::instance().write_pending_save();
}

void ProgramServices::add_files(const QList<QUrl>& urls) {
    FileController::instance().add_files(urls);
}

void ProgramServices::clear_new_names() {
    FileController::instance().clear_new_names();
}

// `preview` carries the generation of the preview the batch worked from. With 7 stored and 7
// current the names are cleared; if the preview has since moved on to 8 they stay, as they belong
// to newer input. An invalid variant means no generation was given, and the names are cleared
// unconditionally.
void ProgramServices::clear_new_names_after_batch(const QVariant& preview) {
    if (preview.isValid() &&
        preview.toULongLong() != RenameController::instance().preview().generation())
        return;
    clear_new_names();
}

void ProgramServices::update_status() {
    StatusBarController::instance().update();
}

QString ProgramServices::logger_basename() {
    return VTLogger::sharedLogger().basename();
}

bool ProgramServices::logger_set_url(const QUrl& url) {
    return VTLogger::sharedLogger().setURL(url);
}

void ProgramServices::logger_revert_to_default_url() {
    VTLogger::sharedLogger().revertToDefaultURL();
}

void ProgramServices::logger_set_enabled(bool enabled) {
    VTLogger::sharedLogger().setEnabled(enabled);
}

void ProgramServices::update_log_path() {
    PreferencesWindowController::sharedPrefsWindowController().update_log_path();
}

// Preferences and StatusBar have one action each and ignore the name; Vantlerlets passes it on.
// Files and Rename match it exactly and do nothing for an unknown name.
void ProgramServices::perform(Target target, const QString& action, QAction* sender) {
    switch (target) {
    case Target::Preferences:
        PreferencesWindowController::sharedPrefsWindowController().showWindow(sender);
        break;
    case Target::StatusBar:
        StatusBarController::instance().toggle_hours_saved(sender);
        break;
    case Target::Vantlerlets:
        VantlerletController::instance().perform(action, sender);
        break;
    case Target::Files: {
        FileController& files = FileController::instance();
        if (action == QLatin1String("prompt_to_add_files"))
            files.prompt_to_add_files();
        else if (action == QLatin1String("remove_selected_files"))
            files.remove_selected_files();
        else if (action == QLatin1String("remove_all_files"))
            files.remove_all_files();
        else if (action == QLatin1String("remove_unaffected_files"))
            files.remove_unaffected_files();
        break;
    }
    case Target::Rename:
        // The trailing colon is part of the name; the file actions above have none.
        if (action == QLatin1String("start_rename:"))
            RenameController::instance().start_rename();
        break;
    }
}

// The status bar and vantlerlet controllers judge the item itself, the file and rename controllers
// only its tag. The preferences item is always enabled.
bool ProgramServices::validate(Target target, QAction* item) {
    switch (target) {
    case Target::Preferences:
        return true;
    case Target::StatusBar:
        return StatusBarController::instance().validateMenuItem(item);
    case Target::Vantlerlets:
        return VantlerletController::instance().validateMenuItem(item);
    case Target::Files:
        return FileController::instance().validateMenuItem(platform::menu_item_tag(item));
    case Target::Rename:
        return RenameController::instance().validateMenuItem(platform::menu_item_tag(item));
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can point out a target added later.
    return false;
}

bool ProgramServices::is_renaming() {
    // Counts as renaming whenever the rename controller refuses undo, so the answer follows that
    // rule and not a separate flag.
    return RenameController::instance().refuses_undo();
}

#pragma once
// What the application shell asks of the rest of the program: the controllers it starts, the
// commands its menu items send to them and the validation of those items, the rename log, the
// toolkit's helper. The program uses ProgramServices (program_services.h); tests substitute a
// recording double to check the order of start-up and the shell's reactions.
#include "app/core/vt_rename_journal.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <vector>

class QAction;
class QMainWindow;

class AppServices {
public:
    // The targets of the main menu's own commands.
    enum class Target { Preferences, Files, Rename, Vantlerlets, StatusBar };

    virtual ~AppServices() = default;

    // Start-up, in the order the shell calls them.
    virtual void create_application_helper() = 0;
    virtual void create_menu_targets() = 0;
    virtual QString show_statistics_title() = 0;
    virtual void create_document() = 0;
    virtual void create_toolbar(QMainWindow* window) = 0;
    virtual void startup_status_bar() = 0;
    virtual void startup_vantlerlets() = 0;
    virtual void startup_rename() = 0;
    virtual void startup_progress() = 0;
    virtual void startup_files() = 0;
    virtual void import_previous_version() = 0;
    // When launching has finished.
    virtual void startup_logger() = 0;
    // Completes the log of a batch (or undo, or redo) stopped by a crash or a kill and puts
    // back what it left under temporary names; answers what it found and did.
    virtual VTRenameJournal::Recovery recover_interrupted_batches() { return {}; }
    virtual void check_for_crash_reports() = 0;
    virtual void startup_toolkit_helper() = 0;
    // At termination, in this order.
    virtual void shutdown_queue() = 0;
    // Writes the presets file when a save is still waiting.
    virtual void save_pending_presets() = 0;

    // The files side and the status display.
    virtual void add_files(const QList<QUrl>& urls) = 0;
    virtual void clear_new_names() = 0; // on the main thread
    // After a batch whose end was told at `preview` (the preview's generation): unless the
    // chain has been replaced since, which made them stale already. Main thread.
    virtual void clear_new_names_after_batch(const QVariant& preview) {
        (void)preview;
        clear_new_names();
    }
    virtual void update_status() = 0;   // from any thread

    // The rename log.
    virtual QString logger_basename() = 0;
    // False when no log file could be made there (nothing changed).
    virtual bool logger_set_url(const QUrl& url) = 0;
    virtual void logger_revert_to_default_url() = 0;
    virtual void logger_set_enabled(bool enabled) = 0;
    virtual void update_log_path() = 0;

    // Menu commands and their validation by the target's own rules.
    virtual void perform(Target target, const QString& action, QAction* sender) = 0;
    virtual bool validate(Target target, QAction* item) = 0;

    // Whether a rename batch is asked for, running or ending, or a batch's undo or redo runs:
    // undo and redo are refused meanwhile.
    virtual bool is_renaming() { return false; }
};

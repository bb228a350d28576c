#pragma once
// The application's delegate: its constructor performs the start-up (settings registered, menu
// built, controllers started in their fixed order, the main window brought to the front), and it
// answers the application's launch and quit, files opened from outside, the alerts about a lost
// log file and unreadable presets, and keeps the previewed names in step with edits, undo and
// finished rename batches.
#include "app/app_services.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/main_menu.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <vector>

class QMainWindow;
class WindowLayout;

class AppDelegate : public QObject, public NotifierAndListener, public MainMenu {
    Q_OBJECT
public:
    inline static const QString& JSONToVantlerletConversionFailed =
        notification_names::JSONToVantlerletConversionFailed;
    inline static const QString& PresetToVantlerletConversionFailed =
        notification_names::PresetToVantlerletConversionFailed;
    inline static const QString& VTLoggerURLDidFailNotification =
        notification_names::VTLoggerURLDidFailNotification;
    inline static const QString& ChainDidUpdateNotification =
        notification_names::ChainDidUpdateNotification;
    inline static const QString& FilesDoneRenamingNotification =
        notification_names::FilesDoneRenamingNotification;

    // Performs the whole start-up with `services` (kept, not owned); the main window is shown
    // at its end unless `show_window` is false (then show_main_window_once_files_are_listed()).
    explicit AppDelegate(AppServices& services, QObject* parent = nullptr, bool show_window = true);
    ~AppDelegate() override;

    // The ten registered defaults, in the order of registration.
    static QVariantMap default_settings();

    // Announced once the controllers exist, before the event loop runs.
    void application_will_finish_launching();
    // Opens the rename log, looks for crash reports (only in the edition sold directly) and starts
    // the toolkit's helper; the edition is the one this build records unless `build_env` is given.
    void application_did_finish_launching();
    void application_did_finish_launching(const QVariantMap& build_env);
    void application_will_terminate();
    static bool application_should_terminate_after_last_window_closed() { return true; }

    // Files and folders opened from outside (with the alias notice), and one file alone. Each URL
    // holds the bytes of its path; whatever cannot be added (gone, a name that is not UTF-8, on a
    // file system that does not answer) is handed on all the same, for the add to tell of.
    void application_open_files(const QList<QUrl>& urls);
    bool application_open_file(const QString& path);

    // Started with files: the window is shown once the file table lists the first of them, so
    // its first frame holds the table's first rows instead of a pane left unpainted while they
    // are read; when they take longer than `bound_ms`, it is shown then.
    void show_main_window_once_files_are_listed(int bound_ms);
    void show_main_window();
    // Runs `then` once the main window is shown (at once when it is).
    void when_main_window_shown(std::function<void()> then);

    WindowLayout& main_layout();
    QMainWindow* main_window();

    // Notification handlers. A new chain has made the shown names stale already (the list
    // hears its preview's change): only the status is drawn again.
    void chain_did_update(const Notification& notification);
    void clear_new_names(const Notification& notification);
    void files_done_renaming(const Notification& notification);
    void undo_manager_did_change(const Notification& notification);
    void logger_url_did_fail(const Notification& notification);
    void vantlerlet_data_read_failed(const Notification& notification);

    void close_window() override;

    // The notice of what the start found of stopped batches: its message and its informative
    // text (rich text, where no path is broken across lines).
    static std::pair<QString, QString>
    interrupted_batch_text(const VTRenameJournal::Recovery& recovery);
    bool validate_menu_item(QAction* item) override;

protected:
    AppServices& services() override { return services_; }

private:
    void initialize_prefs();
    void build_ui();
    void build_controllers();
    void observe_notifications();
    void warn_about_aliases_being_resolved_when_dragging_onto_dock();
    // Tells of items opened from outside that were left out because a file system on their way
    // does not answer.
    void items_not_answering(const QStringList& paths);
    void choose_new_log_file();
    void log_file_not_created(const QUrl& url);
    // Tells once, in one window-modal notice, of the batches that were stopped (or left items
    // under temporary names) and what the start did about them.
    void interrupted_batch_restored(const VTRenameJournal::Recovery& recovery);
    void disable_logging_and_revert_to_default_log_file();

    AppServices& services_;
    // What waits for the main window to be shown.
    std::vector<std::function<void()>> when_shown_;
};

#pragma once
// The shell's collaborators in the running program: the real controllers, the rename log, the
// toolkit's helper and the central queue.
#include "app/app_services.h"

#include <memory>

class Document;
class FilesPaneLayouts;
class ToolbarController;

class ProgramServices : public AppServices {
public:
    ProgramServices();
    ~ProgramServices() override;

    // Gives the controllers what they need of each other: the preview the file list names
    // from, and who hears the list's adds (the file table, progress, the status display) and
    // trims (the selection). So no controller looks up one that calls it back. Once per
    // process; the program does it before any controller starts, and the tests of the
    // interface do it too, so they run the graph the program runs.
    static void hand_in_collaborators();

    ToolbarController* toolbar_controller() const { return toolbar_controller_.get(); }

    void create_application_helper() override;
    void create_menu_targets() override;
    QString show_statistics_title() override;
    void create_document() override;
    void create_toolbar(QMainWindow* window) override;
    void startup_status_bar() override;
    void startup_vantlerlets() override;
    void startup_rename() override;
    void startup_progress() override;
    void startup_files() override;
    void import_previous_version() override;
    void startup_logger() override;
    VTRenameJournal::Recovery recover_interrupted_batches() override;
    void check_for_crash_reports() override;
    void startup_toolkit_helper() override;
    void shutdown_queue() override;
    void save_pending_presets() override;

    void add_files(const QList<QUrl>& urls) override;
    void clear_new_names() override;
    void clear_new_names_after_batch(const QVariant& preview) override;
    void update_status() override;

    QString logger_basename() override;
    bool logger_set_url(const QUrl& url) override;
    void logger_revert_to_default_url() override;
    void logger_set_enabled(bool enabled) override;
    void update_log_path() override;

    void perform(Target target, const QString& action, QAction* sender) override;
    bool validate(Target target, QAction* item) override;
    bool is_renaming() override;

    // How long quitting waits for a running batch to reach a file boundary.
    static constexpr int kQuitWaitMs = 5000;

    Document* document() const { return document_.get(); }

private:
    std::unique_ptr<Document> document_;
    std::unique_ptr<FilesPaneLayouts> files_pane_;
    std::unique_ptr<ToolbarController> toolbar_controller_;
};

#include "app/program_services.h"

#include "app/controllers/preferences_window_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/lib/constants.h"
#include "app/models/central_operation_queue.h"
#include "platform/crash_reporter.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

void ProgramServices::create_application_helper() {}

void ProgramServices::create_menu_targets() {
    PreferencesWindowController::sharedPrefsWindowController();
    VantlerletController::instance();
    StatusBarController::instance();
}

QString ProgramServices::show_statistics_title() {
    return StatusBarController::instance().show_statistics_title();
}

void ProgramServices::create_document() {}

void ProgramServices::create_toolbar(QMainWindow* window) {
    toolbar_controller_ = std::make_unique<ToolbarController>(window);
}

void ProgramServices::startup_status_bar() {
    StatusBarController::instance().startup(*toolbar_controller_);
}

void ProgramServices::startup_vantlerlets() { VantlerletController::instance().startup(); }
void ProgramServices::startup_rename() {}
void ProgramServices::startup_progress() {}
void ProgramServices::startup_files() {}
void ProgramServices::import_previous_version() {}
void ProgramServices::startup_logger() {}

void ProgramServices::check_for_crash_reports() {
    platform::CrashReporter::shared().check_for_new_crash_reports();
}

void ProgramServices::startup_toolkit_helper() {}

void ProgramServices::shutdown_queue() {
    CentralOperationQueue& queue = CentralOperationQueue::instance();
    queue.shutdown();
    // A running batch sees the quit at its next file and ends; wait for that, within bounds, so
    // the process does not end under it.
    QDeadlineTimer deadline(kQuitWaitMs);
    while (queue.busy() && !deadline.hasExpired())
        QThread::msleep(10);
    if (queue.busy())
        qWarning("Quitting while a background operation is still running");
}

void ProgramServices::add_files(const QList<QUrl>&) {}
void ProgramServices::clear_new_names() {}
void ProgramServices::update_status() { StatusBarController::instance().update(); }

QString ProgramServices::logger_basename() { return QStringLiteral("Vantler.log"); }
void ProgramServices::logger_set_url(const QUrl&) {}
void ProgramServices::logger_revert_to_default_url() {}
void ProgramServices::logger_set_enabled(bool) {}
void ProgramServices::update_log_path() {
    PreferencesWindowController::sharedPrefsWindowController().update_log_path();
}

void ProgramServices::perform(Target target, const QString& action, QAction* sender) {
    switch (target) {
    case Target::Preferences:
        PreferencesWindowController::sharedPrefsWindowController().showWindow(sender);
        break;
    case Target::StatusBar:
        StatusBarController::instance().toggle_hours_saved(sender);
        break;
    case Target::Vantlerlets: {
        VantlerletController& c = VantlerletController::instance();
        if (action == QLatin1String("add_vantlerlet"))
            c.add_vantlerlet();
        else if (action == QLatin1String("add_vantlerlet_group"))
            c.add_vantlerlet_group();
        else if (action == QLatin1String("edit_single:"))
            c.edit_single(sender);
        else if (action == QLatin1String("duplicate_vantlerlet:"))
            c.duplicate_vantlerlet(sender);
        else if (action == QLatin1String("export_all:"))
            c.export_all(sender);
        else if (action == QLatin1String("export_single:"))
            c.export_single(sender);
        else if (action == QLatin1String("import:"))
            c.import(sender);
        break;
    }
    case Target::Files:
    case Target::Rename:
        break;
    }
}

bool ProgramServices::validate(Target target, QAction* item) {
    switch (target) {
    case Target::Preferences:
        return true;
    case Target::StatusBar:
        return StatusBarController::instance().validateMenuItem(item);
    case Target::Vantlerlets:
        return VantlerletController::instance().validateMenuItem(item);
    case Target::Files:
        return true;
    case Target::Rename:
        return false;
    }
    return false;
}

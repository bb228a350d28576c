/*
 * Writes each presets message to the log as a warning and picks the object that receives such
 * messages. Callers go through presenter(), which returns the installed object or, without one, a
 * shared instance of this base class whose virtual methods do the logging. An override therefore
 * replaces the log line unless it calls the base method.
 */
#include "app/models/presets_alerts.h"

#include "app/lib/logging.h"

#include <QDebug>

#include <atomic>

namespace {

PresetsAlerts& logging_presenter() {
    static PresetsAlerts alerts;
    return alerts;
}

// Atomic, so the pointer can be exchanged while another thread reads it. That does not extend the
// presenter's life: it must be uninstalled before it is destroyed.
std::atomic<PresetsAlerts*>& installed() {
    static std::atomic<PresetsAlerts*> p{nullptr};
    return p;
}

} // namespace

void PresetsAlerts::presets_file_set_aside(const QString& file_path, const QString& copy_path) {
    qCWarning(lcPresets).noquote() << "The presets file" << file_path
                                   << "could not be read completely; it was copied to" << copy_path;
}

void PresetsAlerts::presets_file_kept_unchanged(const QString& file_path, const QString& reason) {
    qCWarning(lcPresets).noquote() << "The presets file" << file_path
                                   << "could not be read and could not be copied aside (" + reason +
                                          "); changes to presets will not be saved";
}

void PresetsAlerts::export_failed(const QString& path, const QString& reason) {
    qCWarning(lcPresets).noquote() << "Could not export presets to" << path + ":" << reason;
}

void PresetsAlerts::import_refused(const QString& path, const QString& reason) {
    qCWarning(lcPresets).noquote() << "Did not import" << path + ":" << reason;
}

void PresetsAlerts::import_incomplete(const QString& path, int failed, int total) {
    qCWarning(lcPresets).noquote()
        << "Imported" << path + ":" << failed << "of" << total << "entries could not be read";
}

PresetsAlerts& PresetsAlerts::presenter() {
    // Loaded once, so the null test and the dereference see the same pointer even if
    // set_presenter() runs in between.
    PresetsAlerts* p = installed().load();
    return p ? *p : logging_presenter();
}

void PresetsAlerts::set_presenter(PresetsAlerts* presenter) {
    installed().store(presenter);
}

#pragma once
// What the presets store has to tell the user. The application shell installs a presenter that
// shows alerts on the main window; until then (and in tests) each message is logged.
#include <QString>

class PresetsAlerts {
public:
    virtual ~PresetsAlerts() = default;

    // The presets file could not be read (wholly or in part); it was copied to `copy_path`
    // before anything was written over it.
    virtual void presets_file_set_aside(const QString& file_path, const QString& copy_path);
    // The unreadable presets file could not be copied aside, so it is left untouched and
    // changes are not saved for the rest of the session.
    virtual void presets_file_kept_unchanged(const QString& file_path, const QString& reason);
    // Writing an exported presets file failed.
    virtual void export_failed(const QString& path, const QString& reason);
    // A file chosen for import was not read at all (not a regular file, too large, unreadable).
    virtual void import_refused(const QString& path, const QString& reason);
    // A file chosen for import was read, but `failed` of its `total` Vantlerlets could not be
    // (the others were imported).
    virtual void import_incomplete(const QString& path, int failed, int total);

    // The installed presenter (a logging one when none is installed).
    static PresetsAlerts& presenter();
    // Installs `presenter` (not owned); nullptr restores the logging one.
    static void set_presenter(PresetsAlerts* presenter);
};

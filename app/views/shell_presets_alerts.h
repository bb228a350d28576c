/*
 * Extends the base alerts with a visible warning: each override passes its texts to one static
 * helper that puts up the sheet.
 */
#pragma once
// What the presets store tells the user, as sheets on the main window.
#include "app/lib/singleton.h"
#include "app/models/presets_alerts.h"

class ShellPresetsAlerts : public PresetsAlerts, public Singleton<ShellPresetsAlerts> {
public:
    void presets_file_set_aside(const QString& file_path, const QString& copy_path) override;
    void presets_file_kept_unchanged(const QString& file_path, const QString& reason) override;
    void export_failed(const QString& path, const QString& reason) override;
    void import_refused(const QString& path, const QString& reason) override;
    void import_incomplete(const QString& path, int failed, int total) override;

private:
    // The private constructor leaves creation to the Singleton base, which needs this friendship
    // to reach it.
    friend class Singleton<ShellPresetsAlerts>;
    ShellPresetsAlerts() = default;
    static void show(const QString& message, const QString& informative);
};

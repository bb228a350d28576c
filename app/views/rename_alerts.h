#pragma once
// The rename batch's questions and its error sheet on the main window: the overwrite and merge
// prompts, and the sheet that reports failed operations.
#include "app/controllers/rename_controller.h"
#include "app/lib/singleton.h"

class RenameAlerts : public RenamePrompts, public Singleton<RenameAlerts> {
public:
    Answer prompt_for_overwrite(QWidget* window, qint64 count, const QString& path) override;
    Answer prompt_for_merge(QWidget* window, qint64 count, const QString& path) override;
    // A window-modal sheet (application-modal without a window) that deletes itself on close.
    void show_rename_errors(QWidget* window, quint64 count) override;

private:
    friend class Singleton<RenameAlerts>;
    RenameAlerts() = default;
};

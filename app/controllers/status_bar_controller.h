#pragma once
// The status display in the toolbar: the file count, or the hours saved.
// (First form: the view mode, its menu item and redrawing on request.)
#include "app/lib/singleton.h"
#include "platform/menu_validation.h"

#include <QString>

class ToolbarController;

class StatusBarController : public Singleton<StatusBarController>,
                            public platform::MenuItemValidator {
public:
    void startup(ToolbarController& toolbar_controller);
    // Redraws the status text; from any thread (the drawing happens on the main thread).
    void update();
    QString show_statistics_title() const;
    void toggle_hours_saved(QAction* sender = nullptr);
    bool validateMenuItem(QAction* item) override;
    int view_mode() const;

private:
    friend class Singleton<StatusBarController>;
    StatusBarController() = default;
    ToolbarController* toolbar_controller_ = nullptr;
};

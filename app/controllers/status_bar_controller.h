#pragma once
// The status display in the toolbar: the file count, progress texts, or the hours saved.
// (First form: the view mode, its menu item, redrawing on request, and the texts that adding
// files and rename batches show; the toolbar side grows it into the real status display.)
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "platform/menu_validation.h"

#include <QString>

class ToolbarController;

class StatusBarController : public Singleton<StatusBarController>,
                            public NotifierAndListener,
                            public platform::MenuItemValidator {
public:
    // How long "Files successfully renamed!" shows before the text before it comes back.
    static constexpr int kSuccessShownMs = 3000;

    void startup(ToolbarController& toolbar_controller);
    // Redraws the status text; from any thread (the drawing happens on the main thread).
    void update();
    QString show_statistics_title() const;
    void toggle_hours_saved(QAction* sender = nullptr);
    bool validateMenuItem(QAction* item) override;
    int view_mode() const;

    // On the main thread, waiting: shows "Adding files…".
    void adding_files_update();
    // On the main thread, waiting: while `count` is below `total`, shows "%1 out of %2 files
    // renamed" ("file" when the total is 1); at the total it shows nothing new.
    void rename_update(qint64 count, qint64 total);
    // The last progress text shown (main thread).
    QString status_text() const { return status_text_; }

    // The end of a batch: behind it on the serial queue, "Files successfully renamed!" for a
    // few seconds, but only when every file was renamed and nothing was cancelled; otherwise
    // the file count the shell draws at the end of every batch stays.
    void files_renamed(const Notification& notification);

private:
    friend class Singleton<StatusBarController>;
    StatusBarController() = default;
    void did_become_instance();
    void show_status_text(const QString& text);

    ToolbarController* toolbar_controller_ = nullptr;
    QString status_text_;
    QString text_before_success_;
    quint64 success_generation_ = 0;
};

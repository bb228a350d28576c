#pragma once
// The preferences window: the General, Statistics and Updates panes on the toolkit's tabbed
// preferences base. (First form: the shared controller, its window and the Updates pane of the
// toolkit; the General and Statistics panes come with the preferences window itself.)
#include "qk_preferences_window_controller.h"

#include <QPointer>
#include <QWidget>

class PreferencesWindowController : public QKPreferencesWindowController {
    Q_OBJECT
public:
    PreferencesWindowController() = default;

    static PreferencesWindowController& sharedPrefsWindowController();
    void showWindow(QObject* sender = nullptr) override;
    void update_log_path();

protected:
    void setupToolbar() override;

private:
    QPointer<QWidget> general_;
    QPointer<QWidget> statistics_;
};

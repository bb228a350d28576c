#pragma once
// The preferences window. (First form: the shared controller and its window; the panes come with
// the preferences window itself.)
#include <QPointer>
#include <QWidget>

class PreferencesWindowController {
public:
    static PreferencesWindowController& sharedPrefsWindowController();
    void showWindow(QObject* sender = nullptr);
    void update_log_path();
    QWidget* window() const { return window_; }

private:
    PreferencesWindowController() = default;
    QPointer<QWidget> window_;
};

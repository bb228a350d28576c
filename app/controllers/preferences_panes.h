#pragma once
// The three panes of the preferences window as their controller sees them: each pane's view and
// the controls the controller fills or wires. The pane layouts implement these roles; the
// program installs their maker at start-up. Each pane binds its own settings.
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

class GeneralPane {
public:
    virtual ~GeneralPane() = default;
    virtual QWidget* view() = 0;
    // "Clear file list before adding new files": the first responder after each showing.
    virtual QWidget* adding_files_checkbox() = 0;
    // The line that tells where the rename log is written.
    virtual QLabel* logging_detail_text() = 0;
    // "Select…" (choose the log file) and the reveal button.
    virtual QAbstractButton* logging_path_button() = 0;
    virtual QAbstractButton* logging_show_in_finder_button() = 0;
};

class StatisticsPane {
public:
    virtual ~StatisticsPane() = default;
    virtual QWidget* view() = 0;
    // The manual rename time, in seconds.
    virtual QLineEdit* time_saved_seconds_field() = 0;
    virtual QLabel* time_saved_value_label() = 0;
    virtual QLabel* files_renamed_value_label() = 0;
    virtual QLabel* renames_value_label() = 0;
    virtual QLabel* average_files_values_label() = 0;
    // "Tweet My Stats!".
    virtual QAbstractButton* tweet_my_stats() = 0;
};

class UpdatesPane {
public:
    virtual ~UpdatesPane() = default;
    virtual QWidget* view() = 0;
    virtual QCheckBox* check_for_updates_checkbox() = 0;
    virtual QCheckBox* send_system_profile_checkbox() = 0;
    virtual QAbstractButton* check_for_updates_button() = 0;
    virtual QLabel* update_label() = 0;
};

class PreferencesPanes {
public:
    virtual ~PreferencesPanes() = default;
    virtual std::unique_ptr<GeneralPane> make_general_pane() = 0;
    virtual std::unique_ptr<StatisticsPane> make_statistics_pane() = 0;
    virtual std::unique_ptr<UpdatesPane> make_updates_pane() = 0;

    // The installed maker; nullptr before the program installs one.
    static PreferencesPanes* current();
    // Installs `panes` (not owned; kept until the process ends or another is installed).
    static void set_current(PreferencesPanes* panes);
};

#pragma once
// The tabbed preferences base with the Updates pane: the subclass hands in the pane's view and
// controls, and this class binds them to the toolkit's updater and keeps the window's frame.
#include "qk_tabbed_preferences.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

class QKTOOLKITWIDGETS_EXPORT QKPreferencesWindowController : public QKTabbedPreferences {
    Q_OBJECT
public:
    inline static const QString FrameAutosaveName = QStringLiteral("PreferencesWindow");

    QKPreferencesWindowController();

    QWidget* updatePrefsView() const { return update_prefs_view_; }
    void setUpdatePrefsView(QWidget* view) { update_prefs_view_ = view; }
    QCheckBox* checkForUpdatesCheckBox() const { return check_for_updates_check_box_; }
    void setCheckForUpdatesCheckBox(QCheckBox* box) { check_for_updates_check_box_ = box; }
    QCheckBox* sendSystemProfileCheckBox() const { return send_system_profile_check_box_; }
    void setSendSystemProfileCheckBox(QCheckBox* box) { send_system_profile_check_box_ = box; }
    QAbstractButton* checkForUpdatesButton() const { return check_for_updates_button_; }
    void setCheckForUpdatesButton(QAbstractButton* button) { check_for_updates_button_ = button; }
    QLabel* updateLabel() const { return update_label_; }
    void setUpdateLabel(QLabel* label) { update_label_ = label; }

    void showWindow(QObject* sender = nullptr) override;
    // The label of the Updates pane.
    static QString updatesLabel();

protected:
    void windowDidLoad() override;
    void setupToolbar() override;
    void setupUpdatePreferencesTab();

private:
    void save_frame();

    QPointer<QWidget> update_prefs_view_;
    QPointer<QCheckBox> check_for_updates_check_box_;
    QPointer<QCheckBox> send_system_profile_check_box_;
    QPointer<QAbstractButton> check_for_updates_button_;
    QPointer<QLabel> update_label_;
    bool autosave_set_ = false;
};

#include "app/controllers/preferences_window_controller.h"

#include "platform/localized_string.h"

PreferencesWindowController& PreferencesWindowController::sharedPrefsWindowController() {
    return QKTabbedPreferences::sharedPrefsWindowController<PreferencesWindowController>();
}

void PreferencesWindowController::setupToolbar() {
    general_ = new QWidget();
    general_->setObjectName(QStringLiteral("general_pane"));
    general_->resize(500, 240);
    statistics_ = new QWidget();
    statistics_->setObjectName(QStringLiteral("statistics_pane"));
    statistics_->resize(500, 240);
    addView(general_, platform::localized("General"));
    addView(statistics_, platform::localized("Statistics"));
    QKPreferencesWindowController::setupToolbar();
}

void PreferencesWindowController::showWindow(QObject* sender) {
    QKPreferencesWindowController::showWindow(sender);
}

void PreferencesWindowController::update_log_path() {}

#include "app/controllers/preferences_window_controller.h"

#include "platform/localized_string.h"

PreferencesWindowController& PreferencesWindowController::sharedPrefsWindowController() {
    static auto* c = new PreferencesWindowController();
    return *c;
}

void PreferencesWindowController::showWindow(QObject*) {
    if (!window_) {
        // A window of its own (no parent), so that it counts when the last window closes.
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setObjectName(QStringLiteral("preferences_window"));
        window_->setWindowTitle(platform::localized("Preferences"));
        window_->resize(520, 360);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PreferencesWindowController::update_log_path() {}

#pragma once
// The Updates pane of the preferences: automatic update checks and the anonymous system profile
// on or off, and a check at once. It binds nothing itself: the window's controller hands its
// controls to the toolkit's preferences base, which binds them to the updater.
#include "app/controllers/preferences_panes.h"
#include "app/kit/bindable.h"
#include "app/layouts/preferences/preferences_helpers.h"
#include "platform/view_layout.h"

namespace Preferences {

class UpdatesLayout : public platform::Layout, public Helpers, public Bindable, public UpdatesPane {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 175;

    using platform::Layout::Layout;

    // UpdatesPane
    QWidget* view() override { return platform::Layout::view(); }
    QCheckBox* check_for_updates_checkbox() override;
    QCheckBox* send_system_profile_checkbox() override;
    QAbstractButton* check_for_updates_button() override;
    QLabel* update_label() override;

protected:
    void layout() override;

private:
    void check_for_updates_checkbox_style();
    void check_for_updates_button_style();
    void update_label_style();
    void send_system_profile_checkbox_style();
    void setup_next_key_views();
};

} // namespace Preferences

#pragma once
// The General pane of the preferences: whether adding files first empties the list, which
// technique renames (not in the store edition) and the rename log, each a right-aligned caption
// with its controls to the right, every control bound straight to its setting.
#include "app/controllers/preferences_panes.h"
#include "app/kit/bindable.h"
#include "app/layouts/preferences/preferences_helpers.h"
#include "platform/view_layout.h"

class QAbstractButton;
class QLabel;

namespace Preferences {

class GeneralLayout : public platform::Layout, public Helpers, public Bindable, public GeneralPane {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 263;
    static constexpr int STORE_HEIGHT = 182;

    // `store_edition` is the build's edition unless a test asks for the other.
    explicit GeneralLayout(bool store_edition);
    GeneralLayout();

    bool store_edition() const { return store_edition_; }

    // GeneralPane
    QWidget* view() override { return platform::Layout::view(); }
    QWidget* adding_files_checkbox() override;
    QLabel* logging_detail_text() override;
    QAbstractButton* logging_path_button() override;
    QAbstractButton* logging_show_in_finder_button() override;
    QWidget* rename_with_radio_buttons();
    QWidget* logging_checkbox();

protected:
    void layout() override;

private:
    double field_x_offset() const { return 5; }
    void adding_files_label_style();
    void adding_files_checkbox_style();
    void adding_files_detail_text_style();
    void rename_with_label_style();
    void rename_with_radio_buttons_style();
    void rename_with_detail_text_style();
    void logging_label_style();
    void logging_checkbox_style();
    void logging_path_button_style();
    void logging_detail_text_style();
    void logging_show_in_finder_button_style();
    void setup_next_key_views();

    bool store_edition_;
};

} // namespace Preferences

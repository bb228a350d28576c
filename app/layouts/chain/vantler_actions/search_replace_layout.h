#pragma once
// The form shared by the find and replace and the regular expression editors: which part of the
// name, the search text (or pattern), the replacement, and two check boxes. The two editors
// differ only in two texts and in the pattern field's formatter.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

class QCheckBox;
class QLineEdit;
namespace platform {
class PopUpButton;
}

class SearchReplaceLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 174; }

    platform::PopUpButton* apply_to_pop_up();
    QLineEdit* find_field();
    QLineEdit* replace_field();
    QCheckBox* case_sensitive_checkbox();
    QCheckBox* first_match_only_checkbox();

protected:
    // The English keys of the second row's label and of the last check box's title.
    SearchReplaceLayout(const char* find_label_text, const char* first_match_only_text);

    void layout() override;
    void setup_next_key_views() override;
    // The step after the build that gives the search field a formatter; none here.
    virtual void set_field_formatter_from_vantler() {}

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void find_label_style();
    void replace_label_style();
    void find_field_style();
    void replace_field_style();
    void case_sensitive_checkbox_style();
    void first_match_only_checkbox_style();

    const char* find_label_text_;
    const char* first_match_only_text_;
};

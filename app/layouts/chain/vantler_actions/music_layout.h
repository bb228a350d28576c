#pragma once
// The editor of the "music" action: a format token field, a palette of the filename and seven
// audio tag tokens to drag into it, and the number of digits track numbers are padded to. An
// action without a format is given Artist, " - ", Title once the editor is shown; an empty
// format is the user's and is kept.
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/layouts/chain/vantler_actions/token_layout.h"

class QLineEdit;
namespace platform {
class Stepper;
} // namespace platform

class MusicLayout : public VantlerActionLayout, public TokenLayout {
    Q_OBJECT
public:
    ~MusicLayout() override;

    int vantler_height() const override { return 348; }

    platform::TokenField* format_field();
    // The palette fields, in the order of all_tokens.
    QList<platform::TokenField*> palette_fields();
    QLineEdit* number_of_digits_field();
    platform::Stepper* digit_number_stepper();
    const TokenList& all_tokens() const { return all_tokens_; }

protected:
    void setup_fields() override;
    void layout() override;
    VantlerAction* token_layout_action() const override { return action().get(); }
    QWidget* token_layout_format_field() override { return format_field(); }

private:
    void setup_tokens();
    void format_label_style();
    void format_field_style();
    void drag_format_label_style();
    void palette_field_style(int index, const QString& anchor, bool beside, double gap);
    void number_of_digits_label_style();
    void number_of_digits_field_style();
    void digit_number_stepper_style();

    TokenList all_tokens_;
};

#pragma once
// The editor of the "random numbers" action: which part of the name is numbered, the fewest
// digits of the numbers, the inserted text and the order of name part, text and number. Its
// refresh button asks for a new random order without changing any setting: it announces
// RandomNumbersLayoutRefreshedNotification, on which the chain is built anew, and every new
// transform of the action draws a new order.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/lib/notification_names.h"

#include <memory>

class NumerizeFormatter;
class QLineEdit;
class QPushButton;
namespace platform {
class PopUpButton;
class Stepper;
} // namespace platform

class RandomNumbersLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    inline static const QString& RandomNumbersLayoutRefreshedNotification =
        notification_names::RandomNumbersLayoutRefreshedNotification;

    int vantler_height() const override { return 148; }

    platform::PopUpButton* apply_to_pop_up();
    QLineEdit* digit_number_field();
    platform::Stepper* digit_number_stepper();
    QPushButton* random_number_refresh_button();
    QLineEdit* attach_text_field();
    platform::PopUpButton* format_pop_up();

    // Gives the digits field its formatter, once, and redraws it.
    void setup_formatter();
    void update_formatter();
    // The refresh button's action.
    void refresh_random_numbers();

protected:
    void layout() override;
    void setup_next_key_views() override;

private:
    void apply_to_label_style();
    void apply_to_pop_up_style();
    void digit_number_label_style();
    void digit_number_field_style();
    void digit_number_stepper_style();
    void random_number_refresh_button_style();
    void attach_text_label_style();
    void attach_text_field_style();
    void format_label_style();
    void format_pop_up_style();

    std::shared_ptr<NumerizeFormatter> digits_formatter_;
};

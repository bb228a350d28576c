/*
 * Builds the numbering form from named elements and binds the inputs to properties of the action,
 * a field and its stepper sharing one property. The start value's formatter takes a separate path:
 * a notification, or the end of layout, calls Refresher::queue, which posts refresh_formatter to
 * the editor's thread, and that replaces the installed formatter only if the new one differs.
 * Editor and listener share the Refresher, so its mutex can outlive the editor. The destructor
 * clears the pointer under that mutex before it stops listening.
 */
#include "app/layouts/chain/vantler_actions/numbers_layout.h"

#include "app/core/numerize_formatter.h"
#include "app/layouts/chain/file_part_menu.h"
#include "app/layouts/chain/vantler_actions/numbers_format_menu.h"
#include "app/layouts/chain/vantler_actions/numbers_numbering_menu.h"
#include "app/models/vantlers/numerize_vantler.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <mutex>

using platform::localized;

namespace {

// Upper limit of both steppers, 64 bits wide because it does not fit in 32.
constexpr qint64 kStepperMaximum = 1000000000000LL;

// Two formatters that print and read alike: installing the second changes nothing, so a field
// being typed into is not written over with its own value.
bool same_formatter(const platform::Formatter* a, const platform::Formatter* b) {
    // Two missing formatters count as alike; one missing and one present do not, so a formatter
    // can be both installed and taken away.
    if (!a || !b)
        return a == b;
    const auto* na = dynamic_cast<const NumerizeFormatter*>(a);
    const auto* nb = dynamic_cast<const NumerizeFormatter*>(b);
    // With another kind of formatter there is nothing to compare by, so only the very same object
    // counts as alike.
    if (!na || !nb)
        return a == b;
    const auto* la = dynamic_cast<const AlphabetNumerizeFormatter*>(a);
    const auto* lb = dynamic_cast<const AlphabetNumerizeFormatter*>(b);
    // A letter style and a digit style differ whatever their format strings say, so this is
    // settled before the strings are looked at.
    if (bool(la) != bool(lb))
        return false;
    // Both are letter styles here, so only the case is left to tell "a, b, c" from "A, B, C".
    if (la)
        return la->isUppercase() == lb->isUppercase();
    return na->formatString() == nb->formatString();
}

} // namespace

// The mutex guards editor, which is set in the constructor and null from the destructor on;
// queue() then does nothing. The listener holds its own reference to this object, so it can still
// lock the mutex after the editor has gone.
struct NumbersLayout::Refresher {
    std::mutex mutex;
    NumbersLayout* editor = nullptr;

    void queue() {
        // Held until the call is posted: the destructor needs the same mutex, so the editor cannot
        // go away between the null check and invokeMethod.
        std::lock_guard lock(mutex);
        if (!editor)
            return;
        // Queued to the editor itself: a call still waiting when it is destroyed is dropped.
        NumbersLayout* target = editor;
        // The queued connection runs the lambda on the editor's own thread, where widgets may be
        // touched. Even when called from that thread it runs later, not inside queue().
        QMetaObject::invokeMethod(
            target, [target] { target->refresh_formatter(); }, Qt::QueuedConnection);
    }
};

NumbersLayout::NumbersLayout() : refresher_(std::make_shared<Refresher>()) {
    refresher_->editor = this;
}

NumbersLayout::~NumbersLayout() {
    {
        // The inner block gives the mutex back before listening stops, so a listener running on
        // another thread is not held up at it. From here on such a listener finds null and posts
        // nothing.
        std::lock_guard lock(refresher_->mutex);
        refresher_->editor = nullptr;
    }
    stop_listening_for_notifications();
}

void NumbersLayout::setup_fields() {
    // Any action's change, from any sender, may change how the start value reads.
    const std::shared_ptr<Refresher> refresher = refresher_;
    // The listener captures the shared Refresher and not this, so a notification under way on
    // another thread while the editor is destroyed does not reach into a dead object.
    listen_for_notification(VantlerAction::VantlerActionDidUpdateNotification,
                            [refresher](const Notification&) { refresher->queue(); });
}

void NumbersLayout::layout() {
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(QStringLiteral("numbering_label"), [this] { numbering_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("numbering_pop_up"),
                               [this] { numbering_pop_up_style(); });
    add<QLabel>(QStringLiteral("start_value_label"), [this] { start_value_label_style(); });
    add<QLineEdit>(QStringLiteral("start_value_field"), [this] { start_value_field_style(); });
    add<platform::Stepper>(QStringLiteral("start_value_stepper"),
                           [this] { start_value_stepper_style(); });
    add<QLabel>(QStringLiteral("step_value_label"), [this] { step_value_label_style(); });
    add<QLineEdit>(QStringLiteral("step_value_field"), [this] { step_value_field_style(); });
    add<platform::Stepper>(QStringLiteral("step_value_stepper"),
                           [this] { step_value_stepper_style(); });
    add<QLabel>(QStringLiteral("attach_text_label"), [this] { attach_text_label_style(); });
    add<QLineEdit>(QStringLiteral("attach_text_field"), [this] { attach_text_field_style(); });
    add<QLabel>(QStringLiteral("format_label"), [this] { format_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("format_pop_up"), [this] { format_pop_up_style(); });
    add<QCheckBox>(QStringLiteral("continue_numbering_checkbox"),
                   [this] { continue_numbering_checkbox_style(); });
    // This only queues the refresh, so the start value gets its formatter when the event loop next
    // runs, after layout has returned.
    set_field_formatter_from_vantler();
    setup_next_key_views();
}

void NumbersLayout::setup_next_key_views() {
    // The list follows the form from top to bottom, each stepper right after its field. The
    // getters look elements up by name, so this has to come after they have been added.
    close_key_view_loop({apply_to_pop_up(), numbering_pop_up(), start_value_field(),
                         start_value_stepper(), step_value_field(), step_value_stepper(),
                         attach_text_field(), format_pop_up(), continue_numbering_checkbox()});
}

void NumbersLayout::set_field_formatter_from_vantler() {
    refresher_->queue();
}

void NumbersLayout::refresh_formatter() {
    // Listening starts in setup_fields, so a refresh can arrive before the form is built. Skipping
    // it loses nothing, as layout queues another at its end.
    if (!is_built() || !action())
        return;
    // Stays null when the action's transform is not a NumerizeVantler; the field's formatter is
    // then replaced by none.
    std::shared_ptr<const platform::Formatter> formatter;
    // The transform is built just to be asked for its formatter and is destroyed on return. The
    // formatter is held by a shared pointer of its own.
    const std::unique_ptr<Vantler> transform = action()->vantler();
    if (const auto* numerize = dynamic_cast<const NumerizeVantler*>(transform.get()))
        formatter = numerize->formatter();
    QLineEdit* field = start_value_field();
    if (!same_formatter(platform::formatter(field).get(), formatter.get()))
        platform::set_formatter(field, formatter);
    // Both fields are repainted even if the formatter was kept.
    step_value_field()->update();
    field->update();
}

void NumbersLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

void NumbersLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
    show_first_item_for_values_outside_menu();
}

void NumbersLayout::numbering_label_style() {
    label(localized("Numbering:"), QStringLiteral("apply_to_label"));
}

void NumbersLayout::numbering_pop_up_style() {
    pop_up_right_of(QStringLiteral("numbering_label"));
    static_cast<platform::PopUpButton*>(current_element())
        ->set_menu((new NumbersNumberingMenu(this))->menu());
    // Bound by position, unlike the other two pop-ups: the index of the chosen item is what
    // numbering_mode holds. Moving an item in NumbersNumberingMenu would therefore change the
    // meaning of stored values.
    bind_index_to_object(bound_action(), QStringLiteral("numbering_mode"));
    show_first_item_for_values_outside_menu();
}

void NumbersLayout::start_value_label_style() {
    label(localized("Start value:"), QStringLiteral("numbering_label"));
}

void NumbersLayout::start_value_field_style() {
    stepper_text_field_right_of(QStringLiteral("start_value_label"));
    // No formatter is set here, as it depends on the numbering style; refresh_formatter installs
    // it.
    bind_text_field_to_object(bound_action(), QStringLiteral("offset"));
}

void NumbersLayout::start_value_stepper_style() {
    stepper_right_of(QStringLiteral("start_value_field"));
    auto* stepper = static_cast<platform::Stepper*>(current_element());
    stepper->set_max_value(kStepperMaximum);
    // Numbering may start at 0, whereas the step's stepper goes down to 1 only.
    stepper->set_min_value(0);
    stepper->set_value_wraps(false);
    bind_to_object(bound_action(), QStringLiteral("offset"));
}

void NumbersLayout::step_value_label_style() {
    label(localized("Step value:"), QStringLiteral("start_value_label"));
}

void NumbersLayout::step_value_field_style() {
    // The step is a plain number in every numbering style, so its formatter is set once here and
    // refresh_formatter does not replace it.
    platform::set_formatter(static_cast<QLineEdit*>(current_element()),
                            std::make_shared<NumerizeFormatter>());
    stepper_text_field_right_of(QStringLiteral("step_value_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("step"));
}

void NumbersLayout::step_value_stepper_style() {
    stepper_right_of(QStringLiteral("step_value_field"));
    auto* stepper = static_cast<platform::Stepper*>(current_element());
    stepper->set_max_value(kStepperMaximum);
    // With a step of 0 the number would not advance from one file to the next.
    stepper->set_min_value(1);
    stepper->set_value_wraps(false);
    bind_to_object(bound_action(), QStringLiteral("step"));
}

void NumbersLayout::attach_text_label_style() {
    label(localized("Insert text:"), QStringLiteral("step_value_label"));
}

void NumbersLayout::attach_text_field_style() {
    text_field_right_of(QStringLiteral("attach_text_label"));
    bind_text_field_to_object(bound_action(), QStringLiteral("prefix_suffix_text"));
}

void NumbersLayout::format_label_style() {
    label(localized("Format:"), QStringLiteral("attach_text_label"));
}

void NumbersLayout::format_pop_up_style() {
    pop_up_right_of(QStringLiteral("format_label"));
    static_cast<platform::PopUpButton*>(current_element())
        ->set_menu((new NumbersFormatMenu(this))->menu());
    // Bound by tag, so the value comes from the item and not from its place in the menu.
    bind_tag_to_object(bound_action(), QStringLiteral("string_format"));
    show_first_item_for_values_outside_menu();
}

void NumbersLayout::continue_numbering_checkbox_style() {
    checkbox(localized("Continue numbering"), QStringLiteral("format_pop_up"));
    current_element()->setToolTip(
        localized("Keep start value or increase it after renaming files"));
    bind_to_object(bound_action(), QStringLiteral("continue_numbering"));
}

// This and the getters below look the element up on each call. Identifier and type have to match
// those given to add in layout.
platform::PopUpButton* NumbersLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}
platform::PopUpButton* NumbersLayout::numbering_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("numbering_pop_up"));
}
QLineEdit* NumbersLayout::start_value_field() {
    return element<QLineEdit>(QStringLiteral("start_value_field"));
}
platform::Stepper* NumbersLayout::start_value_stepper() {
    return element<platform::Stepper>(QStringLiteral("start_value_stepper"));
}
QLineEdit* NumbersLayout::step_value_field() {
    return element<QLineEdit>(QStringLiteral("step_value_field"));
}
platform::Stepper* NumbersLayout::step_value_stepper() {
    return element<platform::Stepper>(QStringLiteral("step_value_stepper"));
}
QLineEdit* NumbersLayout::attach_text_field() {
    return element<QLineEdit>(QStringLiteral("attach_text_field"));
}
platform::PopUpButton* NumbersLayout::format_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("format_pop_up"));
}
QCheckBox* NumbersLayout::continue_numbering_checkbox() {
    return element<QCheckBox>(QStringLiteral("continue_numbering_checkbox"));
}

/*
 * Builds a form of two rows, each a label and a control bound to one setting of the action: the
 * pop-up to file_part, the segmented control to direction. layout() adds the elements from top to
 * bottom because the style callbacks place an element against an earlier one by its name. Both
 * controls are bound by tag, so menu items and segments have to carry the values the settings use.
 */
#include "app/layouts/chain/vantler_actions/convert_case_layout.h"

#include "app/core_ext/segmented_control_ext.h"
#include "app/layouts/chain/file_part_menu.h"
#include "app/models/vantlers/convert_case_vantler.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"

#include <QLabel>

#include <cmath>

using platform::localized;

void ConvertCaseLayout::layout() {
    add<QLabel>(QStringLiteral("apply_to_label"), [this] { apply_to_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"),
                               [this] { apply_to_pop_up_style(); });
    add<QLabel>(QStringLiteral("convert_case_label"), [this] { convert_case_label_style(); });
    add<platform::SegmentedControl>(QStringLiteral("convert_case_segmented_control"),
                                    [this] { convert_case_segmented_control_style(); });
    // Comes after the adds because the key loop is built from both controls, which the accessors
    // look up by name.
    setup_next_key_views();
}

void ConvertCaseLayout::setup_next_key_views() {
    close_key_view_loop({apply_to_pop_up(), convert_case_segmented_control()});
}

void ConvertCaseLayout::apply_to_label_style() {
    label_at_top(localized("Apply to:"));
}

void ConvertCaseLayout::apply_to_pop_up_style() {
    pop_up_right_of(QStringLiteral("apply_to_label"));
    // The cast is unchecked and relies on layout() adding this element as a PopUpButton, so the
    // two types must change together.
    static_cast<platform::PopUpButton*>(current_element())->set_menu(FilePartMenu::new_menu(this));
    bind_tag_to_object(bound_action(), QStringLiteral("file_part"));
}

void ConvertCaseLayout::convert_case_label_style() {
    label(localized("Case:"), QStringLiteral("apply_to_label"));
}

void ConvertCaseLayout::convert_case_segmented_control_style() {
    segmented_control_right_of(QStringLiteral("convert_case_label"));
    auto* control = static_cast<platform::SegmentedControl*>(current_element());
    platform::set_autoresizing_mask(control, platform::ViewMaxXMargin | platform::ViewMinYMargin);
    // Sample letters, not words: shown as they are in every language.
    // Assistive technology reads what each sample stands for, in the user's language.
    const struct {
        const char* label;
        qint64 tag;
        // An English key, translated only when the accessible label is set.
        const char* name;
    } segments[] = {
        {"ab", ConvertCaseVantler::VTLowerCase, "lower case"},
        {"AB", ConvertCaseVantler::VTUpperCase, "UPPER CASE"},
        {"Ab", ConvertCaseVantler::VTMixedCase, "Capitalize Every Word"},
        {"Ab cd", ConvertCaseVantler::VTSentenceCase, "Sentence case"},
    };
    for (const auto& s : segments) {
        add_segment(*control, QString::fromLatin1(s.label), int(s.tag));
        // The segment just added is the last, so its index is the count less one; this line has to
        // follow add_segment.
        control->set_accessible_label(localized(s.name), control->segment_count() - 1);
    }
    // Sized to its segments, then centred on its label again at its new height.
    const QRectF before = platform::frame(control);
    // Half the height difference shifts y: going from 25 high to 22 adds floor(1.5) = 1, while a
    // taller hint, 20 to 25, gives floor(-2.5) = -3. The x position is kept.
    const QSize hint = control->sizeHint();
    platform::set_frame(
        control, QRectF(before.x(), before.y() + std::floor((before.height() - hint.height()) / 2),
                        hint.width(), hint.height()));
    // Bound once the four segments exist, so there are tags for the bound value to match.
    bind_tag_to_object(bound_action(), QStringLiteral("direction"));
}

platform::PopUpButton* ConvertCaseLayout::apply_to_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("apply_to_pop_up"));
}

platform::SegmentedControl* ConvertCaseLayout::convert_case_segmented_control() {
    return element<platform::SegmentedControl>(QStringLiteral("convert_case_segmented_control"));
}

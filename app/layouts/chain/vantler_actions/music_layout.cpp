/*
 * Builds the music form out of named elements, each added with a style callback that places it by
 * the name of another element and, for the inputs, binds it to a property of the action.
 * setup_fields fills the token list that the palette styles and setup_tokens index into, so it has
 * to run before layout. setup_tokens ends layout because it looks the palette fields up by
 * identifier. The format and the digit count are held by the action, in tag_fields and
 * number_of_digits; the editor keeps just the token list.
 */
#include "app/layouts/chain/vantler_actions/music_layout.h"

#include "app/core/numerize_formatter.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/token_action.h"
#include "platform/localized_string.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"

#include <QLabel>
#include <QLineEdit>

using platform::localized;
namespace answers = token_field_answers;

namespace {

// The palette fields in the order they are added: the token each shows (its index in
// all_tokens) and where it stands.
struct PaletteEntry {
    const char* identifier;
    // An index into all_tokens_, not a place in this table: the track field comes second here but
    // shows token 5.
    int token;
    const char* anchor;
    // True puts the field right of the anchor by gap; false puts it under the anchor by
    // row_spacing(), and gap is not used.
    bool beside;
    double gap;
};
// The rows come out as filename; track and track total; title and artist; album and year;
// composer. Each anchor is the drag label or an entry further up, so keep to that when adding or
// moving one.
const PaletteEntry kPalette[] = {
    {"filename_token_field", 0, "drag_format_label", false, 0},
    {"track_token_field", 5, "filename_token_field", false, 0},
    {"track_total_token_field", 6, "track_token_field", true, 32},
    {"title_token_field", 1, "track_token_field", false, 0},
    {"artist_token_field", 2, "title_token_field", true, 0},
    {"album_token_field", 3, "title_token_field", false, 0},
    {"year_token_field", 4, "album_token_field", true, 0},
    {"composer_token_field", 7, "album_token_field", false, 0},
};
// The fields in the order of all_tokens.
const char* const kFieldsByToken[] = {
    "filename_token_field", "title_token_field", "artist_token_field",      "album_token_field",
    "year_token_field",     "track_token_field", "track_total_token_field", "composer_token_field",
};

} // namespace

MusicLayout::~MusicLayout() {
    // A form that was not built has no view to give, so null is passed in its place.
    answers::release_fields(is_built() ? view() : nullptr, this);
}

void MusicLayout::setup_fields() {
    // The order is fixed by its users: the token numbers in kPalette, the names in kFieldsByToken
    // and the indices 1 and 2 of the default format all count on it.
    all_tokens_ = {MusicToken::filename(),    MusicToken::title(),   MusicToken::artist(),
                   MusicToken::album(),       MusicToken::year(),    MusicToken::track(),
                   MusicToken::track_total(), MusicToken::composer()};
}

void MusicLayout::layout() {
    add<QLabel>(QStringLiteral("format_label"), [this] { format_label_style(); });
    add<platform::TokenField>(QStringLiteral("format_field"), [this] { format_field_style(); });
    add<QLabel>(QStringLiteral("drag_format_label"), [this] { drag_format_label_style(); });
    for (const PaletteEntry& entry : kPalette)
        add<platform::TokenField>(QLatin1String(entry.identifier), [this, entry] {
            palette_field_style(entry.token, QLatin1String(entry.anchor), entry.beside, entry.gap);
        });
    add<QLabel>(QStringLiteral("number_of_digits_label"),
                [this] { number_of_digits_label_style(); });
    add<QLineEdit>(QStringLiteral("number_of_digits_field"),
                   [this] { number_of_digits_field_style(); });
    add<platform::Stepper>(QStringLiteral("digit_number_stepper"),
                           [this] { digit_number_stepper_style(); });
    setup_tokens();
}

void MusicLayout::setup_tokens() {
    const QList<platform::TokenField*> fields = palette_fields();
    // Field i takes token i because palette_fields() follows the token order, so
    // title_token_field, at 1, gets the title. Checking both sizes keeps the index valid if one
    // list is shorter.
    for (int i = 0; i < fields.size() && i < all_tokens_.size(); ++i)
        fields[i]->set_object_value(QVariantList{answers::object_of(all_tokens_[i])});
    // Any list is the user's format, the empty one too; only a missing one gets the default.
    if (TokenAction::token_list(action()->property("tag_fields")))
        return;
    // Index 2 is the artist and 1 the title. The separator is a literal made here and has no
    // palette field.
    const TokenList format{all_tokens_[2], MusicToken::literal(QStringLiteral(" - ")),
                           all_tokens_[1]};
    // The default goes to the action and not to the field; format_field is bound to this same
    // property.
    action()->setProperty("tag_fields", TokenAction::tag_fields_value(format));
}

void MusicLayout::format_label_style() {
    label_at_top(localized("Format:"));
}

void MusicLayout::format_field_style() {
    token_text_field_below(QStringLiteral("format_label"));
    static_cast<platform::TokenField*>(current_element())->set_delegate(this);
    bind_text_field_to_object(bound_action(), QStringLiteral("tag_fields"));
}

void MusicLayout::drag_format_label_style() {
    token_list_label_below(QStringLiteral("format_field"));
}

void MusicLayout::palette_field_style(int index, const QString& anchor, bool beside, double gap) {
    token_field_style(answers::display_string(answers::object_of(all_tokens_.value(index))));
    // The track total stands 32 right of the track field, while composer goes under the album
    // field and its gap of 0 plays no part.
    if (beside)
        place_beside(anchor, gap);
    else
        place_under(anchor, row_spacing());
}

void MusicLayout::number_of_digits_label_style() {
    // The composer field is the last palette row, so a row added below it has to be named here
    // instead.
    label(localized("Track no. digits:"), QStringLiteral("composer_token_field"));
}

void MusicLayout::number_of_digits_field_style() {
    platform::set_formatter(static_cast<QLineEdit*>(current_element()),
                            std::make_shared<NumerizeFormatter>());
    stepper_text_field_right_of(QStringLiteral("number_of_digits_label"));
    // The stepper binds to the same property, so field and stepper work on one number.
    bind_to_object(bound_action(), QStringLiteral("number_of_digits"));
}

void MusicLayout::digit_number_stepper_style() {
    stepper_right_of(QStringLiteral("number_of_digits_field"));
    auto* stepper = static_cast<platform::Stepper*>(current_element());
    // The LL suffix matters: the limit is beyond the range of a 32-bit integer.
    stepper->set_max_value(1000000000000LL);
    stepper->set_min_value(1);
    stepper->set_value_wraps(false);
    bind_to_object(bound_action(), QStringLiteral("number_of_digits"));
}

platform::TokenField* MusicLayout::format_field() {
    return element<platform::TokenField>(QStringLiteral("format_field"));
}

QList<platform::TokenField*> MusicLayout::palette_fields() {
    QList<platform::TokenField*> fields;
    // Goes through kFieldsByToken because kPalette is in placing order: its second entry is the
    // track, while token 1 is the title.
    for (const char* identifier : kFieldsByToken)
        fields.append(element<platform::TokenField>(QLatin1String(identifier)));
    return fields;
}

QLineEdit* MusicLayout::number_of_digits_field() {
    return element<QLineEdit>(QStringLiteral("number_of_digits_field"));
}

platform::Stepper* MusicLayout::digit_number_stepper() {
    return element<platform::Stepper>(QStringLiteral("digit_number_stepper"));
}

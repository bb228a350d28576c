/*
 * Offers twelve image and file tokens in a palette under a format field bound to the action's
 * tag_fields. One table, kPalette, drives the creation, placing and filling of the palette, and
 * its entries are paired by index with all_tokens_, so the two lists must be changed together.
 * setup_fields() has to run before layout(), whose styles and setup_tokens() read the tokens. An
 * action that has no format yet is given a default one.
 */
#include "app/layouts/chain/vantler_actions/image_layout.h"

#include "app/models/tokens/image_token.h"
#include "app/models/vantler_actions/token_action.h"
#include "platform/localized_string.h"

#include <QLabel>

using platform::localized;
namespace answers = token_field_answers;

namespace {

// The palette in the order of all_tokens: each field's identifier, and where it stands: under
// the left-hand field of the line above, or beside the field before it.
struct PaletteEntry {
    // Serves both as the element's name in add() and as the key by which palette_fields() finds it
    // again.
    const char* identifier;
    const char* anchor;
    bool beside;
};
// An anchor must appear earlier in the table or be added before the loop in layout(). The altitude
// is anchored to the longitude, not to the latitude beside it, so its line starts at the left.
const PaletteEntry kPalette[] = {
    {"filename_token_field", "drag_format_label", false},
    {"width_token_field", "filename_token_field", false},
    {"height_token_field", "width_token_field", true},
    {"dpi_width_token_field", "width_token_field", false},
    {"dpi_height_token_field", "dpi_width_token_field", false},
    {"longitude_token_field", "dpi_height_token_field", false},
    {"latitude_token_field", "longitude_token_field", true},
    {"altitude_token_field", "longitude_token_field", false},
    {"make_token_field", "altitude_token_field", false},
    {"model_token_field", "make_token_field", false},
    {"subsec_original_token_field", "model_token_field", false},
    {"subsec_digitized_token_field", "subsec_original_token_field", false},
};

} // namespace

ImageLayout::~ImageLayout() {
    answers::release_fields(is_built() ? view() : nullptr, this);
}

void ImageLayout::setup_fields() {
    // Besides matching kPalette, positions 0, 1 and 2 are used directly by the default format in
    // setup_tokens().
    all_tokens_ = {
        ImageToken::filename(),  ImageToken::width(),           ImageToken::height(),
        ImageToken::dpi_width(), ImageToken::dpi_height(),      ImageToken::longitude(),
        ImageToken::latitude(),  ImageToken::altitude(),        ImageToken::make(),
        ImageToken::model(),     ImageToken::subsec_original(), ImageToken::subsec_digitized()};
}

void ImageLayout::layout() {
    add<QLabel>(QStringLiteral("format_label"), [this] { format_label_style(); });
    add<platform::TokenField>(QStringLiteral("format_field"), [this] { format_field_style(); });
    add<QLabel>(QStringLiteral("drag_format_label"), [this] { drag_format_label_style(); });
    for (int i = 0; i < int(std::size(kPalette)); ++i) {
        const PaletteEntry& entry = kPalette[i];
        // The index and the entry are captured by value, so the callback does not depend on the
        // loop's variables.
        add<platform::TokenField>(QLatin1String(entry.identifier), [this, i, entry] {
            palette_field_style(i, QLatin1String(entry.anchor), entry.beside);
        });
    }
    setup_tokens();
}

void ImageLayout::setup_tokens() {
    const QList<platform::TokenField*> fields = palette_fields();
    // Bounded by both lists, so a length mismatch leaves fields unfilled instead of reading past
    // the end.
    for (int i = 0; i < fields.size() && i < all_tokens_.size(); ++i)
        fields[i]->set_object_value(QVariantList{answers::object_of(all_tokens_[i])});
    // Any list is the user's format, the empty one too; only a missing one gets the default.
    if (TokenAction::token_list(action()->property("tag_fields")))
        return;
    // Reads as width, " x ", height, " - ", filename: an 800 by 600 picture named beach would give
    // "800 x 600 - beach".
    const TokenList format{all_tokens_[1], ImageToken::literal(QStringLiteral(" x ")),
                           all_tokens_[2], ImageToken::literal(QStringLiteral(" - ")),
                           all_tokens_[0]};
    action()->setProperty("tag_fields", TokenAction::tag_fields_value(format));
}

bool ImageLayout::hasMenuForRepresentedObject(platform::TokenField&, const QVariant&) {
    // Image fields have no alternative forms to choose from, unlike the date fields.
    return false;
}

void ImageLayout::format_label_style() {
    label_at_top(localized("Format:"));
}

void ImageLayout::format_field_style() {
    token_text_field_below(QStringLiteral("format_label"));
    static_cast<platform::TokenField*>(current_element())->set_delegate(this);
    bind_text_field_to_object(bound_action(), QStringLiteral("tag_fields"));
}

void ImageLayout::drag_format_label_style() {
    token_list_label_below(QStringLiteral("format_field"));
}

void ImageLayout::palette_field_style(int index, const QString& anchor, bool beside) {
    // The label of a new token of the field's kind: the text its palette token shows.
    token_field_style(answers::display_string(answers::object_of(all_tokens_.value(index))));
    if (beside)
        place_beside(anchor, token_field_x_offset());
    else
        place_under(anchor, row_spacing());
}

platform::TokenField* ImageLayout::format_field() {
    return element<platform::TokenField>(QStringLiteral("format_field"));
}

// Returns the fields in table order, which setup_tokens() relies on to give each one its own
// token.
QList<platform::TokenField*> ImageLayout::palette_fields() {
    QList<platform::TokenField*> fields;
    for (const PaletteEntry& entry : kPalette)
        fields.append(element<platform::TokenField>(QLatin1String(entry.identifier)));
    return fields;
}

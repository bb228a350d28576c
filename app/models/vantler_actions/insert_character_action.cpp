/*
 * Gives the four settings of a text insertion their starting values and converts them into a
 * transform when vantler() is called.
 */
#include "app/models/vantler_actions/insert_character_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/character_vantler.h"

using namespace setting_values;

InsertCharacterAction::InsertCharacterAction() {
    start_observing();
    set_insert_side(0);
    set_insert_position(0);
    set_file_part(0);
    set_insert_text(QStringLiteral(""));
}

QStringList InsertCharacterAction::key_paths() const {
    return {QStringLiteral("insert_text"), QStringLiteral("insert_position"),
            QStringLiteral("insert_side"), QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> InsertCharacterAction::vantler() {
    // Position and side fall back to 0, the same values the constructor sets, when the setting has
    // no usable number; the text falls back to a null QString.
    auto t = Vantler::vantlerForInsertingText(text(insert_text()).value_or(QString()),
                                              position_or(insert_position(), 0),
                                              static_cast<long>(integer_or(insert_side(), 0)));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

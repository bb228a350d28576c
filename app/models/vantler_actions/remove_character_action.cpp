/*
 * Describes the range to remove by two ends, each a position with a side, and passes both to the
 * removal transform.
 */
#include "app/models/vantler_actions/remove_character_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/character_vantler.h"

using namespace setting_values;

RemoveCharacterAction::RemoveCharacterAction() {
    start_observing();
    set_remove_from_side(0);
    set_remove_to_side(0);
    set_remove_from_position(0);
    set_remove_to_position(0);
    set_file_part(0);
}

QStringList RemoveCharacterAction::key_paths() const {
    return {QStringLiteral("remove_from_position"), QStringLiteral("remove_from_side"),
            QStringLiteral("remove_to_position"), QStringLiteral("remove_to_side"),
            QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> RemoveCharacterAction::vantler() {
    // The order is position, side for the first end and then the same for the second. All four are
    // plain integers, so the compiler would not notice a swap.
    auto t = Vantler::vantlerForRemovingCharactersFromPosition(
        position_or(remove_from_position(), 0),
        static_cast<long>(integer_or(remove_from_side(), 0)), position_or(remove_to_position(), 0),
        static_cast<long>(integer_or(remove_to_side(), 0)));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

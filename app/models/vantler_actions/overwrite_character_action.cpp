/*
 * Turns the stored text, position and side into an overwriting transform. A value of the wrong
 * kind is replaced by its default on the way, so an edited preset cannot stop the transform from
 * being built.
 */
#include "app/models/vantler_actions/overwrite_character_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/character_vantler.h"

using namespace setting_values;

OverwriteCharacterAction::OverwriteCharacterAction() {
    start_observing();
    set_overwrite_side(0);
    set_overwrite_position(0);
    set_overwrite_text(QStringLiteral(""));
    set_file_part(0);
}

QStringList OverwriteCharacterAction::key_paths() const {
    return {QStringLiteral("overwrite_text"), QStringLiteral("overwrite_position"),
            QStringLiteral("overwrite_side"), QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> OverwriteCharacterAction::vantler() {
    // A negative position counts as 0, whereas the side keeps its sign.
    auto t = Vantler::vantlerForOverwritingText(text(overwrite_text()).value_or(QString()),
                                                position_or(overwrite_position(), 0),
                                                static_cast<long>(integer_or(overwrite_side(), 0)));
    // The namespace is spelled out because the getter of the same name hides the free function
    // inside this class.
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

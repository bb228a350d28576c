/*
 * Sets the starting values of a case change and builds its transform from the settings as they
 * stand at the call.
 */
#include "app/models/vantler_actions/convert_case_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/convert_case_vantler.h"

using namespace setting_values;

ConvertCaseAction::ConvertCaseAction() {
    start_observing();
    set_file_part(0);
    set_direction(0);
}

QStringList ConvertCaseAction::key_paths() const {
    return {QStringLiteral("direction"), QStringLiteral("file_part")};
}

std::unique_ptr<Vantler> ConvertCaseAction::vantler() {
    auto t = std::make_unique<ConvertCaseVantler>();
    t->setDirection(integer(direction()));
    // Qualified, because inside the class the plain name file_part finds the getter.
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

/*
 * Turns five loosely typed settings into a search and replace transform. The constructor gives
 * each one a starting value, and vantler() converts them at the time of the call.
 */
#include "app/models/vantler_actions/find_replace_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/search_replace_vantler.h"

using namespace setting_values;

FindReplaceAction::FindReplaceAction() {
    start_observing();
    set_file_part(0);
    set_case_sensitive(false);
    set_first_match_only(false);
    set_search_string(QStringLiteral(""));
    set_replace_string(QStringLiteral(""));
}

QStringList FindReplaceAction::key_paths() const {
    return {QStringLiteral("search_string"), QStringLiteral("replace_string"),
            QStringLiteral("case_sensitive"), QStringLiteral("file_part"),
            QStringLiteral("first_match_only")};
}

std::unique_ptr<Vantler> FindReplaceAction::vantler() {
    // A setting that text() cannot give as a string counts as a null QString.
    auto t = Vantler::vantlerForReplacingString(text(search_string()).value_or(QString()),
                                                text(replace_string()).value_or(QString()),
                                                truthy(case_sensitive()));
    // Set afterwards, as the factory call takes only the two texts and the case option.
    t->setReplaceFirstMatchOnly(truthy(first_match_only()));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

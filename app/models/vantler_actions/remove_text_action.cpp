/*
 * Removes text by means of the search and replace transform, with case sensitivity fixed instead
 * of offered as a setting.
 */
#include "app/models/vantler_actions/remove_text_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/search_replace_vantler.h"

using namespace setting_values;

RemoveTextAction::RemoveTextAction() {
    start_observing();
    set_occurrence_string(QStringLiteral(""));
    set_first_match_only(false);
}

QStringList RemoveTextAction::key_paths() const {
    return {QStringLiteral("occurrence_string"), QStringLiteral("first_match_only")};
}

std::unique_ptr<Vantler> RemoveTextAction::vantler() {
    auto t = Vantler::vantlerForReplacingString(text(occurrence_string()).value_or(QString()),
                                                QStringLiteral(""), true);
    // No file part is set on this transform, so its own default applies.
    t->setReplaceFirstMatchOnly(truthy(first_match_only()));
    return t;
}

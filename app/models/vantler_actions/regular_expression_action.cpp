/*
 * Turns the search settings into a regular expression transform, with an empty string for a
 * pattern or template that holds no text.
 */
#include "app/models/vantler_actions/regular_expression_action.h"

#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/search_replace_vantler.h"

#include <QString>

using namespace setting_values;

RegularExpressionAction::RegularExpressionAction() {
    start_observing();
    set_case_sensitive(false);
    set_first_match_only(false);
    set_file_part(0);
}

QStringList RegularExpressionAction::key_paths() const {
    return {QStringLiteral("case_sensitive"), QStringLiteral("search_string"),
            QStringLiteral("replace_string"), QStringLiteral("file_part"),
            QStringLiteral("first_match_only")};
}

std::unique_ptr<Vantler> RegularExpressionAction::vantler() {
    // The pattern is handed over decomposed; the transform matches it in the form the name uses.
    const auto pattern = text(search_string());
    // Form D splits é into e and a combining accent. Only the pattern is changed this way; the
    // template goes over as stored.
    auto t = Vantler::vantlerForReplacingRegex(
        pattern ? pattern->normalized(QString::NormalizationForm_D) : QString(),
        text(replace_string()).value_or(QString()), truthy(case_sensitive()));
    // Only false and an unset value turn this off; a stored number, even 0, turns it on.
    t->setReplaceFirstMatchOnly(truthy(first_match_only()));
    t->setFilePart(setting_values::file_part(this->file_part()));
    return t;
}

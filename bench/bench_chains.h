#pragma once
// The plain five-action chain the benchmarks compare against: find and replace (plain), a
// regular expression with a template, convert case, numbers (3 digits, after) and set extension.
#include "app/core/chain_vantler.h"
#include "app/models/vantler_actions/convert_case_action.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/numbers_action.h"
#include "app/models/vantler_actions/regular_expression_action.h"
#include "app/models/vantler_actions/set_extension_action.h"

#include <memory>

namespace bench_chains {

inline VantlerList five_action_transforms() {
    FindReplaceAction find;
    find.set_search_string(QStringLiteral("Holiday"));
    find.set_replace_string(QStringLiteral("Vacation"));
    RegularExpressionAction regex;
    regex.set_search_string(QStringLiteral("(\\w+)_(\\d+)"));
    regex.set_replace_string(QStringLiteral("$2-$1"));
    ConvertCaseAction lower;
    lower.set_direction(0);
    NumbersAction numbers;
    numbers.set_numbering_mode(2);
    numbers.set_prefix_suffix_text(QStringLiteral(" "));
    numbers.set_string_format(0);
    SetExtensionAction ext;
    ext.set_extension_string(QStringLiteral("jpg"));
    return {find.vantler(), regex.vantler(), lower.vantler(), numbers.vantler(), ext.vantler()};
}

inline std::unique_ptr<ChainVantler> five_action_chain() {
    return Vantler::vantlerByChainingVantlers(five_action_transforms());
}

} // namespace bench_chains

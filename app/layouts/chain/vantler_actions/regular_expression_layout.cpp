/*
 * Attaches a new pattern formatter to the search field, which the inherited layout() has added by
 * then.
 */
#include "app/layouts/chain/vantler_actions/regular_expression_layout.h"

#include "app/core/string_reg_ex_formatter.h"
#include "platform/text_field_formatter.h"

void RegularExpressionLayout::set_field_formatter_from_vantler() {
    platform::set_formatter(find_field(), std::make_shared<StringRegExFormatter>());
}

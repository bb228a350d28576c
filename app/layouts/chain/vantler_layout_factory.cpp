/*
 * Turns an action into its editor by looking up the action's identifier in a fixed table of
 * identifiers and maker functions. The lookup walks the table from the top, and the first equal
 * identifier decides which maker receives the action. Nothing is kept between calls.
 */
#include "app/layouts/chain/vantler_layout_factory.h"

#include "app/layouts/chain/empty_action_layout.h"
#include "app/layouts/chain/vantler_actions/convert_case_layout.h"
#include "app/layouts/chain/vantler_actions/date_time_layout.h"
#include "app/layouts/chain/vantler_actions/find_replace_layout.h"
#include "app/layouts/chain/vantler_actions/image_layout.h"
#include "app/layouts/chain/vantler_actions/insert_character_layout.h"
#include "app/layouts/chain/vantler_actions/music_layout.h"
#include "app/layouts/chain/vantler_actions/numbers_layout.h"
#include "app/layouts/chain/vantler_actions/overwrite_character_layout.h"
#include "app/layouts/chain/vantler_actions/path_layout.h"
#include "app/layouts/chain/vantler_actions/random_numbers_layout.h"
#include "app/layouts/chain/vantler_actions/regular_expression_layout.h"
#include "app/layouts/chain/vantler_actions/remove_character_layout.h"
#include "app/layouts/chain/vantler_actions/remove_text_layout.h"
#include "app/layouts/chain/vantler_actions/set_extension_layout.h"
#include "app/layouts/chain/vantler_actions/spreadsheet_layout.h"

#include <stdexcept>

namespace {

using Maker = std::unique_ptr<VantlerActionLayout> (*)(VantlerActionLayout::VantlerActionPtr);

// Pairs an identifier with the function that builds its editor. The makers are instances of one
// template that share a signature, which lets editors of different types sit in one table. A new
// kind of action needs a row here, or the lookup throws for it.
struct Entry {
    const char* identifier;
    Maker make;
};

// Every kind, in the order they are tested.
const Entry kEditors[] = {
    {"spreadsheet", &VantlerActionLayout::create<SpreadsheetLayout>},
    {"characters insert", &VantlerActionLayout::create<InsertCharacterLayout>},
    {"characters overwrite", &VantlerActionLayout::create<OverwriteCharacterLayout>},
    {"characters remove", &VantlerActionLayout::create<RemoveCharacterLayout>},
    {"numbers", &VantlerActionLayout::create<NumbersLayout>},
    {"find and replace", &VantlerActionLayout::create<FindReplaceLayout>},
    {"convert case", &VantlerActionLayout::create<ConvertCaseLayout>},
    {"date and time", &VantlerActionLayout::create<DateTimeLayout>},
    {"remove text", &VantlerActionLayout::create<RemoveTextLayout>},
    {"set extension", &VantlerActionLayout::create<SetExtensionLayout>},
    {"regular expression", &VantlerActionLayout::create<RegularExpressionLayout>},
    {"path", &VantlerActionLayout::create<PathLayout>},
    {"music", &VantlerActionLayout::create<MusicLayout>},
    {"image", &VantlerActionLayout::create<ImageLayout>},
    {"random numbers", &VantlerActionLayout::create<RandomNumbersLayout>},
};

} // namespace

// The caller owns the returned editor. The result is never the fall-through of a failed lookup,
// since that path throws.
std::unique_ptr<VantlerActionLayout>
VantlerLayoutFactory::layout_for_action(const VantlerActionLayout::VantlerActionPtr& action) {
    // A null action is given a null identifier, which equals no entry, so it ends in the same
    // exception as an unknown kind instead of being dereferenced.
    const QString identifier = action ? action->identifier() : QString();
    // Whole strings are compared, so "random numbers" does not stop at the earlier "numbers"
    // entry. With distinct identifiers the order of the rows does not change the result.
    for (const Entry& entry : kEditors)
        if (identifier == QLatin1String(entry.identifier))
            return entry.make(action);
    throw std::logic_error("This should not be happening");
}

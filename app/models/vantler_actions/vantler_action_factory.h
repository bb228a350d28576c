#pragma once
// The one place that knows every kind of rename action: makes a new action of a kind by its
// creator or by its identifier, and reads action records back into actions.
#include "app/models/vantler_actions/convert_case_action.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/image_action.h"
#include "app/models/vantler_actions/insert_character_action.h"
#include "app/models/vantler_actions/music_action.h"
#include "app/models/vantler_actions/numbers_action.h"
#include "app/models/vantler_actions/overwrite_character_action.h"
#include "app/models/vantler_actions/path_action.h"
#include "app/models/vantler_actions/random_numbers_action.h"
#include "app/models/vantler_actions/regular_expression_action.h"
#include "app/models/vantler_actions/remove_character_action.h"
#include "app/models/vantler_actions/remove_text_action.h"
#include "app/models/vantler_actions/set_extension_action.h"
#include "app/models/vantler_actions/spreadsheet_action.h"

#include <QStringList>
#include <QVariant>

#include <memory>

class VantlerActionFactory {
public:
    VantlerActionFactory() = delete;

    // Each creator returns a new action with its kind's defaults.
    static std::unique_ptr<InsertCharacterAction> character_insert_action();
    static std::unique_ptr<OverwriteCharacterAction> character_overwrite_action();
    static std::unique_ptr<RemoveCharacterAction> character_remove_action();
    static std::unique_ptr<NumbersAction> numbers_action();
    static std::unique_ptr<FindReplaceAction> find_and_replace_action();
    static std::unique_ptr<ConvertCaseAction> convert_case_action();
    static std::unique_ptr<DateTimeAction> date_time_action();
    static std::unique_ptr<RemoveTextAction> remove_text_action();
    static std::unique_ptr<SetExtensionAction> set_extension_action();
    static std::unique_ptr<RegularExpressionAction> regular_expression_action();
    static std::unique_ptr<PathAction> path_action();
    static std::unique_ptr<MusicAction> music_action();
    static std::unique_ptr<ImageAction> image_action();
    static std::unique_ptr<RandomNumbersAction> random_numbers_action();
    static std::unique_ptr<SpreadsheetAction> spreadsheet_action();

    // The fifteen identifiers, in the order action_for_identifier tests them.
    static QStringList identifiers();

    // A new action of the kind whose identifier equals `identifier` exactly (text only).
    // Anything else throws std::logic_error("This should not be happening").
    static std::unique_ptr<VantlerAction> action_for_identifier(const QVariant& identifier);

    // A regular expression action that turns "JPEG" in the extension, in any case, into "jpg".
    static std::unique_ptr<RegularExpressionAction> convert_JPEG_to_jpg_action();
};

/*
 * Maps the identifier stored in an action record to a newly made action of the matching kind. The
 * table in kinds() serves both the list of identifiers and the lookup, so the two cannot drift
 * apart. Reading a record looks up its identifier, builds the action with its defaults and then
 * lays the recorded settings over them.
 */
#include "app/models/vantler_actions/vantler_action_factory.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

template <class T> std::unique_ptr<T> make() {
    return std::make_unique<T>();
}

using Creator = std::function<std::unique_ptr<VantlerAction>()>;

// Each text here must equal what the kind's identifier() returns, because to_h() writes that and
// from_h() searches for it in this table: SpreadsheetAction returns "spreadsheet", as the last row
// has it. A new kind needs a row here to be readable from a record. The table is built on the
// first call and then shared, and its order is the order identifiers() reports.
const std::vector<std::pair<QString, Creator>>& kinds() {
    static const std::vector<std::pair<QString, Creator>> table{
        {QStringLiteral("characters insert"), &VantlerActionFactory::character_insert_action},
        {QStringLiteral("characters overwrite"), &VantlerActionFactory::character_overwrite_action},
        {QStringLiteral("characters remove"), &VantlerActionFactory::character_remove_action},
        {QStringLiteral("numbers"), &VantlerActionFactory::numbers_action},
        {QStringLiteral("find and replace"), &VantlerActionFactory::find_and_replace_action},
        {QStringLiteral("convert case"), &VantlerActionFactory::convert_case_action},
        {QStringLiteral("date and time"), &VantlerActionFactory::date_time_action},
        {QStringLiteral("remove text"), &VantlerActionFactory::remove_text_action},
        {QStringLiteral("set extension"), &VantlerActionFactory::set_extension_action},
        {QStringLiteral("regular expression"), &VantlerActionFactory::regular_expression_action},
        {QStringLiteral("path"), &VantlerActionFactory::path_action},
        {QStringLiteral("music"), &VantlerActionFactory::music_action},
        {QStringLiteral("image"), &VantlerActionFactory::image_action},
        {QStringLiteral("random numbers"), &VantlerActionFactory::random_numbers_action},
        {QStringLiteral("spreadsheet"), &VantlerActionFactory::spreadsheet_action},
    };
    return table;
}

} // namespace

// The creators return the concrete type, so a caller can use the kind's own setters; the pointer
// is widened to VantlerAction when a creator is called through the table.
std::unique_ptr<InsertCharacterAction> VantlerActionFactory::character_insert_action() {
    return make<InsertCharacterAction>();
}
std::unique_ptr<OverwriteCharacterAction> VantlerActionFactory::character_overwrite_action() {
    return make<OverwriteCharacterAction>();
}
std::unique_ptr<RemoveCharacterAction> VantlerActionFactory::character_remove_action() {
    return make<RemoveCharacterAction>();
}
std::unique_ptr<NumbersAction> VantlerActionFactory::numbers_action() {
    return make<NumbersAction>();
}
std::unique_ptr<FindReplaceAction> VantlerActionFactory::find_and_replace_action() {
    return make<FindReplaceAction>();
}
std::unique_ptr<ConvertCaseAction> VantlerActionFactory::convert_case_action() {
    return make<ConvertCaseAction>();
}
std::unique_ptr<DateTimeAction> VantlerActionFactory::date_time_action() {
    return make<DateTimeAction>();
}
std::unique_ptr<RemoveTextAction> VantlerActionFactory::remove_text_action() {
    return make<RemoveTextAction>();
}
std::unique_ptr<SetExtensionAction> VantlerActionFactory::set_extension_action() {
    return make<SetExtensionAction>();
}
std::unique_ptr<RegularExpressionAction> VantlerActionFactory::regular_expression_action() {
    return make<RegularExpressionAction>();
}
std::unique_ptr<PathAction> VantlerActionFactory::path_action() {
    return make<PathAction>();
}
std::unique_ptr<MusicAction> VantlerActionFactory::music_action() {
    return make<MusicAction>();
}
std::unique_ptr<ImageAction> VantlerActionFactory::image_action() {
    return make<ImageAction>();
}
std::unique_ptr<RandomNumbersAction> VantlerActionFactory::random_numbers_action() {
    return make<RandomNumbersAction>();
}
// The new action starts with an empty path, no pairs and skip_headers false, so it reads no file
// until a path is set.
std::unique_ptr<SpreadsheetAction> VantlerActionFactory::spreadsheet_action() {
    return make<SpreadsheetAction>();
}

QStringList VantlerActionFactory::identifiers() {
    QStringList out;
    for (const auto& [identifier, creator] : kinds())
        out.append(identifier);
    return out;
}

std::unique_ptr<VantlerAction>
VantlerActionFactory::action_for_identifier(const QVariant& identifier) {
    // The type is tested first because toString() would also turn a number into text. An invalid
    // variant fails the test and ends in the throw below. The comparison heeds case, so
    // "Spreadsheet" does not find "spreadsheet".
    if (identifier.typeId() == QMetaType::QString) {
        const QString text = identifier.toString();
        for (const auto& [known, creator] : kinds())
            if (text == known)
                return creator();
    }
    throw std::logic_error("This should not be happening");
}

std::unique_ptr<RegularExpressionAction> VantlerActionFactory::convert_JPEG_to_jpg_action() {
    auto action = regular_expression_action();
    action->set_search_string(QStringLiteral("JPEG"));
    action->set_replace_string(QStringLiteral("jpg"));
    // Limits the replacement to the extension: photo.JPEG becomes photo.jpg, while the name part
    // of JPEG.png is left alone.
    action->set_file_part(int(VTFilePartExtensionOnly));
    return action;
}

// A member of the base class, but defined here because it needs the table of kinds, which the base
// otherwise does not depend on. Settings absent from the record keep the defaults of the
// constructor, which matches to_h() leaving out false or unset values: a spreadsheet record
// without skip_headers reads back as false. If the assignment throws, the unique_ptr destroys the
// new action on the way out.
std::unique_ptr<VantlerAction> VantlerAction::from_h(const ActionRecord& record) {
    std::unique_ptr<VantlerAction> action =
        VantlerActionFactory::action_for_identifier(record.value(QStringLiteral("identifier")));
    // A key that is none of the kind's settings fails the read (the caller drops the preset that
    // holds the record); a preset file never reaches any other writer of the action.
    action->assign_from_h(record);
    return action;
}

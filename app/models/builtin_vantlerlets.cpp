/*
 * Builds the ready-made list of renaming recipes: two single items followed by four groups. Each
 * recipe is one or more actions from VantlerActionFactory, adjusted by with() and wrapped by
 * item() under a translated name; the group methods collect the recipes, and all() collects the
 * groups. The class keeps no list of its own here, so each call to all() runs the builders again.
 * Settings are passed by property name, and settings not mentioned stay as the factory left them.
 */
#include "app/models/builtin_vantlerlets.h"

#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action.h"
#include "app/models/vantler_actions/vantler_action_factory.h"

#include <QCoreApplication>

namespace {

// The English text is itself the lookup key, and translate() gives it back unchanged when no
// translation is found. Changing a name's wording therefore also loses its existing translations.
QString localized(const char* key) {
    return QCoreApplication::translate("Localizable", key);
}

// Takes ownership from the factory's unique_ptr. A is deduced, so callers need not name the
// concrete action type, and the result fits both with() and an action list.
template <class A> VantlerActionPtr shared(std::unique_ptr<A> action) {
    return VantlerActionPtr(std::move(action));
}

// Applies the settings in the order written and returns the same action, so a configured action
// can stand directly inside a braced list. The keys are plain strings: the compiler does not
// notice a misspelled one.
VantlerActionPtr with(VantlerActionPtr action,
                      std::initializer_list<std::pair<const char*, QVariant>> settings) {
    for (const auto& [key, value] : settings)
        action->setProperty(key, value);
    return action;
}

// Wraps a token list in the QVariant form that TokenAction defines, so it can be passed to with()
// as the value of "tag_fields".
QVariant tokens(const TokenList& list) {
    return TokenAction::tag_fields_value(list);
}

// Translates the name itself, so callers pass the English key and not a text that has already been
// through localized().
VantlerletPtr item(const char* name, const VantlerActionList& actions) {
    return VantlerletItem::create(localized(name), actions);
}

VantlerletPtr item(const char* name, const VantlerActionList& actions, const char* icon) {
    return VantlerletItem::create(localized(name), actions, nullptr, QString::fromLatin1(icon));
}

} // namespace

// The order here is the order of the returned list: the two single items first, then the groups.
QList<VantlerletPtr> BuiltinVantlerlets::all() const {
    return {search_replace_vantlerlet(), numbers_vantlerlet(), music_group(), image_group(),
            archiving_group(),           other_group()};
}

// Sets only the two texts. Other settings of the action, such as the file part and case matching
// that change_file_extension_vantlerlet sets, keep the factory's values.
VantlerletPtr BuiltinVantlerlets::search_replace_vantlerlet() const {
    return item("Find and Replace", {with(shared(VantlerActionFactory::find_and_replace_action()),
                                          {{"search_string", QStringLiteral("ABC")},
                                           {"replace_string", QStringLiteral("XYZ")}})});
}

VantlerletPtr BuiltinVantlerlets::numbers_vantlerlet() const {
    // Numbering mode 2 prints three digits.
    return item("Number",
                {with(shared(VantlerActionFactory::numbers_action()),
                      {{"numbering_mode", 2}, {"prefix_suffix_text", QStringLiteral("_")}})});
}

VantlerletPtr BuiltinVantlerlets::music_group() const {
    return VantlerletGroup::create(
        localized("Music"),
        {music_artist_title_vantlerlet(), music_artist_album_title_vantlerlet(),
         music_prepend_track_number_vantlerlet(), music_lowercase_mp3_extension()},
        nullptr, QStringLiteral("music_group"));
}

// The tokens are listed in the order of the parts of the new name: artist "Band" and title "Song"
// give "Band - Song". There is no filename token, so the old name is not carried over.
VantlerletPtr BuiltinVantlerlets::music_artist_title_vantlerlet() const {
    return item("Artist - Title",
                {with(shared(VantlerActionFactory::music_action()),
                      {{"tag_fields", tokens({MusicToken::artist(), MusicToken::literal(" - "),
                                              MusicToken::title()})}})},
                "musicItem");
}

VantlerletPtr BuiltinVantlerlets::music_artist_album_title_vantlerlet() const {
    return item("Artist - Album - Title",
                {with(shared(VantlerActionFactory::music_action()),
                      {{"tag_fields", tokens({MusicToken::artist(), MusicToken::literal(" - "),
                                              MusicToken::album(), MusicToken::literal(" - "),
                                              MusicToken::title()})}})},
                "musicItem");
}

// Ends with the filename token, unlike the two recipes above, so the old name is kept behind the
// track number and the underscore.
VantlerletPtr BuiltinVantlerlets::music_prepend_track_number_vantlerlet() const {
    return item("Prepend Track Number",
                {with(shared(VantlerActionFactory::music_action()),
                      {{"tag_fields", tokens({MusicToken::track(), MusicToken::literal("_"),
                                              MusicToken::filename()})}})},
                "musicItem");
}

// The name is translated here because the helper takes finished text. The two extensions differ
// only in case, so the recipe depends on the helper's case-sensitive match.
VantlerletPtr BuiltinVantlerlets::music_lowercase_mp3_extension() const {
    return change_file_extension_vantlerlet(localized("Convert .MP3 to .mp3"),
                                            QStringLiteral("MP3"), QStringLiteral("mp3"));
}

VantlerletPtr BuiltinVantlerlets::image_group() const {
    return VantlerletGroup::create(
        localized("Photos"),
        {image_append_dimensions_vantlerlet(), image_insert_day_taken_vantlerlet(),
         image_add_camera_name_vantlerlet(), image_fix_jpg_extension_vantlerlet()},
        nullptr, QStringLiteral("image_group"));
}

// A picture "beach" of 4000 by 3000 pixels becomes "beach_4000x3000".
VantlerletPtr BuiltinVantlerlets::image_append_dimensions_vantlerlet() const {
    return item("Append Dimensions",
                {with(shared(VantlerActionFactory::image_action()),
                      {{"tag_fields", tokens({ImageToken::filename(), ImageToken::literal("_"),
                                              ImageToken::width(), ImageToken::literal("x"),
                                              ImageToken::height()})}})},
                "imageItem");
}

// Uses the date action instead of the image action, since its fields are date tokens; "date_value"
// picks the date they are filled from. The order is month name, day, year, then the old name after
// " - ".
VantlerletPtr BuiltinVantlerlets::image_insert_day_taken_vantlerlet() const {
    // Date source 10: the image's EXIF original date.
    return item("Insert Day Taken",
                {with(shared(VantlerActionFactory::date_time_action()),
                      {{"date_value", 10},
                       {"tag_fields",
                        tokens({DateTimeToken::month_name_field(false), DateTimeToken::literal(" "),
                                DateTimeToken::day_field(true), DateTimeToken::literal(" "),
                                DateTimeToken::year_field(false), DateTimeToken::literal(" - "),
                                DateTimeToken::filename()})}})},
                "movieItem");
}

// The old name comes first, then make and model with a space between them, as in "beach - Make
// Model".
VantlerletPtr BuiltinVantlerlets::image_add_camera_name_vantlerlet() const {
    return item("Add Camera Name",
                {with(shared(VantlerActionFactory::image_action()),
                      {{"tag_fields", tokens({ImageToken::filename(), ImageToken::literal(" - "),
                                              ImageToken::make(), ImageToken::literal(" "),
                                              ImageToken::model()})}})},
                "imageItem");
}

// Only the capital form is matched: "beach.JPEG" becomes "beach.jpg", while "beach.jpeg" stays as
// it is.
VantlerletPtr BuiltinVantlerlets::image_fix_jpg_extension_vantlerlet() const {
    return change_file_extension_vantlerlet(localized("Convert .JPEG to .jpg"),
                                            QStringLiteral("JPEG"), QStringLiteral("jpg"));
}

VantlerletPtr BuiltinVantlerlets::archiving_group() const {
    return VantlerletGroup::create(localized("Archiving"),
                                   {archiving_titleize_vantlerlet(),
                                    archiving_insert_date_created_vantlerlet(),
                                    archiving_change_file_extension_vantlerlet()});
}

// The actions build on each other in list order. "my_summer-trip" becomes "my summer-trip", then
// "my summer trip", and last "My Summer Trip". The separators go first so that the case change
// finds words divided by spaces. Each find-and-replace holds one search text, hence two of them.
VantlerletPtr BuiltinVantlerlets::archiving_titleize_vantlerlet() const {
    // Direction 2 capitalises every word.
    return item(
        "Titleize",
        {with(shared(VantlerActionFactory::find_and_replace_action()),
              {{"search_string", QStringLiteral("_")}, {"replace_string", QStringLiteral(" ")}}),
         with(shared(VantlerActionFactory::find_and_replace_action()),
              {{"search_string", QStringLiteral("-")}, {"replace_string", QStringLiteral(" ")}}),
         with(shared(VantlerActionFactory::convert_case_action()), {{"direction", 2}})});
}

// Puts year, month and day, joined by hyphens, before the old name with a space between. It
// differs from the photo recipe in its date source as well as in the order of its fields.
VantlerletPtr BuiltinVantlerlets::archiving_insert_date_created_vantlerlet() const {
    // Date source 0: the item's creation date.
    return item(
        "Insert Date Created",
        {with(shared(VantlerActionFactory::date_time_action()),
              {{"date_value", 0},
               {"tag_fields", tokens({DateTimeToken::year_field(false), DateTimeToken::literal("-"),
                                      DateTimeToken::month_field(true), DateTimeToken::literal("-"),
                                      DateTimeToken::day_field(true), DateTimeToken::literal(" "),
                                      DateTimeToken::filename()})}})});
}

// Not to be confused with change_file_extension_vantlerlet below: this one uses the action that
// sets an extension and names no old one to look for. The extension is given without its dot.
VantlerletPtr BuiltinVantlerlets::archiving_change_file_extension_vantlerlet() const {
    return item("Change File Extension", {with(shared(VantlerActionFactory::set_extension_action()),
                                               {{"extension_string", QStringLiteral("pdf")}})});
}

VantlerletPtr BuiltinVantlerlets::other_group() const {
    return VantlerletGroup::create(localized("Miscellaneous"),
                                   {remove_text_vantlerlet(), prepend_folder_name_vantlerlet()},
                                   nullptr, QStringLiteral("generic_group"));
}

// Needs only the text to remove, a single space; there is no replacement to set as there is in the
// Titleize recipe.
VantlerletPtr BuiltinVantlerlets::remove_text_vantlerlet() const {
    return item("Remove Spaces",
                {with(shared(VantlerActionFactory::remove_text_action()),
                      {{"occurrence_string", QStringLiteral(" ")}})},
                "genericItem");
}

// The path action is used just as the factory makes it, so a change to the factory's defaults
// changes this recipe too.
VantlerletPtr BuiltinVantlerlets::prepend_folder_name_vantlerlet() const {
    return item("Prepend Folder Name", {shared(VantlerActionFactory::path_action())},
                "genericItem");
}

// Shared by the MP3 and JPEG recipes. `name` must already be translated, as it goes straight to
// VantlerletItem::create and not through item(). Limiting the search to the extension protects the
// rest of the name: with "MP3" to "mp3", "MP3 mix.MP3" becomes "MP3 mix.mp3". `from` and `to` are
// written without the dot.
VantlerletPtr BuiltinVantlerlets::change_file_extension_vantlerlet(const QString& name,
                                                                   const QString& from,
                                                                   const QString& to) const {
    // File part 2: the extension only, matched with its exact case.
    VantlerActionPtr action =
        with(shared(VantlerActionFactory::find_and_replace_action()), {{"search_string", from},
                                                                       {"replace_string", to},
                                                                       {"file_part", 2},
                                                                       {"case_sensitive", true}});
    return VantlerletItem::create(name, {action}, nullptr, QStringLiteral("genericItem"));
}

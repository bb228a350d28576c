/*
 * Checks many kinds of rename action, first through one table and then one by one. For each case
 * in the table, a new action must announce its defaults and write an exact record, and a second
 * action that reads the record of a changed one must give the same names. The later tests set
 * single actions and compare the names they produce. They pin down which part of the name a
 * setting reaches, what unset or ill-typed values do, and how accented letters match.
 */
#include "action_test_support.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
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
#include "app/models/vantler_actions/token_action.h"
#include "support/case_printer.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// The letter é as one code point. kDec spells it as e followed by a combining acute accent; the
// two look alike but do not compare equal as QStrings.
const QString kPre = QString::fromUtf8("\xC3\xA9");
const QString kDec = QString::fromUtf8("e\xCC\x81");

// The record a new action writes and how many defaults its constructor announces; and settings
// other than the defaults, for the round trip to carry (every text setting is given a value
// besides).
struct NewActionCase {
    // A factory and not an instance, since the tests need to watch the construction itself and to
    // build a second action to read into.
    std::function<std::unique_ptr<VantlerAction>()> make;
    const char* identifier;
    // Compared as text, so the order of the keys counts as well as their values.
    const char* record;
    // Can be larger than the number of settings in the record: find and replace announces five
    // defaults but writes three settings.
    int announcements;
    // Runs after the text settings have been filled, so it can replace those values. Null means
    // that nothing more is set.
    std::function<void(VantlerAction&)> set_up = nullptr;
    // False where no name shows them: random numbers are drawn only for files of the list.
    bool names_show_settings = true;
};

void PrintTo(const NewActionCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.identifier);
}

class NewActions : public ::testing::TestWithParam<NewActionCase> {};

TEST_P(NewActions, WriteTheirDefaultsAndAnnounceEachOne) {
    // Has to exist before the action is made, because the defaults are announced during
    // construction. For the same reason it cannot be tied to one action.
    Announcements seen;
    auto a = GetParam().make();
    EXPECT_EQ(seen.count, GetParam().announcements);
    EXPECT_EQ(a->identifier(), QString::fromUtf8(GetParam().identifier));
    EXPECT_EQ(record_json(*a), QString::fromUtf8(GetParam().record));
}

// The kinds of a format's tokens, in order (none for an action without a format).
std::vector<std::string> token_kinds(const VantlerAction& action) {
    std::vector<std::string> kinds;
    // Asking key_paths first lets the same helper run on actions that have no format.
    if (!action.key_paths().contains(QStringLiteral("tag_fields")))
        return kinds;
    // A value that gives no token list counts as an empty one. The token is dereferenced for
    // typeid so that its own class is recorded and not the pointer's type.
    for (const TokenPtr& t :
         TokenAction::token_list(action.property("tag_fields")).value_or(TokenList()))
        kinds.push_back(typeid(*t).name());
    return kinds;
}

TEST_P(NewActions, ReadBackFromTheirRecordAndRenameAlike) {
    auto a = GetParam().make();
    // Give every text setting a value so the round trip carries something.
    for (const QString& key : a->key_paths())
        if (a->property(key.toUtf8()).metaType().id() == QMetaType::QString)
            a->setProperty(key.toUtf8(), QStringLiteral("o"));
    // Comes last because the loop above gives each setting that holds text the same "o". For find
    // and replace that would mean replacing o with o, which shows nothing, so its set_up changes
    // the replacement to 0.
    if (GetParam().set_up)
        GetParam().set_up(*a);
    const ActionRecord record = ActionRecord::from_json(a->to_h().to_json());
    auto b = GetParam().make();
    // Created after b, so the defaults announced by its constructor are not counted.
    Announcements seen(b.get());
    b->assign_from_h(record);
    // Each setting read is announced once.
    EXPECT_EQ(seen.count, record.keys().size() - 1);
    EXPECT_EQ(b->to_h(), a->to_h());
    // Equal records do not show which token classes were built from them, so the classes are
    // compared too.
    EXPECT_EQ(token_kinds(*b), token_kinds(*a));
    // Files whose tags and properties the formats read, and paths of nothing.
    QTemporaryDir dir;
    // The spreadsheet case has pairs for Photo.JPG and for README, so these names must stay in
    // step with its set_up.
    const QString photo = dir.filePath(QStringLiteral("Photo.JPG"));
    const QString track = dir.filePath(QStringLiteral("track.mp3"));
    // The size, the camera model and the date give the image and date formats something to read.
    // Without the file the comparisons below would prove little, so a failure here ends the test.
    ASSERT_TRUE(media_fixtures::write_jpeg(
        photo, 40, 30,
        {{"Exif.Image.Model", "X100"}, {"Exif.Photo.DateTimeOriginal", "2024:03:12 10:20:30"}}));
    ASSERT_TRUE(media_fixtures::write_mp3(
        track, {{"ARTIST", "Miles Davis"}, {"TITLE", "So What"}, {"TRACKNUMBER", "7/9"}}));
    // Two actions that both change nothing would also agree, so at least one path has to get a new
    // name.
    bool carried = false;
    for (const QString& path : {photo, track, QStringLiteral("/tmp/none/foo bar.txt"),
                                QStringLiteral("/tmp/none/README")}) {
        // Both actions get the same path and the same number, so a difference between the names
        // points to a setting lost or altered on the way through the record.
        const QString name = renamed(*a, path, 3);
        EXPECT_EQ(renamed(*b, path, 3), name) << path.toStdString();
        carried = carried || name != QFileInfo(path).fileName();
    }
    // Random numbers opt out, as their names would not change for these paths.
    if (GetParam().names_show_settings) {
        EXPECT_TRUE(carried) << "the settings given change a name";
    }
}

// A format of the action's own tokens, set on the action.
void set_format(VantlerAction& action, const TokenList& tokens) {
    // Goes through the Qt property by name, so image and music actions can share it although only
    // the base class is known here.
    action.setProperty("tag_fields", TokenAction::tag_fields_value(tokens));
}

// An unset value is written in different ways: image and music write tag_fields as null, while set
// extension leaves its extension out. A new setting or a changed default has to be followed here
// in both the record text and the announcement count.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NewActions,
    ::testing::Values(
        NewActionCase{
            [] { return std::make_unique<InsertCharacterAction>(); }, "characters insert",
            R"({"identifier":"characters insert","insert_text":"","insert_position":0,"insert_side":0,"file_part":0})",
            4},
        NewActionCase{
            [] { return std::make_unique<OverwriteCharacterAction>(); }, "characters overwrite",
            R"({"identifier":"characters overwrite","overwrite_text":"","overwrite_position":0,"overwrite_side":0,"file_part":0})",
            4},
        NewActionCase{
            [] { return std::make_unique<RemoveCharacterAction>(); }, "characters remove",
            R"({"identifier":"characters remove","remove_from_position":0,"remove_from_side":0,"remove_to_position":0,"remove_to_side":0,"file_part":0})",
            5},
        NewActionCase{[] { return std::make_unique<ConvertCaseAction>(); }, "convert case",
                      R"({"identifier":"convert case","direction":0,"file_part":0})", 2},
        NewActionCase{
            [] { return std::make_unique<FindReplaceAction>(); }, "find and replace",
            R"({"identifier":"find and replace","search_string":"","replace_string":"","file_part":0})",
            5, [](VantlerAction& a) { a.setProperty("replace_string", QStringLiteral("0")); }},
        NewActionCase{[] { return std::make_unique<RegularExpressionAction>(); },
                      "regular expression", R"({"identifier":"regular expression","file_part":0})",
                      3,
                      [](VantlerAction& a) {
                          // The default record holds neither pattern nor template, so both are
                          // given here.
                          a.setProperty("search_string", QStringLiteral("[ao]"));
                          a.setProperty("replace_string", QStringLiteral("_$0"));
                      }},
        NewActionCase{[] { return std::make_unique<RemoveTextAction>(); }, "remove text",
                      R"({"identifier":"remove text","occurrence_string":""})", 2},
        NewActionCase{[] { return std::make_unique<SetExtensionAction>(); }, "set extension",
                      R"({"identifier":"set extension"})", 0},
        NewActionCase{
            [] { return std::make_unique<NumbersAction>(); }, "numbers",
            R"({"identifier":"numbers","step":1,"string_format":0,"offset":1,"numbering_mode":0,"file_part":0})",
            5,
            [](VantlerAction& a) {
                // Each value differs from what a new action has: step and offset start at 1, mode
                // and format at 0, and continue_numbering is missing from the default record.
                a.setProperty("step", 3);
                a.setProperty("offset", 7);
                a.setProperty("numbering_mode", 2);
                a.setProperty("string_format", 1);
                a.setProperty("continue_numbering", true);
            }},
        NewActionCase{
            [] { return std::make_unique<RandomNumbersAction>(); }, "random numbers",
            R"({"identifier":"random numbers","num_digits":1,"random_string_format":0,"file_part":0})",
            3, [](VantlerAction& a) { a.setProperty("num_digits", 3); }, false},
        NewActionCase{[] { return std::make_unique<PathAction>(); }, "path",
                      R"({"identifier":"path","level":0,"direction":0,"separator":" - "})", 3,
                      [](VantlerAction& a) {
                          // The separator needs no line here: it is text by default, so the test
                          // has already set it to "o".
                          a.setProperty("level", 1);
                          a.setProperty("direction", 1);
                      }},
        NewActionCase{[] { return std::make_unique<SpreadsheetAction>(); }, "spreadsheet",
                      R"({"identifier":"spreadsheet","pairs":{}})", 2,
                      [](VantlerAction& a) {
                          // Pairs are given directly and no path is set, so this case needs no
                          // file on disk.
                          a.setProperty("pairs", QVariantMap{{"Photo.JPG", "photo.jpg"},
                                                             {"README", "READ ME"}});
                      }},
        NewActionCase{
            [] { return std::make_unique<DateTimeAction>(); }, "date and time",
            R"({"identifier":"date and time","tag_fields":[{"value":"filename","label":"Filename","type":"variable"},{"value":" ","label":" ","type":"literal"},{"value":"YYYY","label":"Year","type":"format"},{"value":"-","label":"-","type":"literal"},{"value":"MM","label":"Month","type":"format"},{"value":"-","label":"-","type":"literal"},{"value":"dd","label":"Day","type":"format"}],"date_value":0})",
            2, [](VantlerAction& a) { a.setProperty("date_value", 10); }},
        NewActionCase{[] { return std::make_unique<ImageAction>(); }, "image",
                      R"({"identifier":"image","tag_fields":null})", 0,
                      [](VantlerAction& a) {
                          // Width, height and model draw on the JPEG that the round-trip test
                          // writes, so the photo's name depends on the tokens being read back
                          // properly.
                          set_format(a, {ImageToken::width(), ImageToken::literal("x"),
                                         ImageToken::height(), ImageToken::model()});
                      }},
        NewActionCase{[] { return std::make_unique<MusicAction>(); }, "music",
                      R"({"identifier":"music","tag_fields":null,"number_of_digits":1})", 1,
                      [](VantlerAction& a) {
                          // These tokens draw on the tags written into track.mp3 by the round-trip
                          // test.
                          set_format(a, {MusicToken::track(), MusicToken::literal(" "),
                                         MusicToken::artist(), MusicToken::literal(" - "),
                                         MusicToken::title()});
                          a.setProperty("number_of_digits", 2);
                      }}));

TEST(CharacterActions, NewActionsLeaveNamesOrRemoveTheFirstCharacter) {
    InsertCharacterAction insert;
    OverwriteCharacterAction overwrite;
    RemoveCharacterAction remove;
    EXPECT_EQ(renamed(insert, "/d/photo.jpg"), QStringLiteral("photo.jpg"));
    EXPECT_EQ(renamed(overwrite, "/d/photo.jpg"), QStringLiteral("photo.jpg"));
    // The range includes both ends, so the defaults from 0 to 0 still cover one character, the p.
    EXPECT_EQ(renamed(remove, "/d/photo.jpg"), QStringLiteral("hoto.jpg"));
}

TEST(CharacterActions, SettingsReachTheTransform) {
    InsertCharacterAction insert;
    insert.set_insert_text(QStringLiteral("X"));
    insert.set_insert_position(2);
    // Side 1 counts from the end: two characters in from the end of abcdef puts the X between d
    // and e.
    insert.set_insert_side(1);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdXef.jpg"));
    // A part of 3 gives the same result as the default 0, the name without its extension.
    insert.set_file_part(3);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdXef.jpg"));
    // Part 2 is the extension, so the same count from the end now splits jpg into j and pg.
    insert.set_file_part(2);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdef.jXpg"));

    OverwriteCharacterAction overwrite;
    overwrite.set_overwrite_text(QStringLiteral("XY"));
    // The side is still 0, so the count runs from the start: skipping a and b, XY covers c and d.
    overwrite.set_overwrite_position(2);
    overwrite.set_file_part(1);
    EXPECT_EQ(renamed(overwrite, "/d/abcdef.jpg"), QStringLiteral("abXYef.jpg"));
}

TEST(CharacterActions, ATransformHandedOutDoesNotFollowLaterChanges) {
    InsertCharacterAction insert;
    insert.set_insert_text(QStringLiteral("A"));
    // Held across the change below. If the transform looked up the action's settings at each call,
    // it would give Bx and not Ax.
    auto first = insert.vantler();
    insert.set_insert_text(QStringLiteral("B"));
    auto second = insert.vantler();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->stringByRenamingItemAtPath("/d/x", 0), QStringLiteral("Ax"));
    EXPECT_EQ(second->stringByRenamingItemAtPath("/d/x", 0), QStringLiteral("Bx"));
}

TEST(CharacterActions, ValuesOfTheWrongKindFromARecordFallBackToDefaults) {
    InsertCharacterAction insert;
    // Neither the null text nor the word given as a position stops the record from being read; the
    // action then changes nothing, like a new one.
    insert.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"characters insert","insert_text":null,"insert_position":"x"})")));
    EXPECT_EQ(renamed(insert, "/d/abc"), QStringLiteral("abc"));
    RemoveCharacterAction remove;
    // The -5 acts as 0, 1.9 is cut to 1 and the word for the side counts as 0. Characters 0 to 1
    // are removed, which leaves cdef of abcdef.
    remove.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"characters remove","remove_from_position":-5,"remove_to_position":1.9,"remove_to_side":"left"})")));
    EXPECT_EQ(renamed(remove, "/d/abcdef"), QStringLiteral("cdef"));
}

TEST(ConvertCaseAction, WorksOnTheChosenPart) {
    ConvertCaseAction a;
    // The defaults put the name in lower case and leave the extension as it is.
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("photo.JPG"));
    a.set_file_part(2);
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("Photo.jpg"));
    // An unset direction is not the same as the default 0: no case is changed at all.
    a.set_direction(QVariant());
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("Photo.JPG"));
}

TEST(FindReplaceAction, NewActionChangesNothingAndSettingsApply) {
    FindReplaceAction a;
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("name.jpg"));
    // The text spans the dot, so it can be found only where name and extension are searched as
    // one. The default part misses it and part 1 finds it, which gives nam_pg.
    a.set_search_string(QStringLiteral("e.j"));
    a.set_replace_string(QStringLiteral("_"));
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("name.jpg"));
    a.set_file_part(1);
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("nam_pg"));
    // A capital J finds the small j, so a new action ignores case. With part 2 the j of jay stays
    // and the one in jpg is replaced.
    a.set_search_string(QStringLiteral("J"));
    a.set_file_part(2);
    EXPECT_EQ(renamed(a, "/d/jay.jpg"), QStringLiteral("jay._pg"));
    a.set_case_sensitive(0); // the number 0 counts as true
    EXPECT_EQ(renamed(a, "/d/jay.jpg"), QStringLiteral("jay.jpg"));
    // The text "2" does not select the extension as the number 2 does, or the result would be
    // jjj._pg. The name is searched instead, and of its three matches just the first is replaced.
    a.set_file_part(QStringLiteral("2"));
    a.set_case_sensitive(false);
    a.set_first_match_only(true);
    EXPECT_EQ(renamed(a, "/d/jjj.jpg"), QStringLiteral("_jj.jpg"));
}

TEST(FindReplaceAction, FindsALetterInEitherForm) {
    FindReplaceAction a;
    a.set_search_string(kPre);
    a.set_replace_string(QStringLiteral("e"));
    EXPECT_EQ(renamed(a, "/d/caf" + kPre), QStringLiteral("cafe"));
    // Both code points of the decomposed letter have to be replaced together; otherwise the accent
    // would be left behind on the new e.
    EXPECT_EQ(renamed(a, "/d/caf" + kDec), QStringLiteral("cafe"));
}

TEST(RegularExpressionAction, NewActionChangesNothingAndAMissingTemplateDeletes) {
    RegularExpressionAction a;
    EXPECT_EQ(renamed(a, "/d/a1b2.txt"), QStringLiteral("a1b2.txt"));
    // The replacement is still unset here, and matches are deleted. The empty string set below
    // must give the same result.
    a.set_search_string(QStringLiteral("\\d"));
    EXPECT_EQ(renamed(a, "/d/a1b2.txt"), QStringLiteral("ab.txt"));
    a.set_replace_string(QStringLiteral(""));
    EXPECT_EQ(renamed(a, "/d/a1b2.txt"), QStringLiteral("ab.txt"));
}

TEST(RegularExpressionAction, APrecomposedLetterMatchesTheNameInEitherForm) {
    RegularExpressionAction a;
    a.set_search_string(kPre);
    a.set_replace_string(QStringLiteral("e"));
    EXPECT_EQ(renamed(a, "/d/caf" + kPre), QStringLiteral("cafe"));
    // The pattern is one code point and the name holds two, so a plain comparison of code units
    // would find no match.
    EXPECT_EQ(renamed(a, "/d/caf" + kDec), QStringLiteral("cafe"));
    // The record keeps the pattern as typed.
    EXPECT_EQ(a.to_h().value("search_string").toString(), kPre);
    // A name the pattern does not touch keeps its exact form.
    const QString untouched = QString::fromUtf8("a\xCC\x80x.txt");
    // The name holds an a with a separate grave accent and no é. Returning a normalized copy would
    // join the two code points, which the byte comparison would catch.
    EXPECT_EQ(renamed(a, "/d/" + untouched).toUtf8(), untouched.toUtf8());
}

TEST(RemoveTextAction, IsCaseSensitiveAndNeverTouchesTheExtension) {
    RemoveTextAction a;
    // The text occurs in the name and again as the extension. Just the first is removed, and the
    // space after it stays.
    a.set_occurrence_string(QStringLiteral("jpg"));
    EXPECT_EQ(renamed(a, "/d/jpg photo.jpg"), QStringLiteral(" photo.jpg"));
    a.set_occurrence_string(QStringLiteral("Copy"));
    EXPECT_EQ(renamed(a, "/d/copy Copy.txt"), QStringLiteral("copy .txt"));
    a.set_occurrence_string(QStringLiteral("a"));
    // Without this each a would go and leave two dashes.
    a.set_first_match_only(true);
    EXPECT_EQ(renamed(a, "/d/a-a-a"), QStringLiteral("-a-a"));
}

TEST(SetExtensionAction, NewActionRemovesExtensionsOfFilesButNotFolders) {
    QTemporaryDir dir;
    SetExtensionAction a;
    // No such file is created, so a path with nothing at it is treated as a file and loses its
    // extension.
    EXPECT_EQ(renamed(a, dir.filePath("photo.JPG")), QStringLiteral("photo"));
    // The folder really exists, which is what lets the action tell it from a file.
    EXPECT_EQ(renamed(a, dir.path()), QFileInfo(dir.path()).fileName());
    a.set_extension_string(QStringLiteral("jpg"));
    EXPECT_EQ(renamed(a, dir.filePath("photo.JPG")), QStringLiteral("photo.jpg"));
    SetExtensionAction b;
    // The unset extension must survive the reading of a record that does not mention it: it stays
    // an invalid QVariant and does not become an empty string.
    b.assign_from_h(ActionRecord{{"identifier", "set extension"}});
    EXPECT_FALSE(b.extension_string().isValid());
}

} // namespace

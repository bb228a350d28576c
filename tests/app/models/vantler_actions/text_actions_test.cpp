#include "action_test_support.h"
#include "app/models/vantler_actions/convert_case_action.h"
#include "app/models/vantler_actions/find_replace_action.h"
#include "app/models/vantler_actions/insert_character_action.h"
#include "app/models/vantler_actions/overwrite_character_action.h"
#include "app/models/vantler_actions/regular_expression_action.h"
#include "app/models/vantler_actions/remove_character_action.h"
#include "app/models/vantler_actions/remove_text_action.h"
#include "app/models/vantler_actions/set_extension_action.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kPre = QString::fromUtf8("\xC3\xA9");
const QString kDec = QString::fromUtf8("e\xCC\x81");

// The record a new action writes, and how many defaults its constructor announces.
struct NewActionCase {
    std::function<std::unique_ptr<VantlerAction>()> make;
    const char* identifier;
    const char* record;
    int announcements;
};

void PrintTo(const NewActionCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.identifier);
}

class NewActions : public ::testing::TestWithParam<NewActionCase> {};

TEST_P(NewActions, WriteTheirDefaultsAndAnnounceEachOne) {
    Announcements seen;
    auto a = GetParam().make();
    EXPECT_EQ(seen.count, GetParam().announcements);
    EXPECT_EQ(a->identifier(), QString::fromUtf8(GetParam().identifier));
    EXPECT_EQ(record_json(*a), QString::fromUtf8(GetParam().record));
}

TEST_P(NewActions, ReadBackFromTheirRecordAndRenameAlike) {
    auto a = GetParam().make();
    // Give every text setting a value so the round trip carries something.
    for (const QString& key : a->key_paths())
        if (a->property(key.toUtf8()).metaType().id() == QMetaType::QString)
            a->setProperty(key.toUtf8(), QStringLiteral("o"));
    const ActionRecord record = ActionRecord::from_json(a->to_h().to_json());
    auto b = GetParam().make();
    b->assign_from_h(record);
    EXPECT_EQ(b->to_h(), a->to_h());
    for (const char* path : {"/tmp/none/Photo.JPG", "/tmp/none/foo bar.txt", "/tmp/none/README"})
        EXPECT_EQ(renamed(*b, path, 3), renamed(*a, path, 3)) << path;
}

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
            5},
        NewActionCase{[] { return std::make_unique<RegularExpressionAction>(); },
                      "regular expression", R"({"identifier":"regular expression","file_part":0})",
                      3},
        NewActionCase{[] { return std::make_unique<RemoveTextAction>(); }, "remove text",
                      R"({"identifier":"remove text","occurrence_string":""})", 2},
        NewActionCase{[] { return std::make_unique<SetExtensionAction>(); }, "set extension",
                      R"({"identifier":"set extension"})", 0}));

TEST(CharacterActions, NewActionsLeaveNamesOrRemoveTheFirstCharacter) {
    InsertCharacterAction insert;
    OverwriteCharacterAction overwrite;
    RemoveCharacterAction remove;
    EXPECT_EQ(renamed(insert, "/d/photo.jpg"), QStringLiteral("photo.jpg"));
    EXPECT_EQ(renamed(overwrite, "/d/photo.jpg"), QStringLiteral("photo.jpg"));
    EXPECT_EQ(renamed(remove, "/d/photo.jpg"), QStringLiteral("hoto.jpg"));
}

TEST(CharacterActions, SettingsReachTheTransform) {
    InsertCharacterAction insert;
    insert.set_insert_text(QStringLiteral("X"));
    insert.set_insert_position(2);
    insert.set_insert_side(1);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdXef.jpg"));
    insert.set_file_part(3);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdXef.jpg"));
    insert.set_file_part(2);
    EXPECT_EQ(renamed(insert, "/d/abcdef.jpg"), QStringLiteral("abcdef.jXpg"));

    OverwriteCharacterAction overwrite;
    overwrite.set_overwrite_text(QStringLiteral("XY"));
    overwrite.set_overwrite_position(2);
    overwrite.set_file_part(1);
    EXPECT_EQ(renamed(overwrite, "/d/abcdef.jpg"), QStringLiteral("abXYef.jpg"));
}

TEST(CharacterActions, ATransformHandedOutDoesNotFollowLaterChanges) {
    InsertCharacterAction insert;
    insert.set_insert_text(QStringLiteral("A"));
    auto first = insert.vantler();
    insert.set_insert_text(QStringLiteral("B"));
    auto second = insert.vantler();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->stringByRenamingItemAtPath("/d/x", 0), QStringLiteral("Ax"));
    EXPECT_EQ(second->stringByRenamingItemAtPath("/d/x", 0), QStringLiteral("Bx"));
}

TEST(CharacterActions, ValuesOfTheWrongKindFromARecordFallBackToDefaults) {
    InsertCharacterAction insert;
    insert.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"characters insert","insert_text":null,"insert_position":"x"})")));
    EXPECT_EQ(renamed(insert, "/d/abc"), QStringLiteral("abc"));
    RemoveCharacterAction remove;
    remove.assign_from_h(ActionRecord::from_json(nlohmann::ordered_json::parse(
        R"({"identifier":"characters remove","remove_from_position":-5,"remove_to_position":1.9,"remove_to_side":"left"})")));
    EXPECT_EQ(renamed(remove, "/d/abcdef"), QStringLiteral("cdef"));
}

TEST(ConvertCaseAction, WorksOnTheChosenPart) {
    ConvertCaseAction a;
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("photo.JPG"));
    a.set_file_part(2);
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("Photo.jpg"));
    a.set_direction(QVariant());
    EXPECT_EQ(renamed(a, "/d/Photo.JPG"), QStringLiteral("Photo.JPG"));
}

TEST(FindReplaceAction, NewActionChangesNothingAndSettingsApply) {
    FindReplaceAction a;
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("name.jpg"));
    a.set_search_string(QStringLiteral("e.j"));
    a.set_replace_string(QStringLiteral("_"));
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("name.jpg"));
    a.set_file_part(1);
    EXPECT_EQ(renamed(a, "/d/name.jpg"), QStringLiteral("nam_pg"));
    a.set_search_string(QStringLiteral("J"));
    a.set_file_part(2);
    EXPECT_EQ(renamed(a, "/d/jay.jpg"), QStringLiteral("jay._pg"));
    a.set_case_sensitive(0); // the number 0 counts as true
    EXPECT_EQ(renamed(a, "/d/jay.jpg"), QStringLiteral("jay.jpg"));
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
    EXPECT_EQ(renamed(a, "/d/caf" + kDec), QStringLiteral("cafe"));
}

TEST(RegularExpressionAction, NewActionChangesNothingAndAMissingTemplateDeletes) {
    RegularExpressionAction a;
    EXPECT_EQ(renamed(a, "/d/a1b2.txt"), QStringLiteral("a1b2.txt"));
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
    EXPECT_EQ(renamed(a, "/d/caf" + kDec), QStringLiteral("cafe"));
    // The record keeps the pattern as typed.
    EXPECT_EQ(a.to_h().value("search_string").toString(), kPre);
    // A name the pattern does not touch keeps its exact form.
    const QString untouched = QString::fromUtf8("a\xCC\x80x.txt");
    EXPECT_EQ(renamed(a, "/d/" + untouched).toUtf8(), untouched.toUtf8());
}

TEST(RemoveTextAction, IsCaseSensitiveAndNeverTouchesTheExtension) {
    RemoveTextAction a;
    a.set_occurrence_string(QStringLiteral("jpg"));
    EXPECT_EQ(renamed(a, "/d/jpg photo.jpg"), QStringLiteral(" photo.jpg"));
    a.set_occurrence_string(QStringLiteral("Copy"));
    EXPECT_EQ(renamed(a, "/d/copy Copy.txt"), QStringLiteral("copy .txt"));
    a.set_occurrence_string(QStringLiteral("a"));
    a.set_first_match_only(true);
    EXPECT_EQ(renamed(a, "/d/a-a-a"), QStringLiteral("-a-a"));
}

TEST(SetExtensionAction, NewActionRemovesExtensionsOfFilesButNotFolders) {
    QTemporaryDir dir;
    SetExtensionAction a;
    EXPECT_EQ(renamed(a, dir.filePath("photo.JPG")), QStringLiteral("photo"));
    EXPECT_EQ(renamed(a, dir.path()), QFileInfo(dir.path()).fileName());
    a.set_extension_string(QStringLiteral("jpg"));
    EXPECT_EQ(renamed(a, dir.filePath("photo.JPG")), QStringLiteral("photo.jpg"));
    SetExtensionAction b;
    b.assign_from_h(ActionRecord{{"identifier", "set extension"}});
    EXPECT_FALSE(b.extension_string().isValid());
}

} // namespace

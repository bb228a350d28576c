/*
 * Checks how the image action stores its format and how its transforms apply it. A format may be
 * none, an empty list or a list of tokens; the first two survive a trip through a record as
 * different values, yet both leave names alone. With tokens, a name is put together from all of
 * them or not changed at all. A transform keeps the tokens it was built with, so a later change of
 * the action reaches only transforms built afterwards.
 */
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/vantler_actions/image_action.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

#include <QFile>

namespace {

using token_actions_test::Announcements;
using token_actions_test::LoadedFiles;
using ImageActionFiles = LoadedFiles;

// A new action's format is none, written as null: read back, it is none again.
TEST(ImageAction, ANullFormatReadsBackAsNoneAndLeavesNames) {
    ImageAction b;
    b.assign_from_h(ActionRecord::from_json(ImageAction().to_h().to_json()));
    EXPECT_FALSE(TokenAction::token_list(b.tag_fields()).has_value());
    EXPECT_EQ(b.vantler()->stringByRenamingItemAtPath(QStringLiteral("/a/b.jpg"), 0),
              QStringLiteral("b.jpg"));
}

TEST(ImageAction, AnEmptyFormatStaysEmptyAndLeavesNames) {
    ImageAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{}));
    const ActionRecord r = ActionRecord::from_json(a.to_h().to_json());
    // The empty list is written as a list, not as null; that keeps it apart from a format that is
    // none when it is read back.
    EXPECT_EQ(r.value("tag_fields"), QVariant(QVariantList{}));
    ImageAction b;
    b.assign_from_h(r);
    const std::optional<TokenList> tokens = TokenAction::token_list(b.tag_fields());
    ASSERT_TRUE(tokens);
    EXPECT_TRUE(tokens->isEmpty());
    EXPECT_EQ(b.vantler()->stringByRenamingItemAtPath(QStringLiteral("/a/b.jpg"), 0),
              QStringLiteral("b.jpg"));
}

TEST(ImageAction, DateTokenRecordsReadByTheImageActionBecomeImageTokens) {
    ImageAction a;
    Announcements seen(&a);
    const QVariantList records{
        QVariantMap{{"value", "dd"}, {"label", "Day"}, {"type", "format"}},
        QVariantMap{{"value", "x"}, {"label", "x"}, {"type", "literal"}},
        QVariantMap{{"value", "filename"}, {"label", "Filename"}, {"type", "variable"}}};
    // The records hold only value, label and type, so nothing in them names a token class: the
    // action that reads them decides it.
    a.assign_from_h(ActionRecord{{"identifier", "image"}, {"tag_fields", records}});
    // Reading the record announces once, not once for each of its three tokens.
    EXPECT_EQ(seen.count, 1);
    const std::optional<TokenList> tokens = TokenAction::token_list(a.tag_fields());
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(dynamic_cast<ImageToken*>((*tokens)[i].get()), nullptr);
        // Each token writes back the record it came from, even "dd", which asks for a day.
        EXPECT_EQ((*tokens)[i]->to_h(), records[i].toMap());
    }
}

TEST_F(ImageActionFiles, PixelSizeFormatRenamesImagesAndLeavesOtherFiles) {
    const QString beach = path(QStringLiteral("beach.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(beach, 40, 30));
    const QString notes = path(QStringLiteral("notes.txt"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    load({beach, notes});
    ImageAction a;
    // For the 40 by 30 image the parts join to "40 x 30 - beach", and the extension is put back
    // after them. The text file has no width, so its name stays.
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{ImageToken::width(), ImageToken::literal(" x "), ImageToken::height(),
                  ImageToken::literal(" - "), ImageToken::filename()}));
    EXPECT_EQ(rename(a, beach), QStringLiteral("40 x 30 - beach.jpg"));
    EXPECT_EQ(rename(a, notes), QStringLiteral("notes.txt"));

    // Literal text alone renames every file, image or not.
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{ImageToken::literal("pic")}));
    EXPECT_EQ(rename(a, notes), QStringLiteral("pic.txt"));

    // One placeholder the file lacks leaves the whole name, not half of it.
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{ImageToken::width(), ImageToken::literal("@"), ImageToken::latitude()}));
    EXPECT_EQ(rename(a, beach), QStringLiteral("beach.jpg"));
}

TEST(ImageAction, EachTransformKeepsTheFormatOfItsMoment) {
    ImageAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{ImageToken::literal("one")}));
    const std::unique_ptr<Vantler> first = a.vantler();
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{ImageToken::literal("two")}));
    // Both transforms are alive when the names are made, so tokens shared through the action would
    // show up as "two.c" from the first one.
    const std::unique_ptr<Vantler> second = a.vantler();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->stringByRenamingItemAtPath(QStringLiteral("/a/b.c"), 0),
              QStringLiteral("one.c"));
    EXPECT_EQ(second->stringByRenamingItemAtPath(QStringLiteral("/a/b.c"), 0),
              QStringLiteral("two.c"));
}

} // namespace

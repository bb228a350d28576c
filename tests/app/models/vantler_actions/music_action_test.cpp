#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/music_action.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

namespace {

using token_actions_test::LoadedFiles;
using MusicActionFiles = LoadedFiles;

TEST(MusicAction, NewActionHasWidthOneAndNoFormat) {
    MusicAction a;
    EXPECT_EQ(a.identifier(), QStringLiteral("music"));
    EXPECT_EQ(a.number_of_digits(), QVariant(1));
    EXPECT_FALSE(TokenAction::token_list(a.tag_fields()).has_value());
    EXPECT_EQ(a.key_paths(), (QStringList{"tag_fields", "number_of_digits"}));
    EXPECT_EQ(a.to_h().to_json().dump(),
              R"({"identifier":"music","tag_fields":null,"number_of_digits":1})");
}

TEST_F(MusicActionFiles, RecordRoundTripGivesMusicTokensThatNameFilesAlike) {
    const QString p = path(QStringLiteral("track.mp3"));
    ASSERT_TRUE(media_fixtures::write_mp3(
        p, {{"ARTIST", "Miles Davis"}, {"TITLE", "So What"}, {"TRACKNUMBER", "7/9"}}));
    load({p});
    MusicAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{MusicToken::track(), MusicToken::literal(" "), MusicToken::artist(),
                  MusicToken::literal(" - "), MusicToken::title()}));
    a.set_number_of_digits(2);
    const ActionRecord r = ActionRecord::from_json(a.to_h().to_json());
    EXPECT_EQ(r.keys(), (QStringList{"identifier", "tag_fields", "number_of_digits"}));

    MusicAction b;
    b.assign_from_h(r);
    const TokenList read = TokenAction::token_list(b.tag_fields()).value_or(TokenList());
    EXPECT_EQ(read.size(), 5);
    for (const TokenPtr& t : read)
        EXPECT_NE(dynamic_cast<MusicToken*>(t.get()), nullptr);
    EXPECT_EQ(rename(a, p), QStringLiteral("07 Miles Davis - So What.mp3"));
    EXPECT_EQ(rename(b, p), QStringLiteral("07 Miles Davis - So What.mp3"));
}

TEST_F(MusicActionFiles, TransformsZeroFillWithTheWidthOfTheMoment) {
    const QString p = path(QStringLiteral("t.flac"));
    ASSERT_TRUE(media_fixtures::write_flac(p, {{"TRACKNUMBER", "7"}}));
    load({p});
    auto a = std::make_unique<MusicAction>();
    a->set_tag_fields(TokenAction::tag_fields_value(TokenList{MusicToken::track()}));
    const std::unique_ptr<Vantler> v = a->vantler();
    const TokenList format = TokenAction::token_list(a->tag_fields()).value_or(TokenList());
    for (const TokenPtr& t : format)
        EXPECT_EQ(static_cast<MusicToken&>(*t).digit_delegate(), a->digit_delegate().lock());
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("7.flac"));
    a->set_number_of_digits(3);
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("007.flac"));
    a.reset(); // without its action the width is unknown and the digits stay as stored
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("7.flac"));
}

TEST(MusicAction, AnEmptyFormatLeavesNames) {
    MusicAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{}));
    EXPECT_EQ(a.vantler()->stringByRenamingItemAtPath(QStringLiteral("/m/s.mp3"), 0),
              QStringLiteral("s.mp3"));
}

} // namespace

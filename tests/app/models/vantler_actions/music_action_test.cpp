/*
 * Checks the zero fill of track numbers and the empty format. Track tokens ask the action for the
 * width each time they expand, through a link that does not keep the action alive.
 */
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/music_action.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

namespace {

using token_actions_test::LoadedFiles;
using MusicActionFiles = LoadedFiles;

TEST_F(MusicActionFiles, TransformsZeroFillWithTheWidthOfTheMoment) {
    const QString p = path(QStringLiteral("t.flac"));
    ASSERT_TRUE(media_fixtures::write_flac(p, {{"TRACKNUMBER", "7"}}));
    load({p});
    auto a = std::make_unique<MusicAction>();
    a->set_tag_fields(TokenAction::tag_fields_value(TokenList{MusicToken::track()}));
    const std::unique_ptr<Vantler> v = a->vantler();
    const TokenList format = TokenAction::token_list(a->tag_fields()).value_or(TokenList());
    // Each token must point at this very action's delegate. The cast is unchecked and relies on
    // the format holding music tokens only, as set above.
    for (const TokenPtr& t : format)
        EXPECT_EQ(static_cast<MusicToken&>(*t).digit_delegate(), a->digit_delegate().lock());
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("7.flac"));
    a->set_number_of_digits(3);
    // The transform was built before the width changed, yet 7 becomes 007: the width is looked up
    // while renaming.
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

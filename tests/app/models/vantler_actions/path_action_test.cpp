/*
 * Checks how the path action joins the name of a folder above an item to the item's own name. The
 * level picks the folder, the direction its side and the separator the text between them. Unusable
 * settings end in two ways: a wrong level counts as 0, while an unset separator or an unknown
 * direction leaves the name alone.
 */
#include "app/models/vantler_actions/path_action.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

namespace {

using token_actions_test::Announcements;

// Builds a new transform for each call, so the settings of that moment apply.
QString rename(PathAction& a, const char* path) {
    return a.vantler()->stringByRenamingItemAtPath(QString::fromUtf8(path), 0);
}

TEST(PathAction, FolderNamesBeforeOrAfterTheName) {
    const struct {
        int level;
        int direction;
        const char* separator;
        const char* path;
        const char* expected;
    } cases[] = {
        {0, 0, " - ", "/Photos/Holidays/beach.jpg", "Holidays - beach.jpg"},
        {1, 0, " - ", "/Photos/Holidays/beach.jpg", "Photos - beach.jpg"},
        {2, 0, " - ", "/Photos/Holidays/beach.jpg", "/ - beach.jpg"},
        {3, 0, " - ", "/Photos/Holidays/beach.jpg", "beach.jpg"},
        {0, 1, " - ", "/Photos/Holidays/beach.jpg", "beach - Holidays.jpg"},
        {0, 0, "", "/Photos/Holidays/beach.jpg", "Holidaysbeach.jpg"},
        {0, 0, " - ", "/Photos/Holidays/README", "Holidays - README"},
        {0, 0, " - ", "/Photos/Holidays/.profile", "Holidays - .profile"},
        {0, 0, " - ", "/Photos/Holidays", "Photos - Holidays"},
    };
    for (const auto& c : cases) {
        PathAction a;
        a.set_level(c.level);
        a.set_direction(c.direction);
        a.set_separator(QString::fromUtf8(c.separator));
        EXPECT_EQ(rename(a, c.path), QString::fromUtf8(c.expected)) << c.path << " " << c.level;
    }
}

TEST(PathAction, AnUnsetSeparatorLeavesNamesAndReadsBackAsTheDefault) {
    PathAction a;
    a.set_separator(QVariant());
    EXPECT_EQ(rename(a, "/Photos/Holidays/beach.jpg"), QStringLiteral("beach.jpg"));
    const ActionRecord r = a.to_h();
    // An unset separator is left out of the record, so the reader cannot tell it from one never
    // written and keeps its default.
    EXPECT_FALSE(r.contains("separator"));
    PathAction b;
    b.assign_from_h(r);
    EXPECT_EQ(b.separator().toString(), QStringLiteral(" - "));
}

TEST(PathAction, AnInvalidDirectionFromARecordIsLoggedAndLeavesNames) {
    PathAction a;
    a.assign_from_h(ActionRecord::from_json(
        nlohmann::ordered_json::parse(R"({"identifier":"path","direction":2})")));
    // The capture starts after the record is read, so the one line expected comes from renaming.
    LogCapture log;
    EXPECT_EQ(rename(a, "/Photos/Holidays/beach.jpg"), QStringLiteral("beach.jpg"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().front(), QStringLiteral("Invalid direction 2"));
}

TEST(PathAction, ALevelOfTheWrongKindCountsAsTheEnclosingFolder) {
    for (const QVariant& level : {QVariant(QStringLiteral("x")), QVariant(-2), QVariant()}) {
        PathAction a;
        a.set_level(level);
        EXPECT_EQ(rename(a, "/Photos/Holidays/beach.jpg"), QStringLiteral("Holidays - beach.jpg"));
    }
}

TEST(PathAction, ChangingTheLevelAnnouncesOnceAndTheNextTransformUsesIt) {
    PathAction a;
    Announcements seen(&a);
    // Setting the level by its property name must announce just as a change through the setter
    // would.
    a.setProperty("level", 2);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(rename(a, "/Photos/Holidays/beach.jpg"), QStringLiteral("/ - beach.jpg"));
}

} // namespace

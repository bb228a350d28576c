/*
 * Checks that a path token names a folder above an item, chosen by a level stored as the token's
 * value. Expansion depends on the path alone; the name passed in is a filler.
 */
#include "app/models/tokens/path_token.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

std::optional<QString> folder(const QVariant& level, const QString& path) {
    return PathToken::path_token(level)->expand(QStringLiteral("x"), path);
}

TEST(PathToken, IsAFormatTokenWithTheLevelAndAnEmptyLabel) {
    const TokenPtr t = PathToken::path_token(2);
    EXPECT_EQ(t->value(), QVariant(2));
    EXPECT_EQ(t->label().toString(), QString());
    EXPECT_EQ(t->type().toString(), QStringLiteral("format"));
}

TEST(PathToken, LevelsCountFoldersUpFromTheItem) {
    const QString p = QStringLiteral("/Photos/Holidays/beach.jpg");
    // Level 0 is the folder holding the item. Level 2 reaches the root, shown as "/", and level 3
    // lies beyond it and gives nothing.
    EXPECT_EQ(folder(0, p), std::optional<QString>(QStringLiteral("Holidays")));
    EXPECT_EQ(folder(1, p), std::optional<QString>(QStringLiteral("Photos")));
    EXPECT_EQ(folder(2, p), std::optional<QString>(QStringLiteral("/")));
    EXPECT_EQ(folder(3, p), std::nullopt);
    EXPECT_EQ(folder(0, QStringLiteral("/beach.jpg")), std::optional<QString>(QStringLiteral("/")));
    EXPECT_EQ(folder(1.0, p), std::optional<QString>(QStringLiteral("Photos")));
}

TEST(PathToken, LevelsThatAreNoWholeNumberOfZeroOrMoreGiveNothing) {
    const QString p = QStringLiteral("/Photos/Holidays/beach.jpg");
    // The text "1" and true would both convert to 1, but the level must already be a number.
    for (const QVariant& level :
         {QVariant(-1), QVariant(0.5), QVariant(QStringLiteral("1")), QVariant(), QVariant(true)})
        EXPECT_EQ(folder(level, p), std::nullopt) << level.toString().toStdString();
}

} // namespace

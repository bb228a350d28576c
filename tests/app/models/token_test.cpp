/*
 * Exercises what tokens of different classes share: making them, expanding them against a file
 * name and path, storing them as records and comparing them. A token starts from a static
 * constructor or from a stored record, is held by a TokenPtr, and gives text from expand(), or an
 * empty optional when it has none. The type name in the record chooses literal, variable or format
 * behaviour, while the class comes from whichever class does the reading. Mime data carries the
 * same records, so the class is again settled on reading.
 */
#include "app/models/token.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

TEST(Token, LiteralKeepsTextAsValueAndLabelAndExpandsToIt) {
    const TokenPtr t = Token::literal(QStringLiteral("/"));
    EXPECT_EQ(t->value().toString(), QStringLiteral("/"));
    EXPECT_EQ(t->label().toString(), QStringLiteral("/"));
    EXPECT_TRUE(t->is_literal());
    EXPECT_EQ(t->to_h().value(QStringLiteral("type")).toString(), QStringLiteral("literal"));
    EXPECT_EQ(t->expand(QStringLiteral("name"), QStringLiteral("/a/name.txt")),
              std::optional<QString>(QStringLiteral("/")));
}

TEST(Token, FilenameStandsForTheNamePartEvenWhenSubstitutionsCarryAFilename) {
    TokenSubstitutions subs;
    // A decoy: the name argument "part" has to win over the "other" stored here.
    subs.values.insert(QStringLiteral("filename"), QStringLiteral("other"));
    const TokenPtr t = Token::filename();
    EXPECT_TRUE(t->is_variable());
    EXPECT_EQ(t->label().toString(), QStringLiteral("Filename"));
    EXPECT_EQ(t->expand(QStringLiteral("part"), QStringLiteral("/x/part.jpg"), subs),
              std::optional<QString>(QStringLiteral("part")));
}

TEST(Token, AVariableOtherThanFilenameExpandsToNothingEvenWithADate) {
    TokenSubstitutions subs;
    subs.date = QDateTime::currentDateTime();
    const TokenPtr t = Token::variable(QStringLiteral("date"));
    EXPECT_EQ(t->label().toString(), QString());
    EXPECT_EQ(t->expand(QStringLiteral("part"), QStringLiteral("/p"), subs), std::nullopt);
}

TEST(Token, ClassConstructorsMakeTokensOfTheClassTheyAreCalledOn) {
    const TokenPtr t = DateTimeToken::filename();
    // Calling filename() through DateTimeToken yields that class, yet the type is still variable,
    // so it expands to the name and needs no date.
    EXPECT_NE(dynamic_cast<DateTimeToken*>(t.get()), nullptr);
    EXPECT_TRUE(t->is_variable());
    EXPECT_EQ(t->expand(QStringLiteral("IMG_1"), QStringLiteral("/a/IMG_1.jpg")),
              std::optional<QString>(QStringLiteral("IMG_1")));
}

TEST(Token, FormatTokenOfTheBaseClassThrowsSubclassesMustOverride) {
    const TokenPtr t =
        Token::from_h(QVariantMap{{QStringLiteral("value"), QStringLiteral("x")},
                                  {QStringLiteral("label"), QStringLiteral("x")},
                                  {QStringLiteral("type"), QStringLiteral("format")}});
    ASSERT_TRUE(t);
    try {
        // The type "format" leads to the rendering that subclasses supply, which a plain Token
        // lacks, so this call has to throw. If it returns, FAIL() ends the test.
        t->expand(QStringLiteral("a"), QStringLiteral("/a"));
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Subclasses must override this method");
    }
}

TEST(Token, RecordsAreReadByTypeNameExactlyAndWrittenBackAsRead) {
    const QVariantMap capitalised{{QStringLiteral("value"), QStringLiteral("x")},
                                  {QStringLiteral("label"), QStringLiteral("x")},
                                  {QStringLiteral("type"), QStringLiteral("Literal")}};
    // Type names match case-sensitively, so "Literal" is neither literal nor variable. ImageToken
    // does the reading because a base token of this kind would throw at the expansion below.
    const TokenPtr t = ImageToken::from_h(capitalised);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->is_literal());
    EXPECT_FALSE(t->is_variable());
    EXPECT_EQ(t->to_h(), capitalised);
    // It expands as a format token: an image token looking up "x" on a missing file.
    EXPECT_EQ(t->expand(QStringLiteral("a"), QStringLiteral("/nonexistent/a.jpg")), std::nullopt);

    const TokenPtr lit =
        Token::from_h(QVariantMap{{QStringLiteral("type"), QStringLiteral("literal")},
                                  {QStringLiteral("value"), QStringLiteral("v")}});
    ASSERT_TRUE(lit);
    EXPECT_TRUE(lit->is_literal());
    EXPECT_FALSE(lit->label().isValid()); // absent stays absent, not a default
    EXPECT_EQ(lit->to_h().value(QStringLiteral("type")).toString(), QStringLiteral("literal"));
}

TEST(Token, ARecordWithoutValueGivesALiteralThatExpandsToNothing) {
    // The type name alone is enough to make a token. The missing value shows up at expansion as no
    // text at all, not as an empty string.
    const TokenPtr t =
        Token::from_h(QVariantMap{{QStringLiteral("type"), QStringLiteral("literal")}});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->expand(QStringLiteral("a"), QStringLiteral("/a")), std::nullopt);
}

TEST(Token, RecordsThatAreNoTokenRecordsGiveNoTokenAndAreLogged) {
    // Has to exist before the first bad record is read. The three failures are no map, a map
    // without a type, and a type that is not text, with one log line each.
    LogCapture log;
    EXPECT_EQ(Token::from_h(QStringLiteral("not a dictionary")), nullptr);
    EXPECT_EQ(Token::from_h(QVariantMap{{QStringLiteral("value"), QStringLiteral("x")}}), nullptr);
    EXPECT_EQ(Token::from_h(QVariantMap{{QStringLiteral("type"), 3}}), nullptr);
    EXPECT_EQ(log.lines().size(), 3);
    // An unusable element does not spoil the list: three go in, 42 is dropped, and the other two
    // keep their order.
    const TokenList list = Token::token_class().from_h_list(
        {QVariantMap{{QStringLiteral("type"), QStringLiteral("literal")},
                     {QStringLiteral("value"), QStringLiteral("a")}},
         42,
         QVariantMap{{QStringLiteral("type"), QStringLiteral("variable")},
                     {QStringLiteral("value"), QStringLiteral("filename")}}});
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0]->is_literal());
    EXPECT_TRUE(list[1]->is_variable());
}

TEST(Token, PasteboardRoundTripKeepsFieldsAndTheReaderDecidesTheClass) {
    const TokenPtr width = ImageToken::width();
    QMimeData data;
    TokenClass::write_to_mime_data({width}, data);
    EXPECT_TRUE(data.hasText());
    EXPECT_TRUE(data.text().contains(QStringLiteral("<plist")));

    const TokenList same = ImageToken::token_class().read_from_mime_data(data);
    ASSERT_EQ(same.size(), 1);
    EXPECT_NE(dynamic_cast<ImageToken*>(same[0].get()), nullptr);
    EXPECT_EQ(same[0]->to_h(), width->to_h());

    // The same data read through DateTimeToken gives a DateTimeToken with the width token's record
    // unchanged, so stored tokens are not bound to the class that wrote them.
    const TokenList other = DateTimeToken::token_class().read_from_mime_data(data);
    ASSERT_EQ(other.size(), 1);
    EXPECT_NE(dynamic_cast<DateTimeToken*>(other[0].get()), nullptr);
    EXPECT_EQ(other[0]->to_h(), width->to_h());
}

TEST(Token, SeveralTokensTravelTogetherAndPlainTextGivesNone) {
    QMimeData data;
    TokenClass::write_to_mime_data(
        {Token::literal(QStringLiteral("a")), Token::filename(), DateTimeToken::year_field(false)},
        data);
    const TokenList back = DateTimeToken::token_class().read_from_mime_data(data);
    // The indexing below needs all three. Order survives the trip, so index 2 is the year token
    // with its pattern.
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[2]->value().toString(), QStringLiteral("YYYY"));

    // Having text is not enough; text that is no property list gives an empty list.
    QMimeData plain;
    plain.setText(QStringLiteral("just text"));
    EXPECT_TRUE(Token::token_class().read_from_mime_data(plain).isEmpty());
}

TEST(Token, BaseEqualityIsIdentity) {
    const TokenPtr a = Token::literal(QStringLiteral("x"));
    // Same text, different object. The base class tells them apart, whereas DateTimeToken and
    // ImageToken compare content.
    const TokenPtr b = Token::literal(QStringLiteral("x"));
    EXPECT_TRUE(a->isEqual(*a));
    EXPECT_FALSE(a->isEqual(*b));
}

} // namespace

/*
 * Renames paths with transforms built from lists of tokens, whose expansions are joined into a new
 * part while the extension stays. The tests separate a token that gives empty text, which counts
 * as a result, from one that gives nothing, which leaves the old name. They also follow the data
 * tokens work from: the part handed on by earlier actions in a chain, and the values a
 * substitutions block returns for the item. Errors thrown on the way must end in the log and not
 * reach the caller.
 */
#include "app/core/chain_vantler.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/vantlers/token_vantler.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString rename(const Vantler& v, const QString& path) {
    return v.stringByRenamingItemAtPath(path, 0);
}

TokenPtr lit(const char* s) {
    return Token::literal(QString::fromUtf8(s));
}

// A format token that gives nothing.
class NothingToken : public Token {
public:
    // The type is set to a format token, and the expansion below returns no value, which is
    // different from returning an empty string.
    NothingToken() { initialize(QStringLiteral("n"), QStringLiteral("n"), FormatType); }
    std::optional<QString> expand_placeholder(const RenameItem&,
                                              const TokenSubstitutions&) const override {
        return std::nullopt;
    }
};

// Appends "-1" to the name without extension.
class AppendOne : public Vantler {
public:
    QString stringByRenamingString(const QString& part, const QString&, quint64) const override {
        return part + QStringLiteral("-1");
    }
};

TEST(TokenVantler, FormatsBuildTheNameWithoutItsExtension) {
    // No tokens at all keep the name. One token without a value drops the whole result, so "x"
    // followed by NothingToken still gives "a.txt" and not "x.txt". An empty literal is a value,
    // and alone it leaves ".txt".
    const struct {
        TokenList tokens;
        const char* path;
        const char* expected;
    } cases[] = {
        {{}, "/f/a.txt", "a.txt"},
        {{lit("x")}, "/f/a.txt", "x.txt"},
        {{lit("x")}, "/f/b.txt", "x.txt"},
        {{Token::filename()}, "/f/a.txt", "a.txt"},
        {{lit("Trip"), lit(" "), Token::filename()}, "/f/beach.jpg", "Trip beach.jpg"},
        {{lit("x"), std::make_shared<NothingToken>()}, "/f/a.txt", "a.txt"},
        {{lit("")}, "/f/a.txt", ".txt"},
        {{lit("v"), lit("")}, "/f/README", "v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rename(TokenVantler(c.tokens), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(TokenVantler, TheEmptyLiteralAloneGivesAnEmptyPartNotTheOldOne) {
    TokenVantler v({lit("")});
    // A null and an empty QString compare equal, so this asks only that the old part "a" is not
    // returned.
    EXPECT_EQ(v.stringByRenamingString(QStringLiteral("a"), QStringLiteral("/a.txt"), 0),
              QString());
}

TEST(TokenVantler, FilenameIsThePartAsEarlierActionsMadeIt) {
    auto append = std::make_shared<AppendOne>();
    // The part goes from "a" to "a-1" to "a-1!". If the filename token read the path instead, the
    // result would be "a!.txt".
    auto tokens = std::make_shared<TokenVantler>(TokenList{Token::filename(), lit("!")});
    ChainVantler chain({append, tokens});
    EXPECT_EQ(rename(chain, QStringLiteral("/f/a.txt")), QStringLiteral("a-1!.txt"));
}

TEST(TokenVantler, TheSubstitutionsBlockIsAskedOncePerTokenAndFeedsDateTokens) {
    int calls = 0;
    // Four of the seven tokens need no date, yet the block is called for them too, hence the 7
    // below. The flag on the month and day fields gives two digits, 01 and 05, and the slashes
    // between them stay in the name.
    TokenVantler v({DateTimeToken::filename(), lit(" "), DateTimeToken::year_field(false), lit("/"),
                    DateTimeToken::month_field(true), lit("/"), DateTimeToken::day_field(true)},
                   [&calls](const RenameItem& item) -> std::optional<TokenSubstitutions> {
                       ++calls;
                       EXPECT_EQ(item.path(), QStringLiteral("/f/holiday.jpg"));
                       TokenSubstitutions s;
                       s.date = QDateTime(QDate(2012, 1, 5), QTime(15, 9, 2), Qt::LocalTime);
                       return s;
                   });
    EXPECT_EQ(rename(v, QStringLiteral("/f/holiday.jpg")),
              QStringLiteral("holiday 2012/01/05.jpg"));
    EXPECT_EQ(calls, 7);
}

TEST(TokenVantler, ABlockThatGivesNothingMeansNoSubstitutions) {
    // Without a substitution the day token has no date and gives nothing, so the literal "a" is
    // dropped as well.
    TokenVantler v({lit("a"), DateTimeToken::day_field(true)},
                   [](const RenameItem&) { return std::optional<TokenSubstitutions>(); });
    EXPECT_EQ(rename(v, QStringLiteral("/f/n.txt")), QStringLiteral("n.txt"));
}

TEST(TokenVantler, FailuresInsideAnExpansionLeaveThePartAndAreLogged) {
    LogCapture log;
    // The exception comes from the block, before any text is made, and the rename must still
    // return the old name.
    TokenVantler failing_block({lit("a")},
                               [](const RenameItem&) -> std::optional<TokenSubstitutions> {
                                   throw std::invalid_argument("invalid date value 5");
                               });
    EXPECT_EQ(rename(failing_block, QStringLiteral("/f/n.txt")), QStringLiteral("n.txt"));
    // A format token built from plain data is of the base class, whose expansion fails because no
    // subclass supplies it.
    const TokenPtr base_format =
        Token::from_h(QVariantMap{{"value", "x"}, {"label", "x"}, {"type", "format"}});
    TokenVantler failing_token({base_format});
    EXPECT_EQ(rename(failing_token, QStringLiteral("/f/m.txt")), QStringLiteral("m.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid date value 5")));
    EXPECT_TRUE(log.contains(QStringLiteral("Subclasses must override this method")));
}

} // namespace

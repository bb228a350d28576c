/*
 * Checks the four case conversions of ConvertCaseVantler, chosen by a number from 0 to 3: lower,
 * upper, each word capitalised, and first letter only. One table feeds direction and part to
 * stringByRenamingString, and a last test goes through a file path.
 */
#include "app/models/vantlers/convert_case_vantler.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // No value and an unknown number such as 4 both leave the part unchanged.
    std::optional<qint64> direction;
    QString part;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    using case_printer::plain;
    *os << "direction ";
    // An empty optional must not be dereferenced, so it is printed as a word.
    if (c.direction)
        *os << *c.direction;
    else
        *os << "(none)";
    *os << " of " << plain(c.part);
}

class Converts : public ::testing::TestWithParam<Case> {};

TEST_P(Converts, GiveTheExpectedCase) {
    ConvertCaseVantler v;
    v.setDirection(GetParam().direction);
    EXPECT_EQ(v.stringByRenamingString(GetParam().part, "", 0), GetParam().expected);
}

// Direction 3 lowers everything and raises the first letter it meets, skipping digits and spaces:
// "2024 ANNUAL REPORT" gives "2024 Annual report". Later sentences stay lower, as in "The end. new
// start". Some literals are split because a hex escape would swallow a following C, c or e as
// another digit. Upper case may lengthen the part: six letters become "STRASSE".
INSTANTIATE_TEST_SUITE_P(Cases, Converts,
                         ::testing::Values(Case{0, "hELLO wORLD", "hello world"},
                                           Case{1, "hELLO wORLD", "HELLO WORLD"},
                                           Case{2, "hELLO wORLD", "Hello World"},
                                           Case{3, "hELLO wORLD", "Hello world"},
                                           Case{3, "THE END. NEW START", "The end. new start"},
                                           Case{3, "2024 ANNUAL REPORT", "2024 Annual report"},
                                           Case{3,
                                                QString::fromUtf8("\xC3\xA9"
                                                                  "COLE"),
                                                QString::fromUtf8("\xC3\x89"
                                                                  "cole")},
                                           Case{3,
                                                QString::fromUtf8("\xC3\x89"
                                                                  "COLE"),
                                                QString::fromUtf8("\xC3\x89"
                                                                  "cole")},
                                           Case{3, "123-456", "123-456"}, Case{4, "MiXed", "MiXed"},
                                           Case{std::nullopt, "MiXed", "MiXed"}, Case{0, "", ""},
                                           // Full, locale-independent mappings.
                                           Case{1,
                                                QString::fromUtf8("stra\xC3\x9F"
                                                                  "e"),
                                                "STRASSE"},
                                           Case{0, QString::fromUtf8("\xC3\x89T\xC3\x89"),
                                                QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
                                           Case{0, "TITLE", "title"},
                                           Case{2, "the quick-brown fox", "The Quick-Brown Fox"}));

TEST(ConvertCaseVantler, WorksOnItsFilePart) {
    ConvertCaseVantler v;
    v.setDirection(ConvertCaseVantler::VTLowerCase);
    // Only the extension is handed to the conversion, so the capital P of the base name survives.
    v.setFilePart(VTFilePartExtensionOnly);
    EXPECT_EQ(v.stringByRenamingItemAtPath("/p/Photo.JPG", 0), QStringLiteral("Photo.jpg"));
}

} // namespace

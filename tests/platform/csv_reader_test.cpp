/*
 * Checks how CSV text is split into rows, how its encoding is worked out, and what a refusal looks
 * like. Most tests hand bytes to the reader through `parse`; the encoding tests call decode alone,
 * and the last one goes through a file on disk. A malformed input is refused as a whole: `ok` is
 * false, there are no rows, and `line` and `error` tell where and why.
 */
#include "platform/csv_reader.h"
#include "support/case_printer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::CsvReader;

namespace {

// With `keys` set, the first line names the columns and fixes how many fields each later record
// must have; otherwise it is a row like the others.
CsvReader::Result parse(const QByteArray& bytes, bool keys = false) {
    CsvReader::Options o;
    o.first_line_as_keys = keys;
    return CsvReader::read_data(bytes, o);
}

TEST(CsvReader, FieldsAreRawTextAndBlankLinesAreSkipped) {
    const auto r = parse("a.txt,b.txt\r\n\r\n\nc.txt, d.txt ,\"e,f\"\n\"q\"\"x\"\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[0], (QStringList{"a.txt", "b.txt"}));
    // Spaces and quotes stay part of the field. The quotes still do their work, though: the comma
    // in "e,f" does not split it.
    EXPECT_EQ(r.rows[1], (QStringList{"c.txt", " d.txt ", "\"e,f\""}));
    EXPECT_EQ(r.rows[2], (QStringList{"\"q\"\"x\""}));
}

TEST(CsvReader, QuotedFieldsMayHoldLineBreaks) {
    // There is no line break at the end, so the last record has to be closed by the end of the
    // input.
    const auto r = parse("\"a\nb\",c");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows.value(0), (QStringList{"\"a\nb\"", "c"}));
}

TEST(CsvReader, TrailingCommaGivesAnEmptyField) {
    // value(0) gives an empty list when there is no row, so a failed parse shows as a mismatch and
    // not as an access out of range. The second check has the comma as the very last byte.
    EXPECT_EQ(parse("a.txt,\n").rows.value(0), (QStringList{"a.txt", ""}));
    EXPECT_EQ(parse("a.txt,").rows.value(0), (QStringList{"a.txt", ""}));
}

// A malformed file yields no rows, and says on which line it goes wrong and why: the line a
// record starts on, counting blank lines, CR LF once and the breaks inside a quoted field.
TEST(CsvReader, MalformedFilesYieldNoRowsAndTellTheLineAndWhy) {
    struct Case {
        QByteArray bytes;
        bool keys;
        int line;
        const char* why;
    };
    const Case cases[] = {
        {"a,b\r\n\r\n\"a\"x,b\n", false, 3, "a closing quote is followed by"},
        {"a,b\n\"q\nr\",s\n\"open,b\nc,d\n", false, 4, "a quoted field is never closed"},
        {"Old,New\n\na.txt,b.txt\nc.txt\n", true, 4, "it has 1 fields where the first line has 2"},
    };
    for (const Case& c : cases) {
        const auto r = parse(c.bytes, c.keys);
        EXPECT_FALSE(r.ok) << c.bytes.toStdString();
        EXPECT_TRUE(r.rows.isEmpty());
        EXPECT_EQ(r.line, c.line) << c.bytes.toStdString();
        // Only the start of the reason is compared, so details may follow it.
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.why))) << r.error.toStdString();
    }
    EXPECT_EQ(parse("a,b\n").line, 0) << "no line for a file that reads";
}

TEST(CsvReader, HeaderKeysAndFieldCounts) {
    auto r = parse("Old,New\na.txt,b.txt\n", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.keys, (QStringList{"Old", "New"}));
    // The header is given in `keys` alone and does not count as a row.
    EXPECT_EQ(r.rows, (QList<QStringList>{{"a.txt", "b.txt"}}));
    r = parse("Old,New\na.txt,b.txt\nc.txt\n", true);
    EXPECT_FALSE(r.ok);
    // The good record before the short one is dropped too, so a caller never works with half a
    // file.
    EXPECT_TRUE(r.rows.isEmpty());
    // Without keys the counts may differ.
    EXPECT_TRUE(parse("Old,New\na.txt,b.txt\nc.txt\n").ok);
}

struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.name);
}

// One test for each encoding, so that a failure names the encoding it concerns.
class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, DecodeByMarkOrContent) {
    EXPECT_EQ(CsvReader::decode(GetParam().bytes), GetParam().expected) << GetParam().name;
}

const QString kCafe = QString::fromUtf8("caf\xC3\xA9");

// The mark of UTF-16LE, FF FE, is also the start of the UTF-32LE mark FF FE 00 00, so the longer
// one has to be tried first. The lengths are given where the bytes contain zeros, which would end
// a C string. "caf" stands in a literal of its own because its letters are hex digits and would be
// read as part of the escape before it. In the last case 0x80, 0x9C and 0x85 are €, œ and … in
// Windows-1252 but control characters in Latin-1, which tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    ::testing::Values(EncodingCase{"utf8 bom",
                                   QByteArray("\xEF\xBB\xBF"
                                              "caf\xC3\xA9"),
                                   kCafe},
                      EncodingCase{"utf8", QByteArray("caf\xC3\xA9"), kCafe},
                      EncodingCase{"utf16le",
                                   QByteArray("\xFF\xFE"
                                              "c\0a\0f\0\xE9\0",
                                              10),
                                   kCafe},
                      EncodingCase{"utf16be", QByteArray("\xFE\xFF\0c\0a\0f\0\xE9", 10), kCafe},
                      EncodingCase{"utf32le",
                                   QByteArray("\xFF\xFE\0\0"
                                              "c\0\0\0"
                                              "a\0\0\0",
                                              12),
                                   "ca"},
                      EncodingCase{"utf32be", QByteArray("\0\0\xFE\xFF\0\0\0c", 8), "c"},
                      // Neither marked nor UTF-8: the legacy encoding of files on Linux.
                      EncodingCase{"windows-1252", QByteArray("r\xE9sum\xE9 \x80\x9C\x85"),
                                   QString::fromUtf8("r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"
                                                     "\xC5\x93\xE2\x80\xA6")}));

TEST(CsvReader, TheLegacyEncodingFallbackIsLogged) {
    // Created before the call, so that it is listening when decode logs.
    LogCapture log;
    // E9 announces a UTF-8 character of three bytes, but a full stop follows, so the bytes cannot
    // be UTF-8. The decoded text is not needed here.
    CsvReader::decode(QByteArray("caf\xE9.txt"));
    EXPECT_TRUE(log.lines().contains("unable to determine stream encoding; assuming Windows-1252"));
}

TEST(CsvReader, AUtf8CharacterCutAtThe512thByteStillReadsAsUtf8) {
    // The bytes C3 A9 are numbers 512 and 513. A check that looks at the first 512 bytes sees half
    // a character there and must not take it for proof that the text is not UTF-8.
    QByteArray bytes(511, 'a');
    bytes += "\xC3\xA9";
    EXPECT_EQ(CsvReader::decode(bytes), QString(511, u'a') + QChar(0xE9));
}

// What is no regular file is refused at once: see the robustness tests' table of file readers.
TEST(CsvReader, ReadsAFileAndRefusesAMissingOne) {
    QTemporaryDir dir;
    EXPECT_FALSE(CsvReader::read_file(dir.filePath("missing.csv"), {}).ok);

    const QString file = dir.filePath("ok.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\n");
    // Closing writes out what QFile still buffers; without it the reader could find the file
    // empty.
    f.close();
    EXPECT_EQ(CsvReader::read_file(file, {}).rows.value(0), (QStringList{"a", "b"}));
}

} // namespace

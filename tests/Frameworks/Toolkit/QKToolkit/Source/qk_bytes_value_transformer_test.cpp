/*
 * Checks how a byte count becomes display text: unit, rounding, decimal separator and the wording
 * for a size not yet known. A table drives textForByteCount with a mode and a count; separate
 * tests cover QVariant input and the static formatBytes. The table expects a decimal point, so it
 * relies on a default locale that uses one, and the locale test restores the default it changes.
 */
#include "qk_bytes_value_transformer.h"

#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

namespace {

struct SizeCase {
    // Mode 1 counts 1024 bytes to the kilobyte; the other modes tried here count 1000.
    int mode;
    quint64 count;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase. Without it a failing case could be shown as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << "mode " << c.mode << " count " << c.count;
}

class ByteCountText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteCountText, MatchesUnitsAndRounding) {
    QKBytesValueTransformer t;
    t.setMode(GetParam().mode);
    EXPECT_EQ(t.textForByteCount(GetParam().count), QString::fromUtf8(GetParam().text))
        << "mode " << GetParam().mode << " count " << GetParam().count;
}

// The unit is chosen before rounding. In mode 2, 999999 is below 1000000 and stays in KB, where
// 999.999 rounds to 1000.0 rather than moving up to 1.0 MB. In mode 1, 1023 is still plain bytes
// and 1536 / 1024 gives 1.5 KB.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteCountText,
    ::testing::Values(SizeCase{2, 0, "0 bytes"}, SizeCase{2, 1, "1 byte"}, SizeCase{1, 1, "1 byte"},
                      SizeCase{2, 532, "532 bytes"}, SizeCase{2, 999, "999 bytes"},
                      SizeCase{2, 1000, "1.0 KB"}, SizeCase{1, 1000, "1000 bytes"},
                      SizeCase{1, 1023, "1023 bytes"}, SizeCase{1, 1024, "1.0 KB"},
                      SizeCase{1, 1536, "1.5 KB"}, SizeCase{2, 999999, "1000.0 KB"},
                      SizeCase{2, 1000000, "1.0 MB"}, SizeCase{2, 1400000, "1.4 MB"},
                      SizeCase{2, 5000000000ULL, "5.0 GB"}, SizeCase{2, 2500000000000ULL, "2.5 TB"},
                      // Terabytes are the last unit.
                      SizeCase{2, 1000000000000000ULL, "1000.0 TB"}, SizeCase{1, 1048576, "1.0 MB"},
                      // Mode 0 and unknown modes use 1000 bytes to the kilobyte here.
                      SizeCase{0, 1000, "1.0 KB"}, SizeCase{0, 1536, "1.5 KB"},
                      SizeCase{7, 1000, "1.0 KB"}, SizeCase{-3, 999, "999 bytes"},
                      // The largest count means "still computing".
                      SizeCase{2, std::numeric_limits<quint64>::max(), "Calculating size\u2026"}));

TEST(BytesValueTransformer, KilobyteSizePerMode) {
    QKBytesValueTransformer t;
    // A new transformer counts in thousands before any mode is set.
    EXPECT_EQ(t.kilobyteSize(), 1000u);
    t.setMode(1);
    EXPECT_EQ(t.kilobyteSize(), 1024u);
    t.setMode(2);
    EXPECT_EQ(t.kilobyteSize(), 1000u);
    t.setMode(42);
    EXPECT_EQ(t.kilobyteSize(), 1000u);
}

TEST(BytesValueTransformer, TransformedValueReadsNumbersAndNone) {
    QKBytesValueTransformer t;
    EXPECT_FALSE(t.transformedValue(QVariant()).isValid());
    // As an unsigned 64-bit number, -1 is the largest count, so it reads as "still computing" too.
    EXPECT_EQ(t.transformedValue(QVariant(qint64(-1))).toString(),
              QString::fromUtf8("Calculating size\u2026"));
    EXPECT_EQ(t.transformedValue(QVariant(QKBytesValueTransformerCalculatingSize)).toString(),
              QString::fromUtf8("Calculating size\u2026"));
    EXPECT_EQ(t.transformedValue(QVariant(std::numeric_limits<quint64>::max())).toString(),
              QString::fromUtf8("Calculating size\u2026"));
    EXPECT_EQ(t.transformedValue(QVariant(532)).toString(), QStringLiteral("532 bytes"));
    // With the default mode, 1536 / 1000 = 1.536, which rounds to 1.5.
    EXPECT_EQ(t.transformedValue(QVariant(quint64(1536))).toString(), QStringLiteral("1.5 KB"));
    // Text that is not a number gives an invalid value rather than "0 bytes".
    EXPECT_FALSE(t.transformedValue(QVariant(QStringLiteral("many"))).isValid());
    EXPECT_FALSE(QKBytesValueTransformer::allowsReverseTransformation());
}

TEST(BytesValueTransformer, FormatBytesUsesThousands) {
    // There is no mode to set here: 1024 / 1000 = 1.024 is shown as 1.0.
    EXPECT_EQ(QKBytesValueTransformer::formatBytes(1024), QStringLiteral("1.0 KB"));
    EXPECT_EQ(QKBytesValueTransformer::formatBytes(999999), QStringLiteral("1000.0 KB"));
}

TEST(BytesValueTransformer, DecimalSeparatorFollowsLocale) {
    // Copies the current default locale. The checks below are EXPECTs, which do not return early,
    // so the restore at the end is reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QKBytesValueTransformer t;
    t.setMode(1);
    EXPECT_EQ(t.textForByteCount(1536), QStringLiteral("1,5 KB"));
    // No group separator, even where the locale has one.
    EXPECT_EQ(QKBytesValueTransformer::formatBytes(999999), QStringLiteral("1000,0 KB"));
    QLocale::setDefault(saved);
}

} // namespace

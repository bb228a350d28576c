/*
 * Compares the stored-record archiver and unarchiver with QDataStream itself. A helper writes
 * reference bytes through Qt; the first test holds the archiver's output against them and gives
 * them to the unarchiver, and the second gives the unarchiver damaged or unsupported input and
 * expects no result. Because both tests build on the helper, the two functions are measured
 * against Qt's layout and not merely against each other.
 */
#include "platform/stored_record.h"

#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

#include <limits>

using platform::archive_stored_record;
using platform::unarchive_stored_record;

namespace {

QByteArray written_by_qdatastream(const QVariantMap& m) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The byte layout depends on the stream version, so it is fixed here; with the default, the
    // reference could change with the Qt in use.
    out.setVersion(QDataStream::Qt_6_4);
    out << m;
    return data;
}

} // namespace

TEST(StoredRecord, ReadsBackWhatQDataStreamWrites) {
    const QVariantMap records[] = {
        {},
        {{QStringLiteral("DividerPosition"), 0.45}},
        {{QStringLiteral("b"), true},
         {QStringLiteral("i"), -7},
         {QStringLiteral("u"), 7u},
         {QStringLiteral("l"), std::numeric_limits<qint64>::min()},
         {QStringLiteral("ul"), std::numeric_limits<qulonglong>::max()},
         {QStringLiteral("d"), -0.0},
         {QStringLiteral("s"), QStringLiteral("Zürich 🙂")},
         {QStringLiteral("empty"), QString()},
         {QStringLiteral("nothing"), QVariant()},
         {QString(), 1}},
    };
    for (const QVariantMap& record : records) {
        // Bytes tell more than values: -0.0 equals 0.0 as a double, so a lost sign would show only
        // here.
        EXPECT_EQ(archive_stored_record(record), written_by_qdatastream(record));
        const auto back = unarchive_stored_record(written_by_qdatastream(record));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
        // QVariant compares numbers across types, so 7u read back as a signed 7 would pass the
        // check above; the type ids catch it.
        for (auto it = record.cbegin(); it != record.cend(); ++it)
            EXPECT_EQ(back->value(it.key()).typeId(), it.value().typeId())
                << it.key().toStdString();
    }
}

TEST(StoredRecord, RefusesWhatIsNotARecordOfPlainValues) {
    const QByteArray good = written_by_qdatastream({{QStringLiteral("k"), 0.5}});
    // Each case breaks one thing: "truncated" drops the last byte of a good record, "trailing
    // bytes" adds one after it, and the last cases are well formed but hold a type that is
    // refused.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"short count", QByteArray::fromHex("0000")},
        {"truncated", good.left(good.size() - 1)},
        {"trailing bytes", good + QByteArray(1, '\0')},
        {"huge key", QByteArray::fromHex("00000001fffffff00044")},
        {"odd key length", QByteArray::fromHex("00000001000000030044000000000000")},
        {"huge string value", QByteArray::fromHex("00000001000000020044"
                                                  "0000000a00ffffff000041")},
        {"huge count", QByteArray::fromHex("7fffffff000000000000000000")},
        {"list claiming 0xFFFFFFF0 items", QByteArray::fromHex("00000001000000020044"
                                                               "0000000900fffffff0")},
        {"nested map", written_by_qdatastream({{QStringLiteral("m"), QVariantMap{{"x", 1}}}})},
        {"list", written_by_qdatastream({{QStringLiteral("l"), QVariantList{1}}})},
        {"byte array", written_by_qdatastream({{QStringLiteral("b"), QByteArray("x")}})},
        {"user type", QByteArray::fromHex("00000001000000020044"
                                          "0000010000")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(unarchive_stored_record(c.bytes)) << c.what;
}

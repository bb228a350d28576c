/*
 * Checks that binary property lists are read back faithfully and that broken ones are refused with
 * an empty result instead of a crash or an endless walk. Well-formed input comes from a PlistValue
 * tree passed through write_binary_plist. Object graphs that a tree cannot express, such as
 * cycles, shared objects and dangling references, are put together by index with RawPlist, and
 * other damage is patched into the bytes of a valid list. Where a test passes an error string, a
 * refusal must also fill it, and some tests look for a word in it to make sure the intended check
 * did the refusing.
 */
#include "platform/binary_property_list.h"

#include "support/binary_plist_writer.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using platform::BinaryPropertyListReader;
using platform::PlistValue;
using T = PlistValue::Type;
using test_plist::RawPlist;

TEST(BinaryPropertyList, ReadsEveryAcceptedClassBackFromAWrittenTree) {
    // A fixed moment in UTC, so the result does not depend on the time zone of the machine that
    // runs the test.
    const QDateTime when = QDateTime(QDate(2012, 12, 31), QTime(23, 30), QTimeZone::utc());
    const PlistValue top = PlistValue::from_dictionary({
        {QStringLiteral("null"), PlistValue::null_value()},
        {QStringLiteral("yes"), PlistValue::from_bool(true)},
        {QStringLiteral("no"), PlistValue::from_bool(false)},
        {QStringLiteral("small"), PlistValue::from_integer(7)},
        {QStringLiteral("wide"), PlistValue::from_integer(70000)},
        {QStringLiteral("negative"), PlistValue::from_integer(-3)},
        {QStringLiteral("real"), PlistValue::from_real(2.5)},
        {QStringLiteral("date"), PlistValue::from_date(when)},
        {QStringLiteral("data"), PlistValue::from_data(QByteArray("\x00\x01\xff", 3))},
        {QStringLiteral("ascii"), PlistValue::from_string(QStringLiteral("Find & Replace"))},
        {QStringLiteral("unicode"), PlistValue::from_string(QStringLiteral("Café – 日本"))},
        {QStringLiteral("long"), PlistValue::from_string(QString(40, QLatin1Char('x')))},
        {QStringLiteral("uid"), PlistValue::from_uid(12)},
        {QStringLiteral("list"),
         PlistValue::from_array({PlistValue::from_integer(1), PlistValue::from_string("a")})},
    });
    QString error;
    const auto read = BinaryPropertyListReader::read(test_plist::write_binary_plist(top), &error);
    ASSERT_TRUE(read) << error.toStdString();
    // The lookups below dereference what find returns, so the test stops here if the top value is
    // no dictionary.
    ASSERT_TRUE(read->is(T::Dictionary));
    EXPECT_EQ(read->dictionary.size(), top.dictionary.size());
    EXPECT_TRUE(read->find("null")->is(T::Null));
    EXPECT_TRUE(read->find("yes")->is(T::Bool));
    EXPECT_TRUE(read->find("yes")->boolean);
    EXPECT_FALSE(read->find("no")->boolean);
    // Booleans stay apart from integers.
    EXPECT_TRUE(read->find("small")->is(T::Integer));
    EXPECT_EQ(read->find("small")->integer, 7);
    // 70000 is above 65535, the largest value two bytes can hold, so this one needs a wider
    // integer than 7 does.
    EXPECT_EQ(read->find("wide")->integer, 70000);
    EXPECT_EQ(read->find("negative")->integer, -3);
    EXPECT_DOUBLE_EQ(read->find("real")->real, 2.5);
    EXPECT_EQ(read->find("date")->date, when);
    // The length is spelled out because the data begins with a zero byte, where a plain C string
    // would end and leave nothing to compare.
    EXPECT_EQ(read->find("data")->data, QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(read->find("ascii")->string, QStringLiteral("Find & Replace"));
    EXPECT_EQ(read->find("unicode")->string, QStringLiteral("Café – 日本"));
    // A marker byte has room for lengths up to 14; a string of 40 characters has its length in a
    // separate integer after the marker, which is another path through the reader.
    EXPECT_EQ(read->find("long")->string.size(), 40);
    EXPECT_TRUE(read->find("uid")->is(T::Uid));
    EXPECT_EQ(read->find("uid")->uid, 12u);
    ASSERT_EQ(read->find("list")->array.size(), 2u);
    EXPECT_EQ(read->find("list")->array[1].string, QStringLiteral("a"));

    // Keys keep file order.
    EXPECT_EQ(read->dictionary.front().first, QStringLiteral("null"));
    // Sorted keys would run from "ascii" to "yes", so "null" at the front and "list" at the back
    // can only come from the order in the file.
    EXPECT_EQ(read->dictionary.back().first, QStringLiteral("list"));
}

TEST(BinaryPropertyList, ConvertsToPlainQtValues) {
    const PlistValue top = PlistValue::from_dictionary(
        {{QStringLiteral("n"), PlistValue::from_integer(0)},
         {QStringLiteral("b"), PlistValue::from_bool(false)},
         {QStringLiteral("l"), PlistValue::from_array({PlistValue::null_value()})}});
    const auto v = platform::plist_to_variant(top);
    ASSERT_TRUE(v);
    const QVariantMap m = v->toMap();
    // The types are compared and not the values, because a QVariant holding 0 and one holding
    // false both convert to the same number and would hide a mix-up.
    EXPECT_EQ(m.value("n").typeId(), QMetaType::LongLong);
    EXPECT_EQ(m.value("b").typeId(), QMetaType::Bool);
    ASSERT_EQ(m.value("l").toList().size(), 1);
    // A null becomes an invalid QVariant but keeps its place, so the list still has one item.
    EXPECT_FALSE(m.value("l").toList().front().isValid());

    QString error;
    // A UID has no plain Qt counterpart here, so the conversion gives no value and says why, where
    // it could have passed for an ordinary integer.
    EXPECT_FALSE(platform::plist_to_variant(PlistValue::from_uid(1), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// The smallest useful list, an array of a string and an integer: three objects, with the array
// first, directly after the 8-byte header. The damage done below relies on that order.
QByteArray valid_small() {
    return test_plist::write_binary_plist(PlistValue::from_array(
        {PlistValue::from_string(QStringLiteral("abc")), PlistValue::from_integer(5)}));
}

// Overwrites the 8-byte trailer field at `field` (0 count, 1 top, 2 table offset).
QByteArray with_trailer_field(QByteArray b, int field, quint64 v) {
    // The trailer is the last 32 bytes of the file, and its last 24 are three 8-byte fields. Field
    // 1, the top object, therefore starts 16 bytes before the end.
    const qsizetype pos = b.size() - 24 + field * 8;
    // The fields are big-endian, so the highest byte goes first: i = 7 writes bits 56 to 63 at
    // `pos`, and i = 0 writes the lowest byte at `pos + 7`. The value 99 becomes seven zero bytes
    // and then 0x63.
    for (int i = 7; i >= 0; --i)
        b[pos + (7 - i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

TEST(BinaryPropertyList, RejectsMalformedFilesWithoutReadingOutOfBounds) {
    const QByteArray good = valid_small();
    // If the undamaged list did not read, the refusals below would prove nothing about the damage.
    ASSERT_TRUE(BinaryPropertyListReader::read(good));

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Counted from the end, byte 26 holds the size of an entry in the offset table and byte 25 the
    // size of an object reference. A size of 9 does not fit a 64-bit integer, and a size of 0
    // could not tell one object from another.
    QByteArray bad_offset_size = good;
    bad_offset_size[good.size() - 26] = 9;
    QByteArray bad_ref_size = good;
    bad_ref_size[good.size() - 25] = 0;
    QByteArray bad_marker = good;
    // Byte 8 is the first after the header, so this changes the marker of the top array.
    bad_marker[8] = static_cast<char>(0xC2); // a set
    QByteArray huge_length = good;
    // The first object is the array: claim far more items than exist.
    huge_length[8] = static_cast<char>(0xAF);
    // The low half of 0xAF says that the count follows as an integer of its own; 0x13 announces
    // eight bytes, and they hold 2^63 - 1. Adding such a count to a position in the file would
    // overflow a signed 64-bit number, so the check has to be made without that sum.
    huge_length.insert(9, QByteArray("\x13\x7f\xff\xff\xff\xff\xff\xff\xff", 9));

    // The list has three objects and well under a hundred bytes, so a count of 1,000,000, a top
    // index of 99 and a table offset of 2^30 all lie outside it. An offset of 3 lies inside the
    // file but within the 8-byte header, where no table can be.
    const std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"header only", QByteArray("bplist00")},
        {"wrong magic", QByteArray("bplist01") + good.mid(8)},
        {"truncated", good.left(good.size() - 1)},
        {"offset size out of range", bad_offset_size},
        {"reference size zero", bad_ref_size},
        {"object count zero", with_trailer_field(good, 0, 0)},
        {"object count past table", with_trailer_field(good, 0, 1'000'000)},
        {"top past count", with_trailer_field(good, 1, 99)},
        {"table offset past file", with_trailer_field(good, 2, 1u << 30)},
        {"table offset in header", with_trailer_field(good, 2, 3)},
        {"unsupported marker", bad_marker},
        {"length past the end", huge_length},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a reason left from the case before cannot satisfy
        // the check.
        QString error;
        EXPECT_FALSE(BinaryPropertyListReader::read(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(BinaryPropertyList, RejectsReferenceCyclesAndOutOfRangeReferences) {
    RawPlist cyclic;
    // Each array needs the index of the other, so `a` is added empty and gets its reference to `b`
    // once that exists.
    const int a = cyclic.add_array({});
    const int b = cyclic.add_array({a});
    cyclic.set_array(a, {b});
    QString error;
    EXPECT_FALSE(BinaryPropertyListReader::read(cyclic.write(a), &error));
    // A limit on nesting would stop this walk too; the word shows that the cycle itself was
    // noticed.
    EXPECT_TRUE(error.contains(QStringLiteral("cycle"))) << error.toStdString();

    RawPlist self;
    const int s = self.add_array({});
    // The shortest cycle: an array whose only item is itself.
    self.set_array(s, {s});
    EXPECT_FALSE(BinaryPropertyListReader::read(self.write(s)));

    RawPlist dangling;
    // Only one object is added, so index 5 refers to nothing.
    const int d = dangling.add_array({5});
    EXPECT_FALSE(BinaryPropertyListReader::read(dangling.write(d), &error));

    // The same object referenced twice is a shared value, not a cycle.
    RawPlist shared;
    // A check that merely remembered every object seen would refuse this list. Only an object met
    // again while it is still being read closes a cycle.
    const int str = shared.add(PlistValue::from_string(QStringLiteral("x")));
    const int arr = shared.add_array({str, str});
    const auto read = BinaryPropertyListReader::read(shared.write(arr));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->array.size(), 2u);
}

TEST(BinaryPropertyList, BoundsNestingAndTheNumberOfValuesBuilt) {
    RawPlist deep;
    // `inner` is always the index of the outermost array so far, so each turn wraps one more level
    // around the integer and the last index is the top object.
    int inner = deep.add(PlistValue::from_integer(1));
    for (int i = 0; i < 300; ++i)
        inner = deep.add_array({inner});
    QString error;
    EXPECT_FALSE(BinaryPropertyListReader::read(deep.write(inner), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deep"))) << error.toStdString();

    // Each level refers twice to the one below: 2^40 values if expanded naively.
    RawPlist wide;
    // The file stays tiny, 41 objects, while the values double at each level: 2, 4, 8 and so on,
    // 1024 after ten levels and about 10^12 after forty. Neither the file's size nor its depth
    // gives this away, so the values built have to be counted. The reason expected below is the
    // number and not the depth, so forty levels must not be too deep.
    int level = wide.add(PlistValue::from_integer(1));
    for (int i = 0; i < 40; ++i)
        level = wide.add_array({level, level});
    EXPECT_FALSE(BinaryPropertyListReader::read(wide.write(level), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too many"))) << error.toStdString();
}

TEST(BinaryPropertyList, RejectsNonStringAndDuplicateDictionaryKeys) {
    RawPlist numeric_key;
    // Keys are stored as object references like values are, so the format itself does not stop a
    // key from being an integer; the reader has to look at its type.
    const int k = numeric_key.add(PlistValue::from_integer(1));
    const int v = numeric_key.add(PlistValue::from_integer(2));
    const int d = numeric_key.add_dictionary({{k, v}});
    EXPECT_FALSE(BinaryPropertyListReader::read(numeric_key.write(d)));

    RawPlist dup;
    const int key = dup.add(PlistValue::from_string(QStringLiteral("a")));
    const int val = dup.add(PlistValue::from_integer(2));
    // Both entries refer to the same key object. Sharing an object is allowed, as the array above
    // shows, so the refusal must come from the repeated key.
    const int dd = dup.add_dictionary({{key, val}, {key, val}});
    EXPECT_FALSE(BinaryPropertyListReader::read(dup.write(dd)));
}

// Every build checks the answers; the address sanitizer's build also checks that no read went
// out of bounds on the way to them.
TEST(BinaryPropertyList, RefusesEveryTruncationAndAnswersEveryBitFlipConsistently) {
    // The small tree mixes a dictionary, an array, a non-ASCII string, an integer wider than one
    // byte and a real, so the damage below reaches several kinds of object.
    const QByteArray good = test_plist::write_binary_plist(PlistValue::from_dictionary(
        {{QStringLiteral("title"), PlistValue::from_string(QStringLiteral("Größe"))},
         {QStringLiteral("n"),
          PlistValue::from_array({PlistValue::from_integer(300), PlistValue::from_real(1.5)})}}));
    ASSERT_TRUE(BinaryPropertyListReader::read(good));
    // Cut anywhere, the trailer that locates every object is gone or wrong.
    for (qsizetype len = 0; len < good.size(); ++len) {
        QString error;
        EXPECT_FALSE(BinaryPropertyListReader::read(good.left(len), &error)) << "cut at " << len;
        EXPECT_FALSE(error.isEmpty()) << "cut at " << len;
    }
    // A flipped bit may still leave a valid list (a changed character, a changed number); what
    // is refused is refused with a reason, and the same bytes always give the same answer.
    int refused = 0;
    for (qsizetype i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray b = good;
            // The exclusive or changes exactly one bit of the copy; the next turn starts from the
            // intact bytes again.
            b[i] = static_cast<char>(b[i] ^ (1 << bit));
            QString error;
            const std::optional<PlistValue> first = BinaryPropertyListReader::read(b, &error);
            // The second read passes no error string, so it also shows that asking for the reason
            // does not change the answer.
            const std::optional<PlistValue> again = BinaryPropertyListReader::read(b);
            EXPECT_EQ(first.has_value(), again.has_value()) << "byte " << i << " bit " << bit;
            if (first) {
                // A successful read must leave the string empty, or a caller could take leftover
                // text for a failure.
                EXPECT_TRUE(error.isEmpty()) << "byte " << i << " bit " << bit;
                EXPECT_EQ(first->type, again->type) << "byte " << i << " bit " << bit;
            } else {
                // Counted so that the loop cannot pass with a reader that accepts nearly
                // everything: on average more than one of the eight flips of a byte has to be
                // refused.
                ++refused;
                EXPECT_FALSE(error.isEmpty()) << "byte " << i << " bit " << bit;
            }
        }
    // The header, the markers, the offsets and the trailer are all checked.
    EXPECT_GT(refused, good.size()) << "of " << good.size() * 8 << " flipped bits";
}

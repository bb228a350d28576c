/*
 * Feeds hand-built keyed archives to the decoder and checks both what it returns and what it
 * refuses. The builder collects classes and objects in a table, where they refer to one another by
 * index, and writes the bytes once a top-level key is set. The decoder takes those bytes and
 * resolves a key on request. An empty optional means refusal, with the reason in error(); an
 * optional holding an invalid QVariant means nil or a missing key.
 */
#include "platform/keyed_archive_decoder.h"

#include "support/binary_plist_writer.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using platform::KeyedArchiveDecoder;
using platform::PlistValue;
using test_plist::ArchiveBuilder;

namespace {
// Wraps an index returned by the builder as a UID, the plist type through which archived objects
// refer to one another. A plain integer would be read as a number, not as a reference.
PlistValue uid(int i) {
    return PlistValue::from_uid(static_cast<quint64>(i));
}
} // namespace

TEST(KeyedArchiveDecoder, DecodesAnArchivedPresetDictionary) {
    const QDateTime when = QDateTime(QDate(2010, 5, 1), QTime(8, 0), QTimeZone::utc());
    const QVariantMap preset{
        {"title", "Holiday"},
        {"selectedFilePart", 2},
        {"config", QVariantMap{{"classNames", QVariantList{"SearchReplaceVantler"}},
                               {"configs", QVariantList{QVariantMap{{"searchString", "a"},
                                                                    {"searchRegEx", false},
                                                                    {"step", 1.5}}}}}},
        {"blob", QByteArray("xyz")},
        {"when", when},
    };
    // The helper files the whole map under the top-level key "config". The map has an entry of
    // that name too, so the value read from m further down is the nested one.
    KeyedArchiveDecoder decoder(test_plist::keyed_archive(preset));
    ASSERT_TRUE(decoder.valid()) << decoder.error().toStdString();
    const auto v = decoder.decode_object_for_key(QStringLiteral("config"));
    ASSERT_TRUE(v) << decoder.error().toStdString();
    const QVariantMap m = v->toMap();
    EXPECT_EQ(m.value("title").toString(), QStringLiteral("Holiday"));
    // The type is checked as well as the value: the int 2 that went in comes back as a 64-bit
    // integer, and toLongLong() alone would also accept a string or a double.
    EXPECT_EQ(m.value("selectedFilePart").typeId(), QMetaType::LongLong);
    EXPECT_EQ(m.value("selectedFilePart").toLongLong(), 2);
    EXPECT_EQ(m.value("blob").toByteArray(), QByteArray("xyz"));
    EXPECT_EQ(m.value("when").toDateTime(), when);
    const QVariantMap config = m.value("config").toMap();
    EXPECT_EQ(config.value("classNames").toList(), QVariantList{"SearchReplaceVantler"});
    const QVariantMap first = config.value("configs").toList().value(0).toMap();
    // toBool() would turn a number 0 into false too, so the type check is what shows that a
    // boolean stays distinct from an integer.
    EXPECT_EQ(first.value("searchRegEx").typeId(), QMetaType::Bool);
    EXPECT_FALSE(first.value("searchRegEx").toBool());
    EXPECT_DOUBLE_EQ(first.value("step").toDouble(), 1.5);
}

TEST(KeyedArchiveDecoder, NilAndMissingKeysGiveAnInvalidValue) {
    ArchiveBuilder b;
    b.set_top(QStringLiteral("config"), uid(0)); // "$null"
    KeyedArchiveDecoder decoder(b.write());
    ASSERT_TRUE(decoder.valid());
    auto v = decoder.decode_object_for_key(QStringLiteral("config"));
    // The optional must be engaged although there is no value: nil is a successful answer, and an
    // empty optional is kept for archives that are refused.
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isValid());
    v = decoder.decode_object_for_key(QStringLiteral("other"));
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isValid());

    ArchiveBuilder n;
    const int cls = n.add_class(QStringLiteral("NSNull"));
    // An archived NSNull carries nothing but its class reference, so the decoder has to recognise
    // it by class name. It ends as the same invalid value as a reference to index 0.
    const int obj = n.add_object(PlistValue::from_dictionary({{"$class", uid(cls)}}));
    n.set_top(QStringLiteral("config"), uid(obj));
    KeyedArchiveDecoder nd(n.write());
    v = nd.decode_object_for_key(QStringLiteral("config"));
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isValid());
}

TEST(KeyedArchiveDecoder, ReadsMutableStringAndDataForms) {
    ArchiveBuilder b;
    const int scls = b.add_class(QStringLiteral("NSMutableString"));
    const int dcls = b.add_class(QStringLiteral("NSMutableData"));
    // Here the text sits under NS.string in an object with a class of its own, unlike the bare
    // string objects added in other cases. The data object below does the same with NS.data.
    const int s = b.add_object(PlistValue::from_dictionary(
        {{"NS.string", PlistValue::from_string("é")}, {"$class", uid(scls)}}));
    const int d = b.add_object(PlistValue::from_dictionary(
        {{"NS.data", PlistValue::from_data("\x01")}, {"$class", uid(dcls)}}));
    const int acls = b.add_class(QStringLiteral("NSMutableArray"));
    // Putting both objects in one mutable array lets a single decode cover the three mutable
    // classes, and the list positions show that order is kept.
    const int a = b.add_object(PlistValue::from_dictionary(
        {{"NS.objects", PlistValue::from_array({uid(s), uid(d)})}, {"$class", uid(acls)}}));
    b.set_top(QStringLiteral("config"), uid(a));
    KeyedArchiveDecoder decoder(b.write());
    const auto v = decoder.decode_object_for_key(QStringLiteral("config"));
    ASSERT_TRUE(v) << decoder.error().toStdString();
    EXPECT_EQ(v->toList().value(0).toString(), QStringLiteral("é"));
    EXPECT_EQ(v->toList().value(1).toByteArray(), QByteArray("\x01"));
}

TEST(KeyedArchiveDecoder, RefusesArchivesItCannotTrust) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> cases;

    {
        ArchiveBuilder b; // a class outside the plain value classes
        const int cls = b.add_class(QStringLiteral("NSSortDescriptor"));
        const int o = b.add_object(PlistValue::from_dictionary({{"$class", uid(cls)}}));
        b.set_top("config", uid(o));
        cases.push_back({"foreign class", b.write()});
    }
    {
        ArchiveBuilder b; // a reference past $objects
        b.set_top("config", uid(99));
        cases.push_back({"top reference out of range", b.write()});
    }
    {
        ArchiveBuilder b; // an array that contains itself
        const int cls = b.add_class(QStringLiteral("NSArray"));
        // An empty object is added first to obtain its index; the slot is then overwritten with an
        // array whose one element is that same index. Without the two steps the object could not
        // name itself.
        const int self = b.add_object(PlistValue());
        b.object(self) = PlistValue::from_dictionary(
            {{"NS.objects", PlistValue::from_array({uid(self)})}, {"$class", uid(cls)}});
        b.set_top("config", uid(self));
        cases.push_back({"cycle", b.write()});
    }
    {
        ArchiveBuilder b; // keys and objects of different lengths
        const int cls = b.add_class(QStringLiteral("NSDictionary"));
        const int k = b.add_object(PlistValue::from_string("k"));
        // One key against no objects: pairing them up by index would run past the end of the
        // objects.
        const int o =
            b.add_object(PlistValue::from_dictionary({{"NS.keys", PlistValue::from_array({uid(k)})},
                                                      {"NS.objects", PlistValue::from_array({})},
                                                      {"$class", uid(cls)}}));
        b.set_top("config", uid(o));
        cases.push_back({"unbalanced dictionary", b.write()});
    }
    {
        ArchiveBuilder b; // a dictionary key that is not a string
        const int cls = b.add_class(QStringLiteral("NSDictionary"));
        const int k = b.add_object(PlistValue::from_integer(3));
        // The integer serves as both key and value, so the lengths match, one and one, and the
        // type of the key is what is left to refuse.
        const int o = b.add_object(
            PlistValue::from_dictionary({{"NS.keys", PlistValue::from_array({uid(k)})},
                                         {"NS.objects", PlistValue::from_array({uid(k)})},
                                         {"$class", uid(cls)}}));
        b.set_top("config", uid(o));
        cases.push_back({"numeric key", b.write()});
    }
    {
        ArchiveBuilder b; // an object whose class reference is not a UID
        const int o = b.add_object(PlistValue::from_dictionary({{"$class", PlistValue()}}));
        b.set_top("config", uid(o));
        cases.push_back({"class not a reference", b.write()});
    }
    {
        ArchiveBuilder b; // nesting far past the limit
        const int cls = b.add_class(QStringLiteral("NSArray"));
        int inner = b.add_object(PlistValue::from_integer(1));
        // Each round wraps the previous object in a one-element array, so the final index is the
        // outermost of 200 arrays around the integer.
        for (int i = 0; i < 200; ++i)
            inner = b.add_object(PlistValue::from_dictionary(
                {{"NS.objects", PlistValue::from_array({uid(inner)})}, {"$class", uid(cls)}}));
        b.set_top("config", uid(inner));
        cases.push_back({"too deep", b.write()});
    }
    {
        ArchiveBuilder b; // 40 levels, each referring twice to the one below: 2^40 values
        const int cls = b.add_class(QStringLiteral("NSArray"));
        int inner = b.add_object(PlistValue::from_string("leaf"));
        // Each round adds one object to the archive but doubles the expanded size: 2 leaves after
        // one round, 4 after two, 8 after three. The file stays tiny, so its byte size gives no
        // hint of the cost of expanding it.
        for (int i = 0; i < 40; ++i)
            inner = b.add_object(PlistValue::from_dictionary(
                {{"NS.objects", PlistValue::from_array({uid(inner), uid(inner)})},
                 {"$class", uid(cls)}}));
        b.set_top("config", uid(inner));
        cases.push_back({"shared references", b.write()});
    }
    {
        ArchiveBuilder b; // a deep object met first near the top, then again far down
        const int cls = b.add_class(QStringLiteral("NSArray"));
        auto array_of = [&](std::vector<PlistValue> items) {
            return b.add_object(PlistValue::from_dictionary(
                {{"NS.objects", PlistValue::from_array(std::move(items))}, {"$class", uid(cls)}}));
        };
        int deep = b.add_object(PlistValue::from_integer(1));
        for (int i = 0; i < 100; ++i)
            deep = array_of({uid(deep)});
        int far = deep;
        for (int i = 0; i < 60; ++i)
            far = array_of({uid(far)});
        // The outer array lists the 100-level object first, then the same object under 60 more
        // arrays, some 160 levels down. A result kept from the first meeting must therefore still
        // have its own height counted where it is used again, or the nesting limit could be passed
        // unnoticed.
        b.set_top("config", uid(array_of({uid(deep), uid(far)})));
        cases.push_back({"shared object reused too deep", b.write()});
    }
    {
        ArchiveBuilder b;
        b.set_archiver(QStringLiteral("SomethingElse"));
        // A reference to index 0 decodes as nil in an ordinary archive, so the archiver name is
        // what causes the refusal here.
        b.set_top("config", uid(0));
        cases.push_back({"other archiver", b.write()});
    }
    // Bytes that are no binary plist still go through the constructor; the failure shows up later
    // as an empty optional and an error text.
    cases.push_back({"not a plist", QByteArray("<plist/>")});

    for (const Case& c : cases) {
        KeyedArchiveDecoder decoder(c.bytes);
        // valid() is not asked first, because some cases can fail while the archive is being
        // opened and others while objects are being followed. Callers see the same outcome for
        // both: no value and a non-empty error.
        const auto v = decoder.decode_object_for_key(QStringLiteral("config"));
        EXPECT_FALSE(v) << c.what;
        EXPECT_FALSE(decoder.error().isEmpty()) << c.what;
    }
}

TEST(KeyedArchiveDecoder, SharedObjectsDecodeOnceToEqualValues) {
    ArchiveBuilder b;
    const int cls = b.add_class(QStringLiteral("NSArray"));
    int inner = b.add_object(PlistValue::from_string("leaf"));
    QVariant expected = QStringLiteral("leaf");
    // Twelve doublings give 2^12 = 4096 leaves, and 8191 values with the arrays counted, from 13
    // objects besides the class. This is the accepted counterpart of the 40-level case, so a lower
    // limit on values would break it. The expected value is built in step with the archive.
    for (int i = 0; i < 12; ++i) {
        inner = b.add_object(PlistValue::from_dictionary(
            {{"NS.objects", PlistValue::from_array({uid(inner), uid(inner)})},
             {"$class", uid(cls)}}));
        expected = QVariantList{expected, expected};
    }
    b.set_top("config", uid(inner));
    KeyedArchiveDecoder decoder(b.write());
    const auto v = decoder.decode_object_for_key(QStringLiteral("config"));
    ASSERT_TRUE(v) << decoder.error().toStdString();
    EXPECT_EQ(*v, expected);
    // The same decoder answers a second key on its own count of values.
    EXPECT_TRUE(decoder.decode_object_for_key(QStringLiteral("config")));
}

/*
 * Turns value trees into binary property-list bytes by way of a flat table of objects that name
 * each other by index. write_binary_plist flattens a tree into a RawPlist, whose write method lays
 * out the objects, their offsets and the trailer. ArchiveBuilder works one level higher: it
 * collects an archive's $objects, linked by Uid values, and hands the finished root dictionary to
 * write_binary_plist. References are written unchecked, so a table can hold a cycle or an index
 * past its end.
 */
#include "support/binary_plist_writer.h"

#include <QDateTime>

#include <cstring>
#include <functional>

namespace test_plist {

using platform::PlistValue;
using T = PlistValue::Type;

namespace {

// Appends the low n bytes of v, highest first: 0x1234 with n = 2 gives 12 34. Higher bytes are
// dropped, so the caller must choose n large enough.
void put_be(QByteArray& out, quint64 v, int n) {
    for (int i = n - 1; i >= 0; --i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Only widths that are powers of two are returned, because length markers store the width as its
// base-2 logarithm. 255 takes one byte, 256 takes two, and 70000 takes four.
int bytes_for(quint64 v) {
    if (v <= 0xFF)
        return 1;
    if (v <= 0xFFFF)
        return 2;
    if (v <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

// The high half of the marker is the object type and the low half its length. A low half of 15
// means that the length follows as an integer object, so 15 itself already needs the long form. An
// ASCII string of 20 characters starts 5F 10 14, and an array of 300 items starts AF 11 01 2C.
void put_marker_with_length(QByteArray& out, int hi, quint64 n) {
    if (n < 15) {
        out.append(static_cast<char>((hi << 4) | static_cast<int>(n)));
        return;
    }
    out.append(static_cast<char>((hi << 4) | 0xF));
    const int b = bytes_for(n);
    const int nib = b == 1 ? 0 : b == 2 ? 1 : b == 4 ? 2 : 3;
    out.append(static_cast<char>(0x10 | nib));
    put_be(out, n, b);
}

void put_scalar(QByteArray& out, const PlistValue& v) {
    switch (v.type) {
    case T::Null:
        out.append('\x00');
        break;
    case T::Bool:
        out.append(v.boolean ? '\x09' : '\x08');
        break;
    case T::Integer:
        // The one- and two-byte forms are read as unsigned, so a negative number must take all
        // eight bytes: -1 becomes 13 and eight FF bytes. Values above 65535 take eight bytes too.
        if (v.integer >= 0 && v.integer <= 0xFF) {
            out.append('\x10');
            put_be(out, static_cast<quint64>(v.integer), 1);
        } else if (v.integer >= 0 && v.integer <= 0xFFFF) {
            out.append('\x11');
            put_be(out, static_cast<quint64>(v.integer), 2);
        } else {
            out.append('\x13');
            put_be(out, static_cast<quint64>(v.integer), 8);
        }
        break;
    case T::Real: {
        out.append('\x23');
        quint64 raw;
        // Copies the bit pattern of the double; put_be then fixes the byte order whatever the
        // host's is.
        std::memcpy(&raw, &v.real, 8);
        put_be(out, raw, 8);
        break;
    }
    case T::Date: {
        out.append('\x33');
        // Property-list dates count seconds from their own epoch, so the offset from the Unix
        // epoch is taken off. Dividing by 1000.0 keeps the milliseconds as a fraction.
        const double secs = v.date.toMSecsSinceEpoch() / 1000.0 - platform::kPlistEpochOffset;
        quint64 raw;
        std::memcpy(&raw, &secs, 8);
        put_be(out, raw, 8);
        break;
    }
    case T::Data:
        put_marker_with_length(out, 0x4, static_cast<quint64>(v.data.size()));
        out.append(v.data);
        break;
    case T::String: {
        // One character above 0x7F switches the whole string to UTF-16. The length then counts
        // 16-bit units, not bytes or characters: a lone emoji is a surrogate pair, written as 62
        // and four bytes.
        bool ascii = true;
        for (QChar c : v.string)
            if (c.unicode() > 0x7F)
                ascii = false;
        if (ascii) {
            put_marker_with_length(out, 0x5, static_cast<quint64>(v.string.size()));
            out.append(v.string.toLatin1());
        } else {
            put_marker_with_length(out, 0x6, static_cast<quint64>(v.string.size()));
            for (QChar c : v.string)
                put_be(out, c.unicode(), 2);
        }
        break;
    }
    case T::Uid: {
        const int b = bytes_for(v.uid);
        // A Uid marker holds the byte count less one, not the logarithm used for integers: 300 is
        // written as 81 01 2C.
        out.append(static_cast<char>(0x80 | (b - 1)));
        put_be(out, v.uid, b);
        break;
    }
    // Containers need reference numbers, which only RawPlist::write has. One passed to
    // RawPlist::add would take a table slot but write no bytes.
    case T::Array:
    case T::Dictionary:
        break;
    }
}

} // namespace

// The returned index is what containers use as a reference. It stays valid because objects are
// only ever appended.
int RawPlist::add(const PlistValue& scalar) {
    Object o;
    o.scalar = scalar;
    objects_.push_back(o);
    return static_cast<int>(objects_.size()) - 1;
}

int RawPlist::add_array(const std::vector<int>& refs) {
    Object o;
    o.kind = Object::Array;
    o.refs = refs;
    objects_.push_back(o);
    return static_cast<int>(objects_.size()) - 1;
}

int RawPlist::add_dictionary(const std::vector<std::pair<int, int>>& kv) {
    Object o;
    o.kind = Object::Dictionary;
    // The format stores all keys before all values, so the pairs (1,2) and (3,4) become 1, 3, 2,
    // 4.
    for (const auto& p : kv)
        o.refs.push_back(p.first);
    for (const auto& p : kv)
        o.refs.push_back(p.second);
    objects_.push_back(o);
    return static_cast<int>(objects_.size()) - 1;
}

void RawPlist::set_array(int index, const std::vector<int>& refs) {
    // Only the references change, not the kind, and the index must come from an earlier add call
    // because it is not checked.
    objects_[static_cast<size_t>(index)].refs = refs;
}

QByteArray RawPlist::write(int top) const {
    QByteArray out("bplist00");
    // One width serves every reference in the file: one byte up to 255 objects, two from 256 on.
    const int ref_size = objects_.size() > 0xFF ? 2 : 1;
    std::vector<quint64> offsets;
    for (const Object& o : objects_) {
        // Offsets count from the start of the file, so the first object is at 8, just after the
        // header.
        offsets.push_back(static_cast<quint64>(out.size()));
        if (o.kind == Object::Scalar) {
            put_scalar(out, o.scalar);
            continue;
        }
        // A dictionary's length counts pairs, while refs holds a key and a value for each.
        const quint64 n = o.kind == Object::Array ? o.refs.size() : o.refs.size() / 2;
        put_marker_with_length(out, o.kind == Object::Array ? 0xA : 0xD, n);
        for (int r : o.refs)
            put_be(out, static_cast<quint64>(r), ref_size);
    }
    const quint64 table = static_cast<quint64>(out.size());
    // The table starts after every object, so a width that fits its position fits all the offsets.
    const int offset_size = bytes_for(table);
    for (quint64 off : offsets)
        put_be(out, off, offset_size);
    // The trailer is exactly 32 bytes, since readers find it by counting back from the end: 6 zero
    // bytes, two widths, then three 8-byte numbers.
    out.append(QByteArray(6, '\0'));
    out.append(static_cast<char>(offset_size));
    out.append(static_cast<char>(ref_size));
    put_be(out, objects_.size(), 8);
    put_be(out, static_cast<quint64>(top), 8);
    put_be(out, table, 8);
    return out;
}

QByteArray write_binary_plist(const PlistValue& top) {
    RawPlist raw;
    // Children are added before their container, whose references are then known. A list of 5 and
    // "a" becomes object 0 (5), object 1 ("a") and object 2 (the array), which is the top. Equal
    // values are not shared. It is a std::function so that it can call itself.
    std::function<int(const PlistValue&)> add = [&](const PlistValue& v) -> int {
        if (v.type == T::Array) {
            std::vector<int> refs;
            for (const auto& item : v.array)
                refs.push_back(add(item));
            return raw.add_array(refs);
        }
        if (v.type == T::Dictionary) {
            std::vector<std::pair<int, int>> kv;
            for (const auto& [k, item] : v.dictionary) {
                const int key = raw.add(PlistValue::from_string(k));
                kv.emplace_back(key, add(item));
            }
            return raw.add_dictionary(kv);
        }
        return raw.add(v);
    };
    const int top_index = add(top);
    return raw.write(top_index);
}

PlistValue plist_from_variant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return PlistValue::null_value();
    case QMetaType::Bool:
        return PlistValue::from_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return PlistValue::from_integer(value.toLongLong());
    case QMetaType::Double:
        return PlistValue::from_real(value.toDouble());
    case QMetaType::QByteArray:
        return PlistValue::from_data(value.toByteArray());
    case QMetaType::QDateTime:
        return PlistValue::from_date(value.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        std::vector<PlistValue> items;
        for (const QVariant& v : value.toList())
            items.push_back(plist_from_variant(v));
        return PlistValue::from_array(std::move(items));
    }
    case QMetaType::QVariantMap: {
        std::vector<std::pair<QString, PlistValue>> entries;
        const QVariantMap m = value.toMap();
        // QVariantMap iterates in key order, so equal maps give equal bytes.
        for (auto it = m.begin(); it != m.end(); ++it)
            entries.emplace_back(it.key(), plist_from_variant(it.value()));
        return PlistValue::from_dictionary(std::move(entries));
    }
    // Types not listed above, QMetaType::ULongLong among them, end up as their text.
    default:
        return PlistValue::from_string(value.toString());
    }
}

ArchiveBuilder::ArchiveBuilder() {
    // Slot 0 is the archive's null, so encode returns 0 for a null value and a Uid of 0 refers to
    // it.
    objects_.push_back(PlistValue::from_string(QStringLiteral("$null")));
}

int ArchiveBuilder::add_object(const PlistValue& value) {
    // May move the whole vector, so a reference obtained from object() must not be kept across
    // this call.
    objects_.push_back(value);
    return static_cast<int>(objects_.size()) - 1;
}

int ArchiveBuilder::add_class(const QString& name) {
    std::vector<PlistValue> classes{PlistValue::from_string(name),
                                    PlistValue::from_string(QStringLiteral("NSObject"))};
    return add_object(PlistValue::from_dictionary(
        {{QStringLiteral("$classname"), PlistValue::from_string(name)},
         {QStringLiteral("$classes"), PlistValue::from_array(std::move(classes))}}));
}

void ArchiveBuilder::set_top(const QString& key, const PlistValue& value) {
    top_.emplace_back(key, value);
}

int ArchiveBuilder::encode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::QVariantMap: {
        // Reserves the container's index before its children are encoded. For a map of "a" to 1
        // the slots are 0 $null, 1 the map, 2 "a", 3 the number and 4 the class. The slot is
        // filled by index at the end because the recursive calls can move the vector.
        const int self = add_object(PlistValue());
        const QVariantMap m = value.toMap();
        std::vector<PlistValue> keys, objs;
        for (auto it = m.begin(); it != m.end(); ++it) {
            // Keys are objects of their own, and the key at position i belongs to the value at
            // position i.
            keys.push_back(PlistValue::from_uid(static_cast<quint64>(encode(it.key()))));
            objs.push_back(PlistValue::from_uid(static_cast<quint64>(encode(it.value()))));
        }
        const int cls = add_class(QStringLiteral("NSMutableDictionary"));
        objects_[static_cast<size_t>(self)] = PlistValue::from_dictionary(
            {{QStringLiteral("NS.keys"), PlistValue::from_array(std::move(keys))},
             {QStringLiteral("NS.objects"), PlistValue::from_array(std::move(objs))},
             {QStringLiteral("$class"), PlistValue::from_uid(static_cast<quint64>(cls))}});
        return self;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const int self = add_object(PlistValue());
        std::vector<PlistValue> objs;
        for (const QVariant& v : value.toList())
            objs.push_back(PlistValue::from_uid(static_cast<quint64>(encode(v))));
        const int cls = add_class(QStringLiteral("NSArray"));
        objects_[static_cast<size_t>(self)] = PlistValue::from_dictionary(
            {{QStringLiteral("NS.objects"), PlistValue::from_array(std::move(objs))},
             {QStringLiteral("$class"), PlistValue::from_uid(static_cast<quint64>(cls))}});
        return self;
    }
    case QMetaType::QDateTime: {
        const int cls = add_class(QStringLiteral("NSDate"));
        const double secs =
            value.toDateTime().toMSecsSinceEpoch() / 1000.0 - platform::kPlistEpochOffset;
        return add_object(PlistValue::from_dictionary(
            {{QStringLiteral("NS.time"), PlistValue::from_real(secs)},
             {QStringLiteral("$class"), PlistValue::from_uid(static_cast<quint64>(cls))}}));
    }
    default:
        return add_object(plist_from_variant(value));
    }
}

// A Uid counts positions in the $objects array, not the object indices that write_binary_plist
// gives out later. The builder is left unchanged, so it can be extended and written again.
QByteArray ArchiveBuilder::write() const {
    std::vector<std::pair<QString, PlistValue>> root{
        {QStringLiteral("$version"), PlistValue::from_integer(100000)},
        {QStringLiteral("$archiver"), PlistValue::from_string(archiver_)},
        {QStringLiteral("$top"), PlistValue::from_dictionary(top_)},
        {QStringLiteral("$objects"), PlistValue::from_array(objects_)}};
    return write_binary_plist(PlistValue::from_dictionary(std::move(root)));
}

QByteArray keyed_archive(const QVariant& value, const QString& key) {
    ArchiveBuilder b;
    const int top = b.encode(value);
    b.set_top(key, PlistValue::from_uid(static_cast<quint64>(top)));
    return b.write();
}

} // namespace test_plist

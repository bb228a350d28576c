/*
 * Decodes binary property lists into trees of PlistValue and converts such trees to QVariant. The
 * parser validates the trailer first, because it locates the offset table and gives the width of
 * offsets and references. It then builds values recursively from the top object: a reference leads
 * through the table to a marker byte, and containers hold further references. Ranges are checked
 * against the objects area before their bytes are read. The first failure is kept as the error
 * text and travels up as empty optionals, so a caller gets a whole tree or none.
 */
#include "platform/binary_property_list.h"

#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

// Like the factories after it, sets the type and the one field that goes with it. The other fields
// keep their defaults, so readers must check the type before they use a field.
PlistValue PlistValue::from_bool(bool b) {
    PlistValue v;
    v.type = Type::Bool;
    v.boolean = b;
    return v;
}
PlistValue PlistValue::from_integer(qint64 i) {
    PlistValue v;
    v.type = Type::Integer;
    v.integer = i;
    return v;
}
PlistValue PlistValue::from_real(double d) {
    PlistValue v;
    v.type = Type::Real;
    v.real = d;
    return v;
}
PlistValue PlistValue::from_date(const QDateTime& d) {
    PlistValue v;
    v.type = Type::Date;
    v.date = d;
    return v;
}
PlistValue PlistValue::from_data(const QByteArray& d) {
    PlistValue v;
    v.type = Type::Data;
    v.data = d;
    return v;
}
PlistValue PlistValue::from_string(const QString& s) {
    PlistValue v;
    v.type = Type::String;
    v.string = s;
    return v;
}
PlistValue PlistValue::from_uid(quint64 u) {
    PlistValue v;
    v.type = Type::Uid;
    v.uid = u;
    return v;
}
// Taken by value and moved in, so a caller that hands over its vector avoids a deep copy of the
// subtree.
PlistValue PlistValue::from_array(std::vector<PlistValue> a) {
    PlistValue v;
    v.type = Type::Array;
    v.array = std::move(a);
    return v;
}
// Entries keep the order given and are not checked for repeated keys here; the parser does that
// while reading.
PlistValue PlistValue::from_dictionary(std::vector<std::pair<QString, PlistValue>> d) {
    PlistValue v;
    v.type = Type::Dictionary;
    v.dictionary = std::move(d);
    return v;
}

// A linear search that returns the first match, or null if the key is absent or this is not a
// dictionary. The pointer leads into this value and lasts only while its dictionary is neither
// changed nor destroyed.
const PlistValue* PlistValue::find(const QString& key) const {
    if (type != Type::Dictionary)
        return nullptr;
    for (const auto& [k, v] : dictionary)
        if (k == key)
            return &v;
    return nullptr;
}

namespace {

// The array also holds a terminating zero, so comparisons of raw bytes must use kHeaderSize and
// not sizeof.
const char kMagic[] = "bplist00";
constexpr int kHeaderSize = 8;
constexpr int kTrailerSize = 32;

// Good for one run: the value count and error text are not reset. It points into the caller's
// bytes without copying them, so they must outlive it.
class Parser {
public:
    Parser(const QByteArray& bytes, BinaryPropertyListLimits limits)
        : data_(reinterpret_cast<const unsigned char*>(bytes.constData())),
          size_(static_cast<quint64>(bytes.size())), limits_(limits) {}

    std::optional<PlistValue> run(QString* error) {
        std::optional<PlistValue> result;
        if (read_trailer())
            result = object(top_, 0);
        // The caller's string is written only on failure and keeps its old content on success.
        if (!result && error)
            *error = error_;
        return result;
    }

private:
    bool fail(const QString& message) {
        // Only the first message is kept, since it is closest to the cause. The false result lets
        // read_trailer() fail in a single return statement.
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    // Big-endian unsigned integer of 1 to 8 bytes at `pos`; the caller checked the range.
    quint64 be(quint64 pos, int n) const {
        // The bytes 01 2C give 1, then 1 * 256 + 44 = 300.
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | data_[pos + static_cast<quint64>(i)];
        return v;
    }

    // Subtracts instead of adding `pos` and `len`, whose sum could wrap for a huge length. With
    // the table at 100 and `pos` at 90, up to 10 bytes fit.
    bool in_objects(quint64 pos, quint64 len) const {
        // Objects live between the header and the offset table.
        return pos >= kHeaderSize && pos <= table_offset_ && len <= table_offset_ - pos;
    }

    // Each check makes the next step possible: the size before the trailer is read, nonzero widths
    // before the division, and the table's position before it is subtracted.
    bool read_trailer() {
        if (size_ < static_cast<quint64>(kHeaderSize + kTrailerSize) ||
            std::memcmp(data_, kMagic, kHeaderSize) != 0)
            return fail(QStringLiteral("not a binary property list"));
        const quint64 t = size_ - kTrailerSize;
        // Bytes 6 and 7 hold the widths of offsets and references; three 8-byte numbers follow and
        // fill the 32 bytes.
        offset_size_ = data_[t + 6];
        ref_size_ = data_[t + 7];
        count_ = be(t + 8, 8);
        top_ = be(t + 16, 8);
        table_offset_ = be(t + 24, 8);
        if (offset_size_ < 1 || offset_size_ > 8 || ref_size_ < 1 || ref_size_ > 8)
            return fail(QStringLiteral("bad integer sizes in trailer"));
        // The top object is an index into the offset table, not a position in the file, so it must
        // be below the count.
        if (count_ == 0 || top_ >= count_)
            return fail(QStringLiteral("bad object count or top object"));
        if (table_offset_ < kHeaderSize || table_offset_ > t)
            return fail(QStringLiteral("offset table outside the file"));
        // Dividing avoids a product that could overflow. With the trailer at 100, the table at 80
        // and 2-byte offsets, at most 10 objects fit. It also ties the size of `state_` to the
        // size of the file.
        if (count_ > (t - table_offset_) / offset_size_)
            return fail(QStringLiteral("offset table runs past the trailer"));
        state_.assign(count_, 0);
        return true;
    }

    std::optional<quint64> offset_of(quint64 ref) {
        // With this check and those on the trailer, the table entry read next lies wholly inside
        // the table.
        if (ref >= count_) {
            fail(QStringLiteral("object reference %1 out of range").arg(ref));
            return std::nullopt;
        }
        const quint64 off = be(table_offset_ + ref * offset_size_, offset_size_);
        // The entry may hold any number, so it must at least point at a marker byte within the
        // objects area.
        if (!in_objects(off, 1)) {
            fail(QStringLiteral("object offset out of range"));
            return std::nullopt;
        }
        return off;
    }

    // Reads the count of a sized object: the low nibble, or an integer object after the marker.
    std::optional<quint64> length(quint64& pos, int nibble) {
        // Values 0 to 14 are the count itself, while 15 announces an integer object. For 5F 10 14
        // the count is 0x14, so the string has 20 characters.
        if (nibble != 0xF)
            return static_cast<quint64>(nibble);
        if (!in_objects(pos, 1)) {
            fail(QStringLiteral("truncated length"));
            return std::nullopt;
        }
        const unsigned char m = data_[pos];
        // Accepts only the markers 0x10 to 0x13, integers of 1, 2, 4 or 8 bytes.
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) {
            fail(QStringLiteral("bad length marker"));
            return std::nullopt;
        }
        const int n = 1 << (m & 0x0F);
        if (!in_objects(pos + 1, static_cast<quint64>(n))) {
            fail(QStringLiteral("truncated length"));
            return std::nullopt;
        }
        const quint64 len = be(pos + 1, n);
        // Moves the caller's position past the integer, so that it stands at the first byte of the
        // content.
        pos += 1 + static_cast<quint64>(n);
        return len;
    }

    std::optional<std::vector<quint64>> refs(quint64 pos, quint64 n) {
        // Comparing `n` with the table offset first keeps the product from wrapping and bounds the
        // memory reserved below by the size of the file.
        if (n > table_offset_ || !in_objects(pos, n * ref_size_)) {
            fail(QStringLiteral("references run past the objects"));
            return std::nullopt;
        }
        std::vector<quint64> out;
        out.reserve(n);
        for (quint64 i = 0; i < n; ++i)
            out.push_back(be(pos + i * ref_size_, ref_size_));
        return out;
    }

    std::optional<PlistValue> object(quint64 ref, int depth) {
        if (depth > limits_.max_depth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        // Counts each visit, not each distinct object, because a shared object is built anew for
        // every reference. Without this limit, arrays nested 30 deep that each name the next one
        // twice would unfold into over a billion values.
        if (++built_ > limits_.max_values) {
            fail(QStringLiteral("too many values"));
            return std::nullopt;
        }
        const auto off = offset_of(ref);
        if (!off)
            return std::nullopt;
        // A set mark means the object is still being built further up, so it contains itself.
        if (state_[ref] == 1) {
            fail(QStringLiteral("reference cycle"));
            return std::nullopt;
        }
        state_[ref] = 1;
        auto v = parse_at(*off, depth);
        // Cleared once the object is done, so siblings may refer to the same object; only a
        // reference back to an ancestor is a cycle.
        state_[ref] = 0;
        return v;
    }

    std::optional<PlistValue> parse_at(quint64 pos, int depth) {
        // The high half of the marker selects the kind, and the low half gives a size, a count or
        // the exact value. offset_of() has already checked this one byte; anything after it must
        // be checked here.
        const unsigned char marker = data_[pos];
        const int hi = marker >> 4;
        const int lo = marker & 0x0F;
        quint64 p = pos + 1;
        switch (hi) {
        case 0x0:
            if (marker == 0x00)
                return PlistValue::null_value();
            if (marker == 0x08)
                return PlistValue::from_bool(false);
            if (marker == 0x09)
                return PlistValue::from_bool(true);
            break;
        case 0x1: {
            if (lo > 3)
                break; // 128-bit integers are not needed
            const int n = 1 << lo;
            if (!in_objects(p, static_cast<quint64>(n)))
                return truncated();
            // A single byte FF gives 255, while eight of them fill all 64 bits and give -1.
            const quint64 raw = be(p, n);
            // 1, 2 and 4 byte integers are unsigned, 8 byte ones signed.
            return PlistValue::from_integer(static_cast<qint64>(raw));
        }
        case 0x2: {
            if (lo == 2) {
                if (!in_objects(p, 4))
                    return truncated();
                // The number is assembled by value and its bits are then copied into the float, so
                // the result does not depend on the byte order of the machine.
                const quint32 raw = static_cast<quint32>(be(p, 4));
                float f;
                std::memcpy(&f, &raw, 4);
                return PlistValue::from_real(f);
            }
            if (lo == 3) {
                if (!in_objects(p, 8))
                    return truncated();
                const quint64 raw = be(p, 8);
                double d;
                std::memcpy(&d, &raw, 8);
                return PlistValue::from_real(d);
            }
            break;
        }
        case 0x3: {
            if (marker != 0x33)
                break;
            if (!in_objects(p, 8))
                return truncated();
            const quint64 raw = be(p, 8);
            double d;
            std::memcpy(&d, &raw, 8);
            // The rounding below has no defined result for NaN or for values beyond its range. The
            // limit of 1e13 seconds is 1e16 milliseconds, well within the roughly 9.2e18 a qint64
            // can hold.
            if (!std::isfinite(d) || std::fabs(d) > 1e13) {
                fail(QStringLiteral("date out of range"));
                return std::nullopt;
            }
            // The file counts seconds from the property list epoch; the offset moves them to the
            // Unix epoch before they become milliseconds.
            const qint64 ms = static_cast<qint64>(std::llround((d + kPlistEpochOffset) * 1000.0));
            return PlistValue::from_date(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            // Data and both kinds of string share this path. `p` is passed by reference and
            // afterwards stands behind any separate length.
            const auto n = length(p, lo);
            if (!n)
                return std::nullopt;
            // The count of a 0x6 string is in 16-bit units, not bytes: 3 units take 6 bytes.
            const quint64 unit = hi == 0x6 ? 2 : 1;
            if (*n > table_offset_ || !in_objects(p, *n * unit))
                return truncated();
            const char* start = reinterpret_cast<const char*>(data_ + p);
            if (hi == 0x4)
                return PlistValue::from_data(QByteArray(start, static_cast<qsizetype>(*n)));
            if (hi == 0x5) {
                // ASCII strings: any byte above 0x7F is malformed.
                for (quint64 i = 0; i < *n; ++i)
                    if (data_[p + i] > 0x7F) {
                        fail(QStringLiteral("non-ASCII byte in ASCII string"));
                        return std::nullopt;
                    }
                return PlistValue::from_string(
                    QString::fromLatin1(start, static_cast<qsizetype>(*n)));
            }
            QString s(static_cast<qsizetype>(*n), Qt::Uninitialized);
            // Fills every unit of the uninitialized string. Surrogate pairs are stored as the two
            // units they are.
            for (quint64 i = 0; i < *n; ++i)
                s[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(be(p + 2 * i, 2)));
            return PlistValue::from_string(s);
        }
        case 0x8: {
            // The low half is one less than the number of bytes: 0x80 has 1 byte and 0x83 has 4.
            // More than 8 would not fit the result and counts as unsupported.
            const int n = lo + 1;
            if (n > 8)
                break;
            if (!in_objects(p, static_cast<quint64>(n)))
                return truncated();
            return PlistValue::from_uid(be(p, n));
        }
        case 0xA: {
            const auto n = length(p, lo);
            if (!n)
                return std::nullopt;
            const auto r = refs(p, *n);
            if (!r)
                return std::nullopt;
            std::vector<PlistValue> items;
            items.reserve(r->size());
            for (quint64 ref : *r) {
                auto item = object(ref, depth + 1);
                // One unreadable item fails the whole array, and the items built so far are
                // discarded.
                if (!item)
                    return std::nullopt;
                items.push_back(std::move(*item));
            }
            return PlistValue::from_array(std::move(items));
        }
        case 0xD: {
            const auto n = length(p, lo);
            if (!n)
                return std::nullopt;
            // Each entry needs two references of at least one byte, so a larger count cannot fit.
            // The check also keeps the multiplication for the values' position from wrapping.
            if (*n > table_offset_ / 2)
                return truncated();
            const auto keys = refs(p, *n);
            if (!keys)
                return std::nullopt;
            // All key references come first, then all value references. With 3 entries and 2-byte
            // references the values start 6 bytes after the keys.
            const auto values = refs(p + *n * ref_size_, *n);
            if (!values)
                return std::nullopt;
            std::vector<std::pair<QString, PlistValue>> entries;
            entries.reserve(keys->size());
            for (quint64 i = 0; i < *n; ++i) {
                // Keys are built like any other object, so they count towards the limits on values
                // and depth.
                auto key = object((*keys)[i], depth + 1);
                if (!key)
                    return std::nullopt;
                if (!key->is(PlistValue::Type::String)) {
                    fail(QStringLiteral("dictionary key is not a string"));
                    return std::nullopt;
                }
                // Compares with every earlier key, so the time grows with the square of the number
                // of entries. A repeated key is refused because find() would only ever return the
                // first.
                for (const auto& e : entries)
                    if (e.first == key->string) {
                        fail(QStringLiteral("duplicate dictionary key"));
                        return std::nullopt;
                    }
                auto value = object((*values)[i], depth + 1);
                if (!value)
                    return std::nullopt;
                entries.emplace_back(key->string, std::move(*value));
            }
            return PlistValue::from_dictionary(std::move(entries));
        }
        default:
            break;
        }
        // Reached by every `break` above, thus also for a known kind with a size that is not
        // handled.
        fail(QStringLiteral("unsupported object marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        return std::nullopt;
    }

    // Returns nullopt_t, which converts to the optional of whichever parse step is returning.
    std::nullopt_t truncated() {
        fail(QStringLiteral("object runs past the objects area"));
        return std::nullopt;
    }

    const unsigned char* data_;
    quint64 size_;
    BinaryPropertyListLimits limits_;
    // From here to the table offset, the fields are filled by read_trailer() and mean nothing
    // until it has succeeded.
    int offset_size_ = 0;
    int ref_size_ = 0;
    quint64 count_ = 0;
    quint64 top_ = 0;
    quint64 table_offset_ = 0;
    // One mark per object: 1 while it is being built, otherwise 0.
    std::vector<char> state_;
    int built_ = 0;
    QString error_;
};

std::optional<QVariant> to_variant(const PlistValue& v, QString* error, int depth) {
    // Separate from the parser's own limit, because a tree can also be put together with the
    // factories and never pass through the parser.
    if (depth > 512) {
        if (error)
            *error = QStringLiteral("nesting too deep");
        return std::nullopt;
    }
    if (auto scalar = plist_scalar_to_variant(v))
        return scalar;
    using T = PlistValue::Type;
    switch (v.type) {
    // These types were already answered by the scalar conversion above and do not get this far.
    case T::Null:
    case T::Bool:
    case T::Integer:
    case T::Real:
    case T::Date:
    case T::Data:
    case T::String:
        break;
    case T::Uid:
        if (error)
            *error = QStringLiteral("archive reference outside an archive");
        return std::nullopt;
    case T::Array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(v.array.size()));
        for (const auto& item : v.array) {
            auto x = to_variant(item, error, depth + 1);
            if (!x)
                return std::nullopt;
            list.append(*x);
        }
        return QVariant(list);
    }
    case T::Dictionary: {
        // The map orders entries by key, so the order of the file is lost. In a tree with repeated
        // keys the last one would win.
        QVariantMap map;
        for (const auto& [k, item] : v.dictionary) {
            auto x = to_variant(item, error, depth + 1);
            if (!x)
                return std::nullopt;
            map.insert(k, *x);
        }
        return QVariant(map);
    }
    }
    return std::nullopt;
}

} // namespace

bool BinaryPropertyListReader::looks_like_binary_plist(const QByteArray& bytes) {
    // Looks at the header alone, so a true result does not promise that read() will succeed.
    return bytes.startsWith(kMagic);
}

std::optional<PlistValue> BinaryPropertyListReader::read(const QByteArray& bytes, QString* error,
                                                         BinaryPropertyListLimits limits) {
    // The parser lives only for this call. Strings and data are copied out of `bytes`, so the
    // result does not depend on them afterwards.
    return Parser(bytes, limits).run(error);
}

std::optional<QVariant> plist_scalar_to_variant(const PlistValue& v) {
    using T = PlistValue::Type;
    switch (v.type) {
    case T::Null:
        // An invalid variant inside a filled optional: null is a successful result, unlike the
        // empty optional below.
        return QVariant();
    case T::Bool:
        return QVariant(v.boolean);
    case T::Integer:
        return QVariant(v.integer);
    case T::Real:
        return QVariant(v.real);
    case T::Date:
        return QVariant(v.date);
    case T::Data:
        return QVariant(v.data);
    case T::String:
        return QVariant(v.string);
    case T::Uid:
    case T::Array:
    case T::Dictionary:
        break;
    }
    // Empty means that the value is not a scalar. No error text is set, and the caller decides how
    // to treat containers and UIDs.
    return std::nullopt;
}

std::optional<QVariant> plist_to_variant(const PlistValue& value, QString* error) {
    // Depth starts at 0 for the outermost value. `error` may be null and is written only on
    // failure.
    return to_variant(value, error, 0);
}

} // namespace platform

/*
 * Stores a map of plain values as bytes and reads it back. Writing is left to QDataStream at a
 * fixed version, while reading takes the same layout apart by hand: a count, then a key and a
 * typed value for each entry. Reader holds the position and checks the bytes left, and
 * read_value() builds one value from it. A failure at any level ends the whole read with nullopt,
 * so no partial record is returned.
 */
#include "platform/stored_record.h"

#include <QDataStream>
#include <QIODevice>

#include <bit>
#include <cstring>

namespace platform {

namespace {

// What QDataStream (version 6.4) writes for a QString that is null.
constexpr quint32 kNullString = 0xFFFFFFFFu;

// A cursor over big-endian bytes that it does not own: the QByteArray must outlive it unchanged.
// at_ never passes size_, so left() cannot wrap around.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())),
          size_(static_cast<quint64>(bytes.size())) {}

    quint64 left() const { return size_ - at_; }
    bool at_end() const { return at_ == size_; }

    bool u8(quint8* out) {
        if (left() < 1)
            return false;
        *out = data_[at_++];
        return true;
    }
    bool u32(quint32* out) {
        if (left() < 4)
            return false;
        *out = (quint32(data_[at_]) << 24) | (quint32(data_[at_ + 1]) << 16) |
               (quint32(data_[at_ + 2]) << 8) | quint32(data_[at_ + 3]);
        at_ += 4;
        return true;
    }
    // High half first. If only the low half is missing, the cursor has already moved by four, so a
    // failed read cannot be retried.
    bool u64(quint64* out) {
        quint32 high = 0, low = 0;
        if (!u32(&high) || !u32(&low))
            return false;
        *out = (quint64(high) << 32) | low;
        return true;
    }
    bool string(QString* out) {
        quint32 bytes = 0;
        if (!u32(&bytes))
            return false;
        // Must come before the length check, which would refuse this marker as an odd length.
        if (bytes == kNullString) {
            *out = QString();
            return true;
        }
        // The length is checked against what is there before any room is made for it.
        if (bytes % 2 != 0 || bytes > left())
            return false;
        // Lengths count bytes, two for each UTF-16 unit: 00 00 00 04 00 48 00 69 is "Hi". The loop
        // fills every unit, so none stays uninitialized.
        QString text(static_cast<qsizetype>(bytes / 2), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i, at_ += 2)
            text[i] = QChar(char16_t((data_[at_] << 8) | data_[at_ + 1]));
        *out = std::move(text);
        return true;
    }

private:
    const uchar* data_;
    quint64 size_;
    quint64 at_ = 0;
};

// An entry's value is a four-byte type, a one-byte null flag and the payload, so a boolean takes
// six bytes. The flag is read only to move past it.
std::optional<QVariant> read_value(Reader& in) {
    quint32 type = 0;
    quint8 is_null = 0;
    if (!in.u32(&type) || !in.u8(&is_null))
        return std::nullopt;
    switch (type) {
    case QMetaType::UnknownType:
        return QVariant();
    case QMetaType::Bool: {
        quint8 v = 0;
        if (!in.u8(&v))
            return std::nullopt;
        return QVariant(v != 0);
    }
    case QMetaType::Int:
    case QMetaType::UInt: {
        quint32 v = 0;
        if (!in.u32(&v))
            return std::nullopt;
        // The same four bytes serve both types: FF FF FF FF is -1 as Int and 4294967295 as UInt.
        return type == QMetaType::Int ? QVariant(static_cast<qint32>(v)) : QVariant(v);
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        quint64 v = 0;
        if (!in.u64(&v))
            return std::nullopt;
        return type == QMetaType::LongLong ? QVariant(static_cast<qint64>(v))
                                           : QVariant(qulonglong(v));
    }
    case QMetaType::Double: {
        quint64 v = 0;
        if (!in.u64(&v))
            return std::nullopt;
        return QVariant(std::bit_cast<double>(v));
    }
    case QMetaType::QString: {
        QString s;
        if (!in.string(&s))
            return std::nullopt;
        return QVariant(s);
    }
    default:
        // The length of an unknown payload is not known either, so it cannot be skipped to reach
        // the next entry.
        return std::nullopt;
    }
}

} // namespace

QByteArray archive_stored_record(const QVariantMap& record) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Fixed because the reader expects exactly this layout; changing the version means checking
    // Reader and read_value() against it.
    out.setVersion(QDataStream::Qt_6_4);
    out << record;
    return data;
}

std::optional<QVariantMap> unarchive_stored_record(const QByteArray& bytes) {
    Reader in(bytes);
    // With 20 bytes left after the count, at most 20 / 9 = 2 entries are accepted. A count of 0
    // with nothing after it is a valid empty map, distinct from nullopt.
    quint32 count = 0;
    if (!in.u32(&count))
        return std::nullopt;
    // The smallest entry is an empty key (4 bytes) and a value of no type (5 bytes), so a count
    // the bytes cannot hold is refused before anything is read.
    if (count > in.left() / 9)
        return std::nullopt;
    QVariantMap record;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        if (!in.string(&key))
            return std::nullopt;
        auto value = read_value(in);
        if (!value)
            return std::nullopt;
        // A repeated key replaces the earlier value.
        record.insert(key, *value);
    }
    if (!in.at_end())
        return std::nullopt;
    return record;
}

} // namespace platform

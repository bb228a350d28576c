#pragma once
// Decodes keyed archives (the "NSKeyedArchiver" layout of a binary property list) made by the
// previous version of the program. Only plain value classes are accepted — dictionaries,
// arrays, strings, numbers, data, dates and null, mutable forms included — so an archive can
// never name code to run. Every UID is checked against the object table, nesting is bounded
// and a cycle of references is an error. Each object is decoded once, however often it is
// referred to, and the values the result holds (counting every reference to a shared object)
// are capped, so a small archive cannot stand for an enormous tree.
#include "platform/binary_property_list.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

class KeyedArchiveDecoder {
public:
    // Reads the archive from binary property-list bytes; `valid()` tells whether it parsed.
    explicit KeyedArchiveDecoder(const QByteArray& archive, int max_depth = 128,
                                 quint64 max_values = BinaryPropertyListLimits{}.max_values);

    bool valid() const { return valid_; }
    QString error() const { return error_; }

    // The object archived under `key` at the top: a QVariantMap, QVariantList, QString,
    // qint64, double, bool, QByteArray, QDateTime, or an invalid QVariant for nil (also when
    // the key is absent). Nothing, with `error()` set, when the archive is unusable or the
    // object cannot be decoded.
    std::optional<QVariant> decode_object_for_key(const QString& key);

private:
    std::optional<QVariant> decode_uid(quint64 uid, int depth);
    std::optional<QVariant> decode_value(const PlistValue& v, int depth);
    std::optional<QVariant> fail(const QString& message);

    std::optional<PlistValue> root_;
    const PlistValue* objects_ = nullptr;
    const PlistValue* top_ = nullptr;
    // What an object decoded to, with the size and height of the tree it stands for.
    struct Decoded {
        QVariant value;
        quint64 weight = 0;
        int height = 0;
    };
    std::vector<char> visiting_;
    std::vector<std::optional<Decoded>> decoded_;
    // Values of the running top-level decode, and the deepest level it reached.
    quint64 values_ = 0;
    int deepest_ = 0;
    int max_depth_;
    quint64 max_values_;
    bool valid_ = false;
    QString error_;
};

} // namespace platform

#pragma once
// A strict reader of binary property lists ("bplist00"), as written by the previous version of
// the program into its settings and preset stores. Only the plain classes are accepted: null,
// booleans, integers, reals, dates, data, strings, archive UIDs, arrays and dictionaries with
// text keys. Every offset, size and reference is checked, nesting is bounded, a reference cycle
// is an error and the number of values built is capped, so a hostile file cannot crash the
// program or make it build an unbounded tree.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct PlistValue {
    enum class Type { Null, Bool, Integer, Real, Date, Data, String, Uid, Array, Dictionary };

    Type type = Type::Null;
    bool boolean = false;
    qint64 integer = 0;
    quint64 uid = 0;
    double real = 0;
    QDateTime date;
    QByteArray data;
    QString string;
    std::vector<PlistValue> array;
    // In file order; keys are unique.
    std::vector<std::pair<QString, PlistValue>> dictionary;

    static PlistValue null_value() { return {}; }
    static PlistValue from_bool(bool b);
    static PlistValue from_integer(qint64 i);
    static PlistValue from_real(double d);
    static PlistValue from_date(const QDateTime& d);
    static PlistValue from_data(const QByteArray& d);
    static PlistValue from_string(const QString& s);
    static PlistValue from_uid(quint64 u);
    static PlistValue from_array(std::vector<PlistValue> a);
    static PlistValue from_dictionary(std::vector<std::pair<QString, PlistValue>> d);

    bool is(Type t) const { return type == t; }
    // The value under `key` of a dictionary, or nullptr.
    const PlistValue* find(const QString& key) const;
};

// Seconds between the Unix epoch and the property-list epoch (2001-01-01 00:00:00 UTC).
constexpr double kPlistEpochOffset = 978307200.0;

struct BinaryPropertyListLimits {
    int max_depth = 256;
    int max_values = 100000;
};

class BinaryPropertyListReader {
public:
    // True when `bytes` starts like a binary property list.
    static bool looks_like_binary_plist(const QByteArray& bytes);

    // The top object, or nothing with `error` set.
    static std::optional<PlistValue> read(const QByteArray& bytes, QString* error = nullptr,
                                          BinaryPropertyListLimits limits = {});
};

// Plain property-list values as Qt values: dictionaries become QVariantMap, arrays
// QVariantList, integers qint64, reals double, booleans bool, dates QDateTime (UTC), data
// QByteArray, strings QString and null an invalid QVariant. UIDs have no plain form and give
// nothing with `error` set.
std::optional<QVariant> plist_to_variant(const PlistValue& value, QString* error = nullptr);
// The variant of a scalar (null, boolean, number, date, data, text); none for a reference,
// an array or a dictionary.
std::optional<QVariant> plist_scalar_to_variant(const PlistValue& value);

} // namespace platform

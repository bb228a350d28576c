#pragma once
// What kind of number a loosely typed value (a setting, a preset record's field) holds.
// Booleans, characters and text are no numbers here.
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace variant_kinds {

inline bool is_integer(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool is_floating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

inline bool is_number(const QVariant& v) {
    return is_integer(v) || is_floating(v);
}

// A number as a setting takes it: also the byte-sized integer kinds.
inline bool is_setting_number(const QVariant& v) {
    const int id = v.metaType().id();
    return is_number(v) || id == QMetaType::Char || id == QMetaType::SChar ||
           id == QMetaType::UChar;
}

// The whole number a setting holds: integers as they are, finite floating-point numbers cut to
// their whole part; nothing for any other kind, or for a number outside the 64-bit range.
inline std::optional<qint64> whole_number(const QVariant& v) {
    if (!is_setting_number(v))
        return std::nullopt;
    const int id = v.metaType().id();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
        const quint64 u = v.toULongLong();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    return v.toLongLong();
}

} // namespace variant_kinds

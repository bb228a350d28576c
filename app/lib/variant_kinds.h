#pragma once
// What kind of number a loosely typed value (a setting, a preset record's field) holds.
// Booleans, characters and text are no numbers here.
#include <QMetaType>
#include <QVariant>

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

} // namespace variant_kinds

/*
 * Converts setting values without reporting errors: a value that does not fit gives nothing or a
 * fallback. The readers of numbers all go through integer(), so they agree on what counts as a
 * whole number.
 */
#include "app/models/vantler_actions/setting_values.h"

#include "app/lib/variant_kinds.h"

namespace setting_values {

bool is_nothing(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool truthy(const QVariant& v) {
    if (is_nothing(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // Text is true whatever it says, even the word "false".
    return true;
}

bool is_number(const QVariant& v) {
    return variant_kinds::is_setting_number(v);
}

std::optional<qint64> integer(const QVariant& v) {
    return variant_kinds::whole_number(v);
}

qint64 integer_or(const QVariant& v, qint64 fallback) {
    return integer(v).value_or(fallback);
}

quint64 position_or(const QVariant& v, quint64 fallback) {
    const auto n = integer(v);
    // The sign is checked before the cast, which would turn -1 into the largest 64-bit value.
    if (!n || *n < 0)
        return fallback;
    return static_cast<quint64>(*n);
}

std::optional<QString> text(const QVariant& v) {
    // Other kinds are not converted: the number 12 gives nothing, not "12".
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

long file_part(const QVariant& v) {
    const auto n = integer(v);
    if (n && (*n == 1 || *n == 2)) {
        // 1.5 is not the number 1.
        if (v.metaType().id() == QMetaType::Double && v.toDouble() != static_cast<double>(*n))
            return 0;
        return static_cast<long>(*n);
    }
    return 0;
}

long string_format_or_default(const QVariant& v) {
    const qint64 n = integer_or(v, 0);
    // Unlike in file_part, a fraction is accepted here once cut: 2.9 selects 2.
    return n >= 0 && n <= 3 ? static_cast<long>(n) : 0;
}

} // namespace setting_values

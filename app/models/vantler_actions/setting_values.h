#pragma once
// Reading the loosely typed settings of actions when a transform is built. A setting holds
// whatever it was given (an editor's value or a preset record's); these turn it into what a
// transform needs, giving the kind's default for a value of the wrong kind.
#include <QString>
#include <QVariant>

#include <optional>

namespace setting_values {

// An unset value: invalid, or a JSON null.
bool is_nothing(const QVariant& v);
// Only nothing and false are false; every number, 0 included, is true.
bool truthy(const QVariant& v);
// True for integer and floating-point kinds (not booleans, not text).
bool is_number(const QVariant& v);
// The whole number a setting holds: integers as they are, finite floating-point numbers cut to
// their whole part; nothing for any other kind.
std::optional<qint64> integer(const QVariant& v);
qint64 integer_or(const QVariant& v, qint64 fallback);
// A whole number of 0 or more; a negative or missing one gives `fallback`.
quint64 position_or(const QVariant& v, quint64 fallback);
// The text a setting holds, or nothing when it holds no text.
std::optional<QString> text(const QVariant& v);
// The transform's file part: the numbers 1 and 2 select their parts, anything else the name
// without extension.
long file_part(const QVariant& v);
// The order of name part, inserted text and number of the numbering actions: 0 to 3, anything
// else the name part first (0).
long string_format_or_default(const QVariant& v);

} // namespace setting_values

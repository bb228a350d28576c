#pragma once
// The comparison of names that file managers use: by the current locale's collation, digits
// compared as numbers ("file 9" before "file 10"), letter case and character width deciding
// only between names that are otherwise equal. Usable from any thread.
#include <QByteArray>
#include <QString>

namespace platform {

// Negative, zero or positive, as `a` sorts before, with or after `b`.
int localized_standard_compare(const QString& a, const QString& b);

// A key whose byte order is the order of localized_standard_compare(): comparing keys of many
// names is much cheaper than comparing the names again and again.
QByteArray localized_standard_sort_key(const QString& text);

} // namespace platform

#pragma once
// Dates as the lists of the program show them: the current locale's short date and short time.
#include <QDateTime>
#include <QString>

namespace platform {

// The short date and short time of `date` in the current locale and time zone; the empty text
// for an invalid date. Usable from any thread.
QString short_date_time_text(const QDateTime& date);

} // namespace platform

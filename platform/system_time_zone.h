#pragma once
// The system's time zone as it is now. The zone can change while the program runs (the
// desktop's date settings replace /etc/localtime, or TZ is set anew), but ICU keeps the zone
// it found first for good, so every date shown or parsed in local time asks here: a look at TZ
// and, at most every tenth of a second for each thread, one status call of /etc/localtime tell
// whether anything changed, and only then is the zone looked up again and made ICU's default.
#include <QString>

#include <unicode/timezone.h>

#include <memory>

namespace platform {

struct SystemTimeZone {
    QString id;
    std::shared_ptr<const icu::TimeZone> zone;
};

// The zone now; every thread sees a change of TZ from its next call on, and a change of the
// zone file within a tenth of a second.
SystemTimeZone system_time_zone();

} // namespace platform

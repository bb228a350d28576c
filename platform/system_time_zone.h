#pragma once
// The system's time zone as it is now. The zone can change while the program runs (the
// desktop's date settings replace /etc/localtime, or TZ is set anew), but ICU keeps the zone
// it found first for good, so every date shown or parsed in local time asks here: one status
// call of /etc/localtime (none when TZ names the zone) tells whether anything changed, and
// only then is the zone looked up again and made ICU's default.
#include <QString>

#include <unicode/timezone.h>

#include <memory>

namespace platform {

struct SystemTimeZone {
    QString id;
    std::shared_ptr<const icu::TimeZone> zone;
};

// The zone now; every thread sees a change from its next call on.
SystemTimeZone system_time_zone();

} // namespace platform

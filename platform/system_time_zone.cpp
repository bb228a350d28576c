#include "platform/system_time_zone.h"

#include <QByteArray>
#include <QTimeZone>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace platform {

namespace {

// What the zone is decided by: the TZ variable when it names a zone, else the zone file.
struct Source {
    bool tz_set = false;
    std::string tz;
    bool file_seen = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;
    friend bool operator==(const Source& a, const Source& b) {
        return a.tz_set == b.tz_set && a.tz == b.tz && a.file_seen == b.file_seen &&
               a.device == b.device && a.inode == b.inode &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.size == b.size;
    }
};

// Whether the zone is decided by a file (no TZ, or TZ naming a file), whose content may change
// under the same name.
bool decided_by_file(const char* tz) {
    return !(tz && *tz) || tz[0] == '/' || (tz[0] == ':' && (tz[1] == '/' || tz[1] == '\0'));
}

Source read_source() {
    Source s;
    const char* tz = std::getenv("TZ");
    if (tz && *tz) {
        s.tz_set = true;
        s.tz = tz;
        if (!decided_by_file(tz))
            return s;
    }
    const char* file = "/etc/localtime";
    if (s.tz_set && s.tz.size() > 1 && (s.tz[0] == '/' || s.tz[1] == '/'))
        file = s.tz.c_str() + (s.tz[0] == ':' ? 1 : 0);
    struct stat st {};
    // Followed, so that pointing the link at another zone is seen as well.
    if (::stat(file, &st) == 0) {
        s.file_seen = true;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.modified = st.st_mtim;
        s.size = st.st_size;
    }
    return s;
}

SystemTimeZone look_up_zone() {
    // Qt reads TZ, the link and the files distributions keep the zone's name in.
    const QByteArray id = QTimeZone::systemTimeZoneId();
    std::unique_ptr<icu::TimeZone> zone;
    if (!id.isEmpty()) {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString())));
        if (zone && *zone == icu::TimeZone::getUnknown())
            zone.reset();
    }
    if (!zone)
        zone.reset(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString name;
    zone->getID(name);
    // Whatever else in the program asks ICU for the default zone follows too.
    icu::TimeZone::adoptDefault(zone->clone());
    return SystemTimeZone{QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length()),
                          std::shared_ptr<const icu::TimeZone>(zone.release())};
}

// How long a look at the zone file holds for a thread.
constexpr std::chrono::milliseconds kFileRecheck{100};

std::mutex g_mutex;
Source g_source;
SystemTimeZone g_zone;
bool g_known = false;

} // namespace

SystemTimeZone system_time_zone() {
    // Most calls find what this thread saw last and need no lock.
    thread_local Source seen;
    thread_local SystemTimeZone seen_zone;
    thread_local std::chrono::steady_clock::time_point file_checked;
    // Every name of a preview asks, many thousand a second: the zone file is looked at again
    // only after a short while (a change of TZ is seen at once).
    const auto moment = std::chrono::steady_clock::now();
    if (seen_zone.zone && moment - file_checked < kFileRecheck) {
        const char* tz = std::getenv("TZ");
        const bool tz_set = tz && *tz;
        if (tz_set == seen.tz_set && (!tz_set || seen.tz == tz) && decided_by_file(tz))
            return seen_zone;
    }
    const Source now = read_source();
    if (decided_by_file(now.tz_set ? now.tz.c_str() : nullptr))
        file_checked = moment;
    if (seen_zone.zone && seen == now)
        return seen_zone;
    std::lock_guard lock(g_mutex);
    if (!g_known || !(g_source == now)) {
        g_zone = look_up_zone();
        g_source = now;
        g_known = true;
    }
    seen = now;
    seen_zone = g_zone;
    return g_zone;
}

} // namespace platform

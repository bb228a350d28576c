#include "app/models/tokens/date_time_token.h"

#include "platform/system_time_zone.h"

#include <QCoreApplication>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <any>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DateTimeToken", text);
}

bool flag(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return true;
}

icu::UnicodeString to_icu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

QString from_icu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Turns the week-based-year letter into the calendar-year letter outside quoted text.
QString calendar_year_pattern(const QString& pattern) {
    QString out = pattern;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && out[i] == QLatin1Char('Y'))
            out[i] = QLatin1Char('y');
    }
    return out;
}

} // namespace

const TokenClass& DateTimeToken::token_class() {
    static const TokenClassOf<DateTimeToken> k(QStringLiteral("DateTimeToken"));
    return k;
}

TokenPtr DateTimeToken::date_time_token(const QString& pattern, const QVariantMap& options) {
    TokenPtr t = token_class().make();
    t->initialize(pattern, options.value(QStringLiteral("label"), QString()), FormatType);
    return t;
}

TokenPtr DateTimeToken::day_field(const QVariant& padded) {
    return date_time_token(flag(padded) ? QStringLiteral("dd") : QStringLiteral("d"),
                           {{QStringLiteral("label"), tr("Day")}});
}

TokenPtr DateTimeToken::month_field(const QVariant& padded) {
    return date_time_token(flag(padded) ? QStringLiteral("MM") : QStringLiteral("M"),
                           {{QStringLiteral("label"), tr("Month")}});
}

TokenPtr DateTimeToken::month_name_field(const QVariant& short_form) {
    return date_time_token(flag(short_form) ? QStringLiteral("MMM") : QStringLiteral("MMMM"),
                           {{QStringLiteral("label"), tr("Month")}});
}

TokenPtr DateTimeToken::year_field(const QVariant& short_form) {
    return date_time_token(flag(short_form) ? QStringLiteral("YY") : QStringLiteral("YYYY"),
                           {{QStringLiteral("label"), tr("Year")}});
}

TokenPtr DateTimeToken::hour_field(const QVariant& padded, const QVariantMap& options) {
    QVariantMap merged{{QStringLiteral("use24HourClock"), true}};
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        merged.insert(it.key(), it.value());
    const bool h24 = flag(merged.value(QStringLiteral("use24HourClock")));
    const bool pad = flag(padded);
    QString pattern;
    if (h24)
        pattern = pad ? QStringLiteral("HH") : QStringLiteral("H");
    else
        pattern = pad ? QStringLiteral("hh") : QStringLiteral("h");
    return date_time_token(pattern, {{QStringLiteral("label"), tr("Hour")}});
}

TokenPtr DateTimeToken::minute_field(const QVariant& padded) {
    return date_time_token(flag(padded) ? QStringLiteral("mm") : QStringLiteral("m"),
                           {{QStringLiteral("label"), tr("Minute")}});
}

TokenPtr DateTimeToken::second_field(const QVariant& padded) {
    return date_time_token(flag(padded) ? QStringLiteral("ss") : QStringLiteral("s"),
                           {{QStringLiteral("label"), tr("Second")}});
}

TokenPtr DateTimeToken::am_pm_field() {
    return date_time_token(QStringLiteral("a"), {{QStringLiteral("label"), tr("AM/PM")}});
}

std::optional<QString> DateTimeToken::expand_placeholder(const RenameItem& item,
                                                         const TokenSubstitutions& subs) const {
    if (!subs.date || !subs.date->isValid())
        return std::nullopt;
    const NameDates& dates = dates_for(item);
    return expand_date_field(subs.date, dates.zone, dates.locale_name);
}

std::optional<QString> DateTimeToken::expand_date_field(const std::optional<QDateTime>& date,
                                                        const platform::SystemTimeZone& zone,
                                                        const QString& locale_name) const {
    if (!date || !date->isValid())
        return std::nullopt;
    return format_date(*date, format_string(), zone, locale_name);
}

const DateTimeToken::NameDates& DateTimeToken::dates_for(const RenameItem& item) {
    static const int key = 0;
    if (const std::any* kept = item.memo(&key))
        return std::any_cast<const NameDates&>(*kept);
    item.set_memo(&key, NameDates{platform::system_time_zone(), user_locale_name()});
    return std::any_cast<const NameDates&>(*item.memo(&key));
}

const platform::SystemTimeZone& DateTimeToken::time_zone_for(const RenameItem& item) {
    return dates_for(item).zone;
}

QString DateTimeToken::user_locale_name() {
    // Every date field of every name asks, so the answer is worked out again only when a
    // variable that decides it changed since this thread last asked. The first variable that is
    // set and not empty decides; the ones after it are not looked at.
    static const char* const kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
    struct Seen {
        bool valid = false;
        int deciding = -1; // index of the variable that decided, -1 when none was set
        std::optional<std::string> values[3];
        QString name;
    };
    thread_local Seen seen;
    const char* current[3] = {nullptr, nullptr, nullptr};
    int deciding = -1;
    bool same = seen.valid;
    for (int i = 0; i < 3; ++i) {
        current[i] = std::getenv(kVariables[i]);
        const std::optional<std::string>& was = seen.values[i];
        if (same && (bool(current[i]) != bool(was) || (current[i] && *was != current[i])))
            same = false;
        if (current[i] && *current[i]) {
            deciding = i;
            break;
        }
    }
    if (same && deciding == seen.deciding)
        return seen.name;

    QString name = QStringLiteral("en_US_POSIX");
    if (deciding >= 0) {
        QString value = QString::fromLocal8Bit(current[deciding]);
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (value != QLatin1String("C") && value != QLatin1String("POSIX"))
            name = value;
    }
    const int looked_at = deciding >= 0 ? deciding + 1 : 3;
    for (int i = 0; i < 3; ++i)
        seen.values[i] =
            i < looked_at && current[i] ? std::optional<std::string>(current[i]) : std::nullopt;
    seen.deciding = deciding;
    seen.name = name;
    seen.valid = true;
    return name;
}

namespace {

// The fields of one moment as a time zone shows it in the Gregorian calendar. Every date field
// of a name formats the same moment, so each thread keeps the last one it broke up.
struct MomentFields {
    int year, month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (the calendar of every year after 1582).
void civil_from_days(qint64 days, int* year, int* month, int* day) {
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 of_era = days - era * 146097;
    const qint64 year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    const qint64 day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const qint64 shifted_month = (5 * day_of_year + 2) / 153;
    *day = int(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    *month = int(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    *year = int(year_of_era + era * 400 + (*month <= 2 ? 1 : 0));
}

qint64 floor_div(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The zone's offset at the moment, then plain calendar arithmetic: a calendar object would work
// out a dozen fields more than the six wanted here.
std::optional<MomentFields> gregorian_fields(UDate when, const icu::TimeZone& zone) {
    thread_local icu::UnicodeString last_zone;
    thread_local std::optional<UDate> last;
    thread_local MomentFields fields{};
    icu::UnicodeString zone_id;
    zone.getID(zone_id);
    if (last && *last == when && last_zone == zone_id)
        return fields;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    zone.getOffset(when, false, raw, dst, status);
    if (U_FAILURE(status) || !std::isfinite(when))
        return std::nullopt;
    const qint64 local = qint64(std::floor(when)) + raw + dst;
    constexpr qint64 kDay = 86400000;
    const qint64 days = floor_div(local, kDay);
    const qint64 in_day = local - days * kDay;
    MomentFields f{};
    civil_from_days(days, &f.year, &f.month, &f.day);
    f.hour = int(in_day / 3600000);
    f.minute = int(in_day / 60000 % 60);
    f.second = int(in_day / 1000 % 60);
    fields = f;
    last = when;
    last_zone = zone_id;
    return fields;
}

// A pattern that is one number field (a year, month, day, hour, minute or second), for a locale
// that writes it in the Gregorian calendar with ASCII digits, is written here directly: ICU
// would work out the calendar fields anew and run its number formatter for every field of every
// name. Whatever else a pattern holds goes to ICU.
class DateFormatter {
public:
    DateFormatter(std::unique_ptr<icu::SimpleDateFormat> icu, const QString& pattern,
                  const icu::Locale& locale)
        : icu_(std::move(icu)) {
        if (pattern.isEmpty() || pattern.size() > 4 ||
            pattern.count(pattern.front()) != pattern.size())
            return;
        const char16_t letter = pattern.front().unicode();
        const int width = int(pattern.size());
        const bool number_field =
            letter == u'y' || ((letter == u'M' || letter == u'd' || letter == u'H' ||
                                letter == u'h' || letter == u'm' || letter == u's') &&
                               width <= 2);
        if (!number_field || !writes_gregorian_ascii_digits(locale))
            return;
        field_ = letter;
        width_ = width;
        // The direct form must give what ICU gives: checked once on a few moments.
        for (const UDate probe : {UDate(1325776142000.0), UDate(1356998399000.0),
                                  UDate(946684800000.0), UDate(1719878400123.0)}) {
            icu::UnicodeString expected;
            icu_->format(probe, expected);
            const std::optional<QString> direct = format_directly(probe);
            if (!direct || *direct != from_icu(expected)) {
                field_ = 0;
                return;
            }
        }
    }

    QString format(UDate when) const {
        if (field_ != 0)
            if (std::optional<QString> direct = format_directly(when))
                return *direct;
        icu::UnicodeString out;
        icu_->format(when, out);
        return from_icu(out);
    }

private:
    bool writes_gregorian_ascii_digits(const icu::Locale& locale) const {
        const icu::Calendar* calendar = icu_->getCalendar();
        if (!calendar || std::strcmp(calendar->getType(), "gregorian") != 0)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberingSystem> numbers(
            icu::NumberingSystem::createInstance(locale, status));
        return U_SUCCESS(status) && numbers && !numbers->isAlgorithmic() &&
               std::strcmp(numbers->getName(), "latn") == 0;
    }

    std::optional<QString> format_directly(UDate when) const {
        const std::optional<MomentFields> f = gregorian_fields(when, icu_->getTimeZone());
        // Years before the calendar reform or past four digits are left to ICU.
        if (!f || f->year < 1600 || f->year > 9999)
            return std::nullopt;
        int value = 0;
        int width = width_;
        switch (field_) {
        case u'y':
            value = width_ == 2 ? f->year % 100 : f->year;
            break;
        case u'M':
            value = f->month;
            break;
        case u'd':
            value = f->day;
            break;
        case u'H':
            value = f->hour;
            break;
        case u'h':
            value = f->hour % 12 == 0 ? 12 : f->hour % 12;
            break;
        case u'm':
            value = f->minute;
            break;
        case u's':
            value = f->second;
            break;
        default:
            return std::nullopt;
        }
        // At most four digits (years stop at 9999), padded to the width.
        char16_t digits[8];
        int count = 0;
        do {
            digits[7 - count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count < width && count < 8)
            digits[7 - count++] = u'0';
        return QString(reinterpret_cast<const QChar*>(digits + 8 - count), count);
    }

    std::unique_ptr<icu::SimpleDateFormat> icu_;
    char16_t field_ = 0;
    int width_ = 0;
};

// Formatters are costly to make and every name of a preview needs several, so each thread keeps
// the ones it made, keyed by locale, time zone and pattern: a change of the user's locale or of
// the system's zone is seen at the next expansion, on every thread alike.
const DateFormatter* formatter_for(const QString& locale_name, const platform::SystemTimeZone& zone,
                                   const QString& pattern) {
    using ByPattern = std::unordered_map<QString, std::unique_ptr<DateFormatter>>;
    thread_local std::unordered_map<QString, std::unordered_map<QString, ByPattern>> cache;
    // The last few asked for, looked at first: the fields of a format come back with every
    // name. Emptied with the cache, which owns what they point to.
    struct Recent {
        QString locale, zone, pattern;
        const DateFormatter* formatter = nullptr;
    };
    thread_local Recent recent[8];
    thread_local unsigned next = 0;
    for (const Recent& r : recent)
        if (r.formatter && r.pattern == pattern && r.zone == zone.id && r.locale == locale_name)
            return r.formatter;
    const auto forget_recent = [] {
        for (Recent& r : recent)
            r = Recent{};
    };
    if (cache.size() >= 16 && cache.find(locale_name) == cache.end()) {
        forget_recent();
        cache.clear();
    }
    auto& for_zones = cache[locale_name];
    if (for_zones.size() >= 16 && for_zones.find(zone.id) == for_zones.end()) {
        forget_recent();
        for_zones.clear();
    }
    auto& for_locale = for_zones[zone.id];
    const auto remember = [&](const DateFormatter* formatter) {
        recent[next++ % 8] = Recent{locale_name, zone.id, pattern, formatter};
        return formatter;
    };
    if (const auto it = for_locale.find(pattern); it != for_locale.end())
        return remember(it->second.get());
    if (for_locale.size() >= 64) {
        forget_recent();
        for_locale.clear();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(locale_name.toLatin1().constData());
    const QString icu_pattern = calendar_year_pattern(pattern);
    auto formatter = std::make_unique<icu::SimpleDateFormat>(to_icu(icu_pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->setTimeZone(*zone.zone);
    if (pattern.contains(QLatin1Char('a'))) {
        auto symbols = std::make_unique<icu::DateFormatSymbols>(*formatter->getDateFormatSymbols());
        const icu::UnicodeString markers[2] = {icu::UnicodeString(u"AM"),
                                               icu::UnicodeString(u"PM")};
        symbols->setAmPmStrings(markers, 2);
        formatter->adoptDateFormatSymbols(symbols.release());
    }
    auto made = std::make_unique<DateFormatter>(std::move(formatter), icu_pattern, locale);
    return remember(for_locale.emplace(pattern, std::move(made)).first->second.get());
}

} // namespace

QString DateTimeToken::format_date(const QDateTime& date, const QString& pattern) {
    return format_date(date, pattern, platform::system_time_zone());
}

QString DateTimeToken::format_date(const QDateTime& date, const QString& pattern,
                                   const platform::SystemTimeZone& zone) {
    return format_date(date, pattern, zone, user_locale_name());
}

QString DateTimeToken::format_date(const QDateTime& date, const QString& pattern,
                                   const platform::SystemTimeZone& zone,
                                   const QString& locale_name) {
    const DateFormatter* formatter = formatter_for(locale_name, zone, pattern);
    if (!formatter)
        return QString();
    return formatter->format(UDate(date.toMSecsSinceEpoch()));
}

bool DateTimeToken::is_hour_field() const {
    return label().typeId() == QMetaType::QString && label().toString() == tr("Hour");
}

bool DateTimeToken::is_hour_format_24h() const {
    const QString v = format_string();
    return v == QLatin1String("HH") || v == QLatin1String("H");
}

bool DateTimeToken::is_hour_padded() const {
    const QString v = format_string();
    return v == QLatin1String("HH") || v == QLatin1String("hh");
}

std::optional<QString> DateTimeToken::title() const {
    if (is_hour_field()) {
        const QString v = format_string();
        if (v == QLatin1String("HH"))
            return QStringLiteral("00-23");
        if (v == QLatin1String("H"))
            return QStringLiteral("0-23");
        if (v == QLatin1String("hh"))
            return QStringLiteral("01-12");
        if (v == QLatin1String("h"))
            return QStringLiteral("1-12");
        return std::nullopt;
    }
    // The sample moment is built from its fields in the Gregorian calendar, so no calendar
    // or week rule of the user's locale can shift it.
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar cal(platform::system_time_zone().zone->clone(), status);
    cal.clear();
    cal.set(2012, UCAL_JANUARY, 5, 15, 9, 2);
    const UDate when = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    TokenSubstitutions subs;
    subs.date = QDateTime::fromMSecsSinceEpoch(qint64(when));
    return expand(QString(), QString(), subs);
}

bool DateTimeToken::isEqual(const Token& other) const {
    if (!token_class().is_kind_of(&other))
        return false;
    return value().typeId() == QMetaType::QString && other.value().typeId() == QMetaType::QString &&
           value().toString() == other.value().toString();
}

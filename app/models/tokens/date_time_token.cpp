#include "app/models/tokens/date_time_token.h"

#include "platform/system_time_zone.h"

#include <QCoreApplication>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>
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

std::optional<QString> DateTimeToken::expand_placeholder(const QString&,
                                                         const TokenSubstitutions& subs) const {
    return expand_date_field(subs.date);
}

std::optional<QString>
DateTimeToken::expand_date_field(const std::optional<QDateTime>& date) const {
    if (!date || !date->isValid())
        return std::nullopt;
    return format_date(*date, format_string());
}

QString DateTimeToken::user_locale_name() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        QString name = QString::fromLocal8Bit(v);
        name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
            return QStringLiteral("en_US_POSIX");
        return name;
    }
    return QStringLiteral("en_US_POSIX");
}

namespace {

// Formatters are costly to make and every name of a preview needs several, so each thread keeps
// the ones it made, keyed by locale, time zone and pattern: a change of the user's locale or of
// the system's zone is seen at the next expansion, on every thread alike.
icu::SimpleDateFormat* formatter_for(const QString& locale_name,
                                     const platform::SystemTimeZone& zone, const QString& pattern) {
    thread_local std::unordered_map<QString, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const QString key = locale_name + QLatin1Char('\n') + zone.id + QLatin1Char('\n') + pattern;
    if (const auto it = cache.find(key); it != cache.end())
        return it->second.get();
    if (cache.size() >= 64)
        cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(locale_name.toLatin1().constData());
    auto formatter = std::make_unique<icu::SimpleDateFormat>(to_icu(calendar_year_pattern(pattern)),
                                                             locale, status);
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
    return cache.emplace(key, std::move(formatter)).first->second.get();
}

} // namespace

QString DateTimeToken::format_date(const QDateTime& date, const QString& pattern) {
    icu::SimpleDateFormat* formatter =
        formatter_for(user_locale_name(), platform::system_time_zone(), pattern);
    if (!formatter)
        return QString();
    icu::UnicodeString out;
    formatter->format(UDate(date.toMSecsSinceEpoch()), out);
    return from_icu(out);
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

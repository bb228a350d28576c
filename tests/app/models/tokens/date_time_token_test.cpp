/*
 * Checks how date patterns become text, from the constructors that choose a pattern through
 * expansion and titles to a comparison with ICU itself. Most tests put a moment into
 * TokenSubstitutions::date through render() and compare the text that comes back. The result also
 * depends on two settings of the whole process, the LC_ALL variable and the system time zone,
 * which scoped objects change and put back. Those objects must therefore outlive the expansions
 * they are meant to affect.
 */
#include "app/models/tokens/date_time_token.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Sets LC_ALL for the life of the object (dates read it at every expansion).
class ScopedLocale {
public:
    // The member initialiser runs before the body, so the previous value is read before it is
    // overwritten. Objects in nested scopes unwind in reverse order, each putting back what it
    // found.
    explicit ScopedLocale(const char* name) : old_(qgetenv("LC_ALL")) { qputenv("LC_ALL", name); }
    ~ScopedLocale() { qputenv("LC_ALL", old_); }

private:
    QByteArray old_;
};

// The moment goes into the date field, the one place a date token looks; the name and path are
// fillers that do not affect the text.
std::optional<QString> render(const TokenPtr& t, const QDateTime& when) {
    TokenSubstitutions subs;
    subs.date = when;
    return t->expand(QStringLiteral("name"), QStringLiteral("/p/name.jpg"), subs);
}

// Built in local time, the zone in which tokens render, so the expected texts hold whatever zone
// the machine is in. The default of noon keeps the date well away from midnight.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

TEST(DateTimeToken, FormConstructorsGiveTheirPatternsAndLabels) {
    // The first argument is read as a truth value: a null QVariant counts as false and 1 as true.
    // For days, months, hours, minutes and seconds true doubles the letter, giving "dd" for "d";
    // for month names and years it picks the shorter form, "MMM" or "YY". Without use24HourClock
    // an hour token uses the 24-hour letter H, while a false or null entry switches it to h.
    const struct {
        TokenPtr token;
        const char* value;
        const char* label;
    } cases[] = {
        {DateTimeToken::day_field(QVariant()), "d", "Day"},
        {DateTimeToken::day_field(true), "dd", "Day"},
        {DateTimeToken::month_field(false), "M", "Month"},
        {DateTimeToken::month_field(1), "MM", "Month"},
        {DateTimeToken::month_name_field(true), "MMM", "Month"},
        {DateTimeToken::month_name_field(false), "MMMM", "Month"},
        {DateTimeToken::year_field(false), "YYYY", "Year"},
        {DateTimeToken::year_field(true), "YY", "Year"},
        {DateTimeToken::hour_field(true), "HH", "Hour"},
        {DateTimeToken::hour_field(true, {{"use24HourClock", false}}), "hh", "Hour"},
        {DateTimeToken::hour_field(false, {{"use24HourClock", QVariant()}}), "h", "Hour"},
        {DateTimeToken::hour_field(false), "H", "Hour"},
        {DateTimeToken::minute_field(true), "mm", "Minute"},
        {DateTimeToken::second_field(false), "s", "Second"},
        {DateTimeToken::am_pm_field(), "a", "AM/PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.token->value().toString(), QString::fromLatin1(c.value));
        EXPECT_EQ(c.token->label().toString(), QString::fromLatin1(c.label)) << c.value;
        EXPECT_EQ(c.token->type().toString(), QStringLiteral("format"));
    }
    // A token made straight from a pattern gets no label unless the options supply one.
    EXPECT_EQ(DateTimeToken::date_time_token(QStringLiteral("EEE"))->label().toString(), QString());
}

TEST(DateTimeToken, YearTokensRenderTheCalendarYearAroundNewYear) {
    const TokenPtr year = DateTimeToken::year_field(false);
    const TokenPtr short_year = DateTimeToken::year_field(true);
    // In ICU patterns Y is the year of the week, not of the calendar. 31 December 2012 is a Monday
    // in week 1 of 2013, so a plain reading of YYYY would print 2013 here.
    EXPECT_EQ(render(year, local(2012, 12, 31)), std::optional<QString>(QStringLiteral("2012")));
    EXPECT_EQ(render(short_year, local(2012, 12, 31)),
              std::optional<QString>(QStringLiteral("12")));
    EXPECT_EQ(render(year, local(2010, 1, 1)), std::optional<QString>(QStringLiteral("2010")));
    {
        // German weeks follow the ISO rule, which puts Friday 1 January 2010 in week 53 of 2009.
        // US rules already count it as 2010, so it takes this locale to tell the two readings
        // apart.
        ScopedLocale german("de_DE.UTF-8");
        EXPECT_EQ(render(year, local(2010, 1, 1)), std::optional<QString>(QStringLiteral("2010")));
    }
    // A quoted Y is text and stays.
    const TokenPtr quoted = DateTimeToken::date_time_token(QStringLiteral("'Y'YYYY"));
    EXPECT_EQ(render(quoted, local(2012, 12, 31)), std::optional<QString>(QStringLiteral("Y2012")));
}

TEST(DateTimeToken, PatternsRenderTheirFields) {
    // Day, month, minute and second are single digits so that padded and unpadded patterns differ,
    // and the hour is past noon so that 15 and 3 tell the two clocks apart.
    const QDateTime when = local(2012, 1, 5, 15, 9, 2);
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {{"d", "5"},
                 {"dd", "05"},
                 {"M", "1"},
                 {"MM", "01"},
                 {"MMM", "Jan"},
                 {"MMMM", "January"},
                 {"HH", "15"},
                 {"h", "3"},
                 {"hh", "03"},
                 {"m", "9"},
                 {"ss", "02"},
                 {"a", "PM"},
                 {"YYYY/MM/dd", "2012/01/05"}};
    for (const auto& c : cases)
        EXPECT_EQ(render(DateTimeToken::date_time_token(QString::fromLatin1(c.pattern)), when),
                  std::optional<QString>(QString::fromLatin1(c.text)))
            << c.pattern;
}

TEST(DateTimeToken, MarkersAreAmAndPmInEveryLocale) {
    // Japanese has its own day-half markers, so a localised pattern would not print the Latin
    // letters expected here.
    ScopedLocale japanese("ja_JP.UTF-8");
    EXPECT_EQ(render(DateTimeToken::am_pm_field(), local(2012, 1, 5, 15, 9)),
              std::optional<QString>(QStringLiteral("PM")));
    EXPECT_EQ(render(DateTimeToken::am_pm_field(), local(2012, 1, 5, 9, 9)),
              std::optional<QString>(QStringLiteral("AM")));
}

TEST(DateTimeToken, NoDateInTheSubstitutionsExpandsToNothing) {
    const TokenPtr day = DateTimeToken::day_field(true);
    EXPECT_EQ(day->expand(QStringLiteral("n"), QStringLiteral("/n")), std::nullopt);
    // A real QDateTime filed under "date" among the named values is not consulted; only the date
    // field counts.
    TokenSubstitutions text_date;
    text_date.values.insert(QStringLiteral("date"), QDateTime::currentDateTime());
    EXPECT_EQ(day->expand(QStringLiteral("n"), QStringLiteral("/n"), text_date), std::nullopt);
}

TEST(DateTimeToken, TitlesShowHourRangesOrTheSampleMoment) {
    auto title = [](const TokenPtr& t) {
        return static_cast<DateTimeToken&>(*t).title().value_or(QStringLiteral("<none>"));
    };
    // Hour tokens show a range instead of a sample. The letter decides the clock and doubling
    // decides the padding: HH gives 00-23, H 0-23, hh 01-12 and h 1-12.
    EXPECT_EQ(title(DateTimeToken::hour_field(true)), QStringLiteral("00-23"));
    EXPECT_EQ(title(DateTimeToken::hour_field(false)), QStringLiteral("0-23"));
    EXPECT_EQ(title(DateTimeToken::hour_field(true, {{"use24HourClock", false}})),
              QStringLiteral("01-12"));
    EXPECT_EQ(title(DateTimeToken::hour_field(false, {{"use24HourClock", false}})),
              QStringLiteral("1-12"));
    // Fields other than hours are rendered from one fixed moment in January 2012, at 15 hours and
    // 2 seconds.
    EXPECT_EQ(title(DateTimeToken::year_field(false)), QStringLiteral("2012"));
    EXPECT_EQ(title(DateTimeToken::year_field(true)), QStringLiteral("12"));
    EXPECT_EQ(title(DateTimeToken::month_name_field(false)), QStringLiteral("January"));
    EXPECT_EQ(title(DateTimeToken::am_pm_field()), QStringLiteral("PM"));
    EXPECT_EQ(title(DateTimeToken::second_field(true)), QStringLiteral("02"));
    EXPECT_EQ(title(DateTimeToken::literal(QStringLiteral("-"))), QStringLiteral("-"));
    // An hour token stored under another language's label is titled by the sample.
    const TokenPtr foreign =
        DateTimeToken::date_time_token(QStringLiteral("HH"), {{"label", QStringLiteral("Stunde")}});
    // The label "Hour", not the pattern, is what selects the range. Under "Stunde" the same HH is
    // rendered from the sample moment, giving 15.
    EXPECT_EQ(title(foreign), QStringLiteral("15"));
    const TokenPtr foreign12 =
        DateTimeToken::date_time_token(QStringLiteral("h"), {{"label", QStringLiteral("Heure")}});
    EXPECT_EQ(title(foreign12), QStringLiteral("3"));
    const TokenPtr odd_hour =
        DateTimeToken::date_time_token(QStringLiteral("mm"), {{"label", QStringLiteral("Hour")}});
    // The reverse case: the label promises an hour but mm has no hour range, and the token does
    // not fall back to the sample.
    EXPECT_EQ(title(odd_hour), QStringLiteral("<none>"));
}

TEST(DateTimeToken, MonthNamesFollowTheUsersLanguage) {
    ScopedLocale french("fr_FR.UTF-8");
    EXPECT_EQ(static_cast<DateTimeToken&>(*DateTimeToken::month_name_field(false)).title(),
              std::optional<QString>(QStringLiteral("janvier")));
}

TEST(DateTimeToken, EqualityComparesClassAndValueOnly) {
    const TokenPtr a = DateTimeToken::date_time_token(QStringLiteral("dd"), {{"label", "A"}});
    const TokenPtr b = DateTimeToken::date_time_token(QStringLiteral("dd"), {{"label", "B"}});
    // Read through Token, so this has the same value as the two above but another class, which is
    // enough to make it unequal.
    const TokenPtr base = Token::from_h(QVariantMap{{"value", "dd"}, {"type", "format"}});
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*base));
    EXPECT_FALSE(a->isEqual(*DateTimeToken::day_field(false)));
}

} // namespace

// Both tokens are used again after the zone has changed, so a formatter kept from an earlier
// expansion with its old zone would show up as a wrong hour. Noon UTC in January is 13 in Berlin,
// one hour ahead, and 07 in New York, five hours behind.
TEST(DateTimeToken, AChangeOfTheSystemZoneReachesPatternsUsedBeforeOnEveryThread) {
    const QDateTime noon_utc(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc());
    const TokenPtr hour = DateTimeToken::hour_field(true);
    const TokenPtr sample =
        DateTimeToken::date_time_token(QStringLiteral("HH"), {{"label", QStringLiteral("Stunde")}});
    std::optional<QString> on_other_thread;
    auto other_thread = [&] {
        // Each call starts a new thread, and joining it before returning means the captured result
        // is complete, with no concurrent access, when the test reads it.
        std::thread t([&] { on_other_thread = render(hour, noon_utc); });
        t.join();
    };
    ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(render(hour, noon_utc), QStringLiteral("13"));
    other_thread();
    EXPECT_EQ(on_other_thread, QStringLiteral("13"));
    {
        ScopedTimeZone new_york("America/New_York");
        EXPECT_EQ(render(hour, noon_utc), QStringLiteral("07"));
        other_thread();
        EXPECT_EQ(on_other_thread, QStringLiteral("07"));
        // The sample moment is built and shown in the same zone.
        EXPECT_EQ(static_cast<DateTimeToken&>(*sample).title(), QStringLiteral("15"));
    }
    // Leaving the inner scope has put Berlin back, so the hour has to follow the zone a second
    // time, from 07 to 13.
    EXPECT_EQ(render(hour, noon_utc), QStringLiteral("13"));
}

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// What ICU itself writes for the pattern in Berlin (the week-year letter read as the calendar
// year).
QString icu_text(const char* locale, QString pattern, const QDateTime& when) {
    // Works on the by-value copy. The replacement would also hit a quoted Y, so this helper suits
    // only patterns without quoted text, as in the table below.
    pattern.replace(QLatin1Char('Y'), QLatin1Char('y'));
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()),
                                                    int32_t(pattern.size())),
                                 icu::Locale(locale), status);
    // A non-fatal check, since the ASSERT macros return without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    // The formatter takes ownership of the new zone object, so it is not deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("Europe/Berlin"));
    icu::UnicodeString out;
    format.format(UDate(when.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace

// Number fields are written without ICU where the locale allows; whatever the way, the text is
// ICU's: in other calendars and digits, on both sides of a change of summer time, at midnight
// and noon, and for years ICU writes in its own way.
TEST(DateTimeToken, NumberFieldsGiveWhatICUGivesInEveryLocale) {
    // Has to match the zone fixed in icu_text(), otherwise the hour patterns would differ for
    // reasons unrelated to the formatting.
    ScopedTimeZone berlin("Europe/Berlin");
    // Thai dates default to the Buddhist calendar, where 2012 is 2555, and Persian ones to their
    // own calendar and digits, so a shortcut that assumes Gregorian years or ASCII digits fails
    // here.
    const char* const locales[] = {"en_US", "de_DE", "th_TH", "ar_EG",
                                   "fa_IR", "ja_JP", "hi_IN", "C"};
    const char* const patterns[] = {"YYYY", "YY", "yyyy", "y",  "yyy", "M",  "MM", "d", "dd",
                                    "H",    "HH", "h",    "hh", "m",   "mm", "s",  "ss"};
    // At midnight H gives 0 but h gives 12. The midnight entry is 23:00 UTC on the day before,
    // because Berlin is an hour ahead. For year 1 ICU counts in the Julian calendar, while QDate
    // extends the Gregorian one backwards, so even the day number differs.
    const QDateTime moments[] = {
        QDateTime::fromMSecsSinceEpoch(1325776142000, Qt::UTC),   // 2012-01-05 15:09:02
        QDateTime::fromMSecsSinceEpoch(1332637200000, Qt::UTC),   // before summer time begins
        QDateTime::fromMSecsSinceEpoch(1332640800000, Qt::UTC),   // an hour later
        QDateTime::fromMSecsSinceEpoch(946681200000, Qt::UTC),    // midnight, 1 January 2000
        QDateTime::fromMSecsSinceEpoch(-11676096000000, Qt::UTC), // 1600, local mean time
        QDateTime::fromMSecsSinceEpoch(-62135596800000, Qt::UTC), // year 1
    };
    for (const char* locale : locales) {
        // The temporary string lives until the end of this statement, long enough because the
        // constructor alone uses the pointer. Being inside the loop, the object restores LC_ALL
        // before the next locale is set.
        ScopedLocale scoped((std::string(locale) + ".UTF-8").c_str());
        // ICU's counterpart of the C locale goes by the name en_US_POSIX.
        const std::string icu_locale = std::string(locale) == "C" ? "en_US_POSIX" : locale;
        for (const char* pattern : patterns)
            for (const QDateTime& when : moments)
                EXPECT_EQ(DateTimeToken::format_date(when, QString::fromLatin1(pattern)),
                          icu_text(icu_locale.c_str(), QString::fromLatin1(pattern), when))
                    << locale << " " << pattern << " " << when.toMSecsSinceEpoch();
    }
}

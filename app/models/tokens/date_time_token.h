#pragma once
// The format token of the date and time action: its value is a date pattern (the Unicode
// date-pattern language) that renders the item's date handed over in the substitutions.
#include "app/models/token.h"
#include "platform/system_time_zone.h"

#include <QDateTime>

#include <optional>

class DateTimeToken : public Token {
public:
    static const TokenClass& token_class();
    const TokenClass& klass() const override { return token_class(); }

    // Tokens of this class made by the shared constructors.
    static TokenPtr literal(const QVariant& text) { return token_class().literal(text); }
    static TokenPtr filename() { return token_class().filename(); }
    static TokenPtr from_h(const QVariant& record) { return token_class().from_h(record); }

    // The constructor under all the forms: a format token with the pattern and the options'
    // "label" entry ("" when none).
    static TokenPtr date_time_token(const QString& pattern, const QVariantMap& options = {});

    // Flags count as false when absent (invalid) or false, and as true for any other value.
    static TokenPtr day_field(const QVariant& padded);
    static TokenPtr month_field(const QVariant& padded);
    static TokenPtr month_name_field(const QVariant& short_form);
    static TokenPtr year_field(const QVariant& short_form);
    // The options are merged over {use24HourClock: true}.
    static TokenPtr hour_field(const QVariant& padded, const QVariantMap& options = {});
    static TokenPtr minute_field(const QVariant& padded);
    static TokenPtr second_field(const QVariant& padded);
    static TokenPtr am_pm_field();

    QString format_string() const { return value().toString(); }

    using Token::expand_placeholder;
    std::optional<QString>
    expand_placeholder(const RenameItem& item,
                       const TokenSubstitutions& substitutions = {}) const override;

    // What the date editor's variant menu shows for the token: the hour range for hour
    // tokens, else the token applied to 5 January 2012, 15:09:02 local time.
    std::optional<QString> title() const;

    // Same class (or a subclass) and the same pattern text; labels and types are not compared.
    bool isEqual(const Token& other) const override;

    // Renders `date` with `pattern` in the user's locale, calendar and time zone, with the
    // markers "AM" and "PM". Week-year letters render the calendar year, so a file dated
    // 31 December 2012 is named 2012 (stored patterns keep their "YYYY").
    static QString format_date(const QDateTime& date, const QString& pattern);
    static QString format_date(const QDateTime& date, const QString& pattern,
                               const platform::SystemTimeZone& zone);
    static QString format_date(const QDateTime& date, const QString& pattern,
                               const platform::SystemTimeZone& zone, const QString& locale_name);

    // The system's time zone for the name of `item`, asked once per name (with the user's
    // locale): every date field of a name is shown alike, and neither is looked for at every
    // field.
    static const platform::SystemTimeZone& time_zone_for(const RenameItem& item);

    // The locale name the user's dates are shown in (from LC_ALL, LC_TIME or LANG).
    static QString user_locale_name();

private:
    // The zone and the locale of one name's dates, asked for once per name.
    struct NameDates {
        platform::SystemTimeZone zone;
        QString locale_name;
    };
    static const NameDates& dates_for(const RenameItem& item);
    std::optional<QString> expand_date_field(const std::optional<QDateTime>& date,
                                             const platform::SystemTimeZone& zone,
                                             const QString& locale_name) const;
    bool is_hour_field() const;
    bool is_hour_format_24h() const;
    bool is_hour_padded() const;
};

#pragma once
// Number formatters of the numbering transform and the numbering fields: a whole number to text
// and typed text back. NumerizeFormatter prints decimal digits by a printf-style pattern with
// one integer conversion ("%d", "%03d"); AlphabetNumerizeFormatter prints letters (a, b, …, z,
// aa, ab, …). The pattern is interpreted here, never handed to printf.
#include "platform/formatter.h"

#include <QString>

class NumerizeFormatter : public platform::Formatter {
public:
    // The widest number text ever built.
    static constexpr int kMaxWidth = 255;

    NumerizeFormatter();
    ~NumerizeFormatter() override = default;

    QString validateRegex() const { return validateRegex_; }
    QString formatString() const { return formatString_; }
    void setFormat(const QString& format);

    virtual QString stringForInteger(qint64 n) const;
    // Appends stringForInteger(n) to `out`.
    virtual void appendStringForInteger(qint64 n, QString& out) const;
    virtual qint64 integerForString(const QString& s) const;

    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant* value, const QString& string, QString* error) const override;

    // Decimal digits of n with at least `width` digits (zeros after the sign), width ≤ 255.
    static QString zeroPadded(qint64 n, qint64 width);
    static void appendZeroPadded(qint64 n, qint64 width, QString& out);

protected:
    QString validateRegex_;
    QString formatString_;

private:
    // The format, read once: the text around its integer conversion and how it pads.
    struct Parsed {
        QString prefix;
        QString suffix;
        bool has_conversion = false;
        bool zero = false;
        qint64 width = 0;
    };
    static Parsed parse(const QString& format);
    Parsed parsed_;
};

class AlphabetNumerizeFormatter : public NumerizeFormatter {
public:
    AlphabetNumerizeFormatter();
    static AlphabetNumerizeFormatter initWithUppercase();

    bool isUppercase() const { return isUppercase_; }
    void setIsUppercase(bool on) { isUppercase_ = on; }

    QString stringForInteger(qint64 n) const override;
    void appendStringForInteger(qint64 n, QString& out) const override {
        out.append(stringForInteger(n));
    }
    qint64 integerForString(const QString& s) const override;

private:
    bool isUppercase_ = false;
};

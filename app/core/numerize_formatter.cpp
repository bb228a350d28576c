/*
 * Turns whole numbers into text and typed text into numbers, in decimal digits or in letters. A
 * pattern is parsed once when it is set, and later calls only join the parsed prefix, the padded
 * digits and the suffix. Typed text is first matched against the validation pattern and then read
 * by the virtual integerForString, so the letter formatter shares the entry points and supplies
 * its own validation pattern and conversions.
 */
#include "app/core/numerize_formatter.h"

#include "Foundation/ns_string_regex.h"
#include "app/lib/variant_kinds.h"
#include "platform/localized_string.h"

#include <algorithm>

NumerizeFormatter::NumerizeFormatter() : validateRegex_(QStringLiteral("^[0-9]{1,9}$")) {
    setFormat(QStringLiteral("%d"));
}

void NumerizeFormatter::appendZeroPadded(qint64 n, qint64 width, QString& out) {
    width = std::clamp<qint64>(width, 0, kMaxWidth);
    const bool negative = n < 0;
    // The magnitude of the most negative number does not fit in qint64.
    quint64 magnitude = negative ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    // Digits are collected lowest first; a quint64 has at most 20. The loop runs at least once, so
    // 0 still gives one digit.
    char16_t digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // The sign takes one place of the width: -5 at width 3 has one digit, body becomes 2, and the
    // text is -05. A number longer than the width is kept whole.
    const qint64 body = std::max<qint64>(count, width - (negative ? 1 : 0));
    const qsizetype start = out.size();
    out.resize(start + body + (negative ? 1 : 0));
    QChar* d = out.data() + start;
    qsizetype at = 0;
    if (negative)
        d[at++] = u'-';
    for (qint64 z = count; z < body; ++z)
        d[at++] = u'0';
    while (count)
        d[at++] = digits[--count];
}

QString NumerizeFormatter::zeroPadded(qint64 n, qint64 width) {
    QString out;
    appendZeroPadded(n, width, out);
    return out;
}

void NumerizeFormatter::setFormat(const QString& format) {
    formatString_ = format;
    parsed_ = parse(format);
}

// The text around one integer conversion is kept, "%%" is a percent sign; the conversion may
// carry the zero flag, a width and length modifiers. Any other "%" sequence is plain text.
NumerizeFormatter::Parsed NumerizeFormatter::parse(const QString& f) {
    Parsed p;
    QString* out = &p.prefix;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (f[i] != u'%') {
            out->append(f[i]);
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == u'%') {
            out->append(u'%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool zero = false;
        while (j < f.size() && QStringView(u"-+ #0").contains(f[j])) {
            // Only the zero flag is remembered; the others are read past and have no effect.
            zero = zero || f[j] == u'0';
            ++j;
        }
        qint64 width = 0;
        while (j < f.size() && f[j].unicode() >= u'0' && f[j].unicode() <= u'9') {
            // Capped at each digit, so a long run of digits cannot overflow.
            width = std::min<qint64>(width * 10 + (f[j].unicode() - u'0'), kMaxWidth);
            ++j;
        }
        while (j < f.size() && QStringView(u"hlqjzt").contains(f[j]))
            ++j;
        // Just the first conversion counts; the text after it goes to the suffix, where a second
        // %d stays literal.
        if (j < f.size() && !p.has_conversion && QStringView(u"diu").contains(f[j])) {
            p.has_conversion = true;
            p.zero = zero;
            p.width = width;
            out = &p.suffix;
            i = j;
            continue;
        }
        // Only the percent sign is copied here; i has not moved past it, so the characters after
        // it are read again in the normal way, and %5x comes out as %5x.
        out->append(f[i]);
    }
    return p;
}

QString NumerizeFormatter::stringForInteger(qint64 n) const {
    if (!parsed_.has_conversion)
        return parsed_.prefix.isEmpty() ? QString::number(n) : parsed_.prefix;
    QString num = zeroPadded(n, parsed_.zero ? parsed_.width : 0);
    // Without the zero flag the width is filled with spaces before the sign: %5d prints -42 as two
    // spaces and -42, while %05d gives -0042.
    if (num.size() < parsed_.width)
        num.prepend(QString(parsed_.width - num.size(), u' '));
    if (parsed_.prefix.isEmpty() && parsed_.suffix.isEmpty())
        return num;
    return parsed_.prefix + num + parsed_.suffix;
}

void NumerizeFormatter::appendStringForInteger(qint64 n, QString& out) const {
    if (!parsed_.has_conversion) {
        out.append(stringForInteger(n));
        return;
    }
    out.append(parsed_.prefix);
    const qsizetype start = out.size();
    appendZeroPadded(n, parsed_.zero ? parsed_.width : 0, out);
    const qsizetype written = out.size() - start;
    if (written < parsed_.width)
        out.insert(start, QString(parsed_.width - written, u' '));
    out.append(parsed_.suffix);
}

qint64 NumerizeFormatter::integerForString(const QString& s) const {
    // Leading white space, an optional sign, then the leading digits; 0 when there are none.
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    quint64 value = 0;
    const quint64 limit = negative ? static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1
                                   : static_cast<quint64>(std::numeric_limits<qint64>::max());
    while (i < s.size() && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') {
        const quint64 d = s[i].unicode() - u'0';
        // Checked before multiplying, so a number too large stops at limit instead of wrapping.
        value = value > (limit - d) / 10 ? limit : value * 10 + d;
        ++i;
    }
    // The negation is done unsigned, so a magnitude of 2^63 becomes the lowest qint64 without
    // signed overflow.
    return negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
}

QString NumerizeFormatter::stringForObjectValue(const QVariant& value) const {
    return stringForInteger(variant_kinds::whole_number(value).value_or(0));
}

bool NumerizeFormatter::getObjectValue(QVariant* value, const QString& string,
                                       QString* error) const {
    if (!NSStringRegex::isMatchedByRegexPattern(string, validateRegex_)) {
        if (error)
            *error = platform::localized("Wrong format");
        return false;
    }
    if (value)
        *value = QVariant::fromValue<qlonglong>(integerForString(string));
    return true;
}

AlphabetNumerizeFormatter::AlphabetNumerizeFormatter() {
    validateRegex_ = QStringLiteral("^[a-zA-Z]{1,5}$");
}

AlphabetNumerizeFormatter AlphabetNumerizeFormatter::initWithUppercase() {
    AlphabetNumerizeFormatter f;
    f.isUppercase_ = true;
    return f;
}

QString AlphabetNumerizeFormatter::stringForInteger(qint64 n) const {
    if (n == -1)
        return QString();
    QString out;
    while (true) {
        out.prepend(QChar(static_cast<char16_t>(97 + n % 26)));
        if (n <= 25)
            break;
        // The minus one is needed because no letter acts as a leading zero: 25 is z and 26 is aa.
        // For 27 the first round gives b, then 27 / 26 - 1 = 0 gives a, so the text is ab.
        n = n / 26 - 1;
    }
    return isUppercase_ ? out.toUpper() : out;
}

qint64 AlphabetNumerizeFormatter::integerForString(const QString& s) const {
    qint64 total = 0;
    qint64 weight = 1;
    bool last = true;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const char16_t c = s[i].toLower().unicode();
        if (c < u'a' || c > u'z')
            continue;
        // Each letter but the last counts from 1, which undoes the minus one in stringForInteger:
        // ab is 1 + 1 * 26 = 27.
        const qint64 v = (c - u'a') + (last ? 0 : 1);
        total += v * weight;
        weight *= 26;
        last = false;
        // Ends after eleven letters, before total could overflow; letters further left are
        // ignored.
        if (weight > (qint64(1) << 50))
            break;
    }
    return total;
}

/*
 * Turns one image property of a file into text for use in its name. The factory methods build
 * format tokens whose value is a property key and whose label is translated. On expansion the key
 * is looked up through TokenMetadataCache, property_text converts the found value by its stored
 * type, and the result is adjusted and cleaned. A token without a key, a property that is not
 * found and a value with no text form all give nothing rather than an empty string.
 */
#include "app/models/tokens/image_token.h"

#include "app/models/image_tags.h"
#include "app/models/metadata_text.h"
#include "app/models/tokens/token_metadata_cache.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {

// Removes trailing zeros of the fraction, keeping one digit after the point.
QString trim_fraction(QString mantissa) {
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        return mantissa;
    // Stopping at point + 2 keeps one digit after the point, so "0.500" becomes "0.5" and "72.000"
    // becomes "72.0".
    while (mantissa.size() > point + 2 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.size() == point + 1)
        mantissa.append(QLatin1Char('0'));
    return mantissa;
}

// Writes a real with up to 15 significant digits and at least one digit after the point, so 72
// gives "72.0" and stays distinct from the integer 72.
QString real_text(double d) {
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%#.15g", d);
    QString s = QString::fromLatin1(buf);
    // The # flag keeps the point even with no digits after it, which happens when 15 digits stand
    // before it. Such a value is printed again in exponent form: 123456789012345 first gives
    // "123456789012345." and then "1.23456789012345e+14".
    if (s.endsWith(QLatin1Char('.'))) {
        std::snprintf(buf, sizeof buf, "%#.14e", d);
        s = QString::fromLatin1(buf);
    }
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return trim_fraction(s);
    // The exponent is set aside while zeros are trimmed, since its own zeros matter:
    // "1.00000000000000e+20" becomes "1.0e+20".
    return trim_fraction(s.left(e)) + s.mid(e);
}

} // namespace

const TokenClass& ImageToken::token_class() {
    static const TokenClassOf<ImageToken> k(QStringLiteral("ImageToken"));
    return k;
}

// The label is translated when the token is made, so a later change of language does not alter
// tokens that already exist.
TokenPtr ImageToken::property_token(const QString& key, const char* label) {
    TokenPtr t = token_class().make();
    t->initialize(key, QCoreApplication::translate("ImageToken", label), FormatType);
    return t;
}

TokenPtr ImageToken::width() {
    return property_token(QStringLiteral("PixelWidth"), "Width");
}
TokenPtr ImageToken::height() {
    return property_token(QStringLiteral("PixelHeight"), "Height");
}
TokenPtr ImageToken::dpi_width() {
    return property_token(QStringLiteral("DPIWidth"), "DPI Width");
}
TokenPtr ImageToken::dpi_height() {
    return property_token(QStringLiteral("DPIHeight"), "DPI Height");
}
TokenPtr ImageToken::longitude() {
    return property_token(QStringLiteral("Longitude"), "Longitude");
}
TokenPtr ImageToken::latitude() {
    return property_token(QStringLiteral("Latitude"), "Latitude");
}
TokenPtr ImageToken::altitude() {
    return property_token(QStringLiteral("Altitude"), "Altitude");
}
TokenPtr ImageToken::make() {
    return property_token(QStringLiteral("Make"), "Camera Make");
}
TokenPtr ImageToken::model() {
    return property_token(QStringLiteral("Model"), "Camera Model");
}
TokenPtr ImageToken::subsec_original() {
    return property_token(QStringLiteral("SubsecTimeOriginal"), "Subseconds Original");
}
TokenPtr ImageToken::subsec_digitized() {
    return property_token(QStringLiteral("SubsecTimeDigitized"), "Subseconds Digitized");
}

// The translated label takes part in the comparison, so tokens for the same property made under
// different languages can differ.
bool ImageToken::isEqual(const Token& other) const {
    return to_h() == other.to_h();
}

std::optional<QString> ImageToken::property_text(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        // False has no text, so the property expands to nothing instead of the word "false".
        return v.toBool() ? std::optional<QString>(QStringLiteral("true")) : std::nullopt;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return real_text(v.toDouble());
    case QMetaType::QVariantList: {
        // A list (such as ISO speed ratings) gives its elements, comma-separated.
        QStringList parts;
        // One element without a text form makes the whole list give nothing; an empty list gives
        // an empty string.
        for (const QVariant& e : v.toList()) {
            const std::optional<QString> t = property_text(e);
            if (!t)
                return std::nullopt;
            parts.append(*t);
        }
        return parts.join(QStringLiteral(", "));
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> ImageToken::expand_placeholder(const RenameItem& item,
                                                      const TokenSubstitutions&) const {
    const std::optional<QString> key = text_form(value());
    if (!key) {
        TokenMetadataCache::image_properties(item); // the file is read all the same
        return std::nullopt;
    }
    const QVariant v = TokenMetadataCache::image_property(item, *key);
    if (!ImageTags::found(v))
        return std::nullopt;
    std::optional<QString> text = property_text(v);
    if (!text)
        return std::nullopt;
    // This runs before the cleaning, which therefore sees "16/9" for a value of "16:9".
    text->replace(QLatin1Char(':'), QLatin1Char('/'));
    return metadata_text::cleaned(*text);
}

/*
 * Carries pattern text between a field and its value unchanged. Whether the pattern compiles is
 * checked only when the text is shown and affects nothing but its colour, so a half-typed pattern
 * is still stored.
 */
#include "app/core/string_reg_ex_formatter.h"

#include "Foundation/ns_string_regex.h"

#include <QColor>

QString StringRegExFormatter::stringForObjectValue(const QVariant& value) const {
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return QString();
}

bool StringRegExFormatter::getObjectValue(QVariant* value, const QString& string, QString*) const {
    if (value)
        *value = QString(string);
    return true;
}

platform::AttributedText StringRegExFormatter::attributedStringForObjectValue(
    const QVariant& value, const platform::TextAttributes& defaults) const {
    platform::AttributedText out{stringForObjectValue(value), defaults};
    // The other attributes stay as the caller's defaults.
    if (!NSStringRegex::isValidRegexPattern(out.text))
        out.attributes.foreground = QColor(Qt::red);
    return out;
}

/*
 * Converts between numbers and their text, and lets a validator ask a formatter whether typed text
 * can be read.
 */
#include "platform/formatter.h"

#include <cmath>

namespace platform {

QValidator::State FormatterValidator::validate(QString& input, int&) const {
    if (!formatter_)
        return Acceptable;
    return formatter_->getObjectValue(nullptr, input, nullptr) ? Acceptable : Intermediate;
}

QString NumberFormatter::stringForObjectValue(const QVariant& value) const {
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return QString();
    // The bound keeps the cast to qlonglong in range; infinity fails it and goes to the general
    // form.
    if (d == std::floor(d) && std::abs(d) < 1e15)
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', 15);
}

bool NumberFormatter::getObjectValue(QVariant* value, const QString& string, QString* error) const {
    const QString text = string.trimmed();
    bool ok = false;
    // Tried before the double so that large whole numbers keep every digit, which a double can
    // lose above 2^53.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        if (value)
            *value = whole;
        return true;
    }
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d)) {
        if (value)
            *value = d;
        return true;
    }
    if (error)
        *error = QStringLiteral("not a number");
    return false;
}

} // namespace platform

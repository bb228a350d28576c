#include "qk_bytes_value_transformer.h"

#include <QCoreApplication>
#include <QLocale>

#include <limits>

namespace {

QString localized(const char* format) {
    return QCoreApplication::translate("QKBytesValueTransformer", format);
}

// Fills the first "%i" or "%1.1f" of a (translated) format with the locale's text of the value.
QString fill(const QString& format, const QString& conversion, const QString& value) {
    QString text = format;
    const qsizetype at = text.indexOf(conversion);
    if (at >= 0)
        text.replace(at, conversion.size(), value);
    return text;
}

QString decimal(float value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(double(value), 'f', 1);
}

} // namespace

quint64 QKBytesValueTransformer::kilobyteSize() const {
    switch (mode_) {
    case 1:
        return 1024;
    case 2:
    default: // automatic counts as 2
        return 1000;
    }
}

QVariant QKBytesValueTransformer::transformedValue(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    bool ok = false;
    // Read as unsigned so that -1 meets the "calculating" count, all bits set.
    const quint64 count = value.metaType().id() == QMetaType::ULongLong ||
                                  value.metaType().id() == QMetaType::UInt ||
                                  value.metaType().id() == QMetaType::ULong
                              ? value.toULongLong(&ok)
                              : quint64(value.toLongLong(&ok));
    if (!ok)
        return QVariant();
    return textForByteCount(count);
}

QString QKBytesValueTransformer::textForByteCount(quint64 count) const {
    if (count == std::numeric_limits<quint64>::max())
        return localized("Calculating size\u2026");
    if (count == 1)
        return fill(localized("%i byte"), QStringLiteral("%i"), QStringLiteral("1"));
    const quint64 k = kilobyteSize();
    if (count < k)
        return fill(localized("%i bytes"), QStringLiteral("%i"), QString::number(count));

    // The unit is chosen from the divided value before rounding, so 999,999 bytes show as
    // "1000.0 KB" (with 1000 to the kilobyte).
    const float kf = float(k);
    float f = float(count) / kf;
    const char* unit = "%1.1f KB";
    if (!(f < kf)) {
        f /= kf;
        unit = "%1.1f MB";
        if (!(f < kf)) {
            f /= kf;
            unit = "%1.1f GB";
            if (!(f < kf)) {
                f /= kf;
                unit = "%1.1f TB";
            }
        }
    }
    return fill(localized(unit), QStringLiteral("%1.1f"), decimal(f));
}

QString QKBytesValueTransformer::formatBytes(quint64 count) {
    QKBytesValueTransformer transformer;
    transformer.setMode(2);
    return transformer.textForByteCount(count);
}

/*
 * Looks texts up in Qt's translations under one fixed context, and fills formats in a single pass,
 * so inserted arguments are never scanned for placeholders.
 */
#include "platform/localized_string.h"

#include <QCoreApplication>

namespace platform {

QString localized(const char* english) {
    return QCoreApplication::translate("Localizable", english);
}

QString localized(const QString& english) {
    // The temporary UTF-8 bytes live until the call returns.
    return localized(english.toUtf8().constData());
}

QString format_with_objects(const QString& format, const QStringList& arguments) {
    QString out;
    out.reserve(format.size());
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar d = format[i + 1];
            if (d == QLatin1Char('@')) {
                // A placeholder past the last argument vanishes: "%@-%@" with only "a" gives "a-".
                if (next < arguments.size())
                    out += arguments[next];
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        // A "%" before any other character, or at the very end, is kept.
        out += c;
    }
    return out;
}

} // namespace platform

/*
 * Builds URLs from a base and a parameter map, and compares file URLs by their paths. Values are
 * escaped before the whole text is parsed, while the base and keys go in as they stand; mail URLs
 * take the same route. The path tests work on text alone and never consult the disk, so symbolic
 * links are not resolved.
 */
#include "Foundation/ns_url_additions.h"

#include <QDir>
#include <QStringList>

namespace NSURL {

QString percentEscapedQueryValue(const QString& value) {
    // Characters that may stand in a query value unescaped; "&", "=", "+" and "#" are not among
    // them, as they would end or change the value.
    static const QByteArray kept = QByteArrayLiteral("-._~!$'()*,/:;?@");
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size());
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : utf8) {
        // char may be signed; bytes from 0x80 up would then be negative and break the shift that
        // picks a hex digit.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || (c < 0x80 && kept.contains(char(c)));
        if (plain) {
            out.append(QLatin1Char(char(c)));
        } else {
            out.append(QLatin1Char('%'));
            // High half first: "é" is the bytes C3 A9 in UTF-8, and C3 splits into 12 and 3, so
            // the result is "%C3%A9".
            out.append(QLatin1Char(hex[c >> 4]));
            out.append(QLatin1Char(hex[c & 0xf]));
        }
    }
    return out;
}

std::optional<QUrl> URLWithString(const QString& base, const QVariantMap& queryParameters) {
    QString text = base;
    int n = 0;
    // The map iterates in key order, so the same parameters always give the same text; in a mail
    // URL "body" precedes "subject".
    for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it, ++n) {
        // The first parameter brings the "?", so the base must not carry a query of its own.
        text += n == 0 ? QLatin1Char('?') : QLatin1Char('&');
        text += it.key();
        text += QLatin1Char('=');
        text += percentEscapedQueryValue(it.value().toString());
    }
    // Strict mode refuses malformed text, where the tolerant default would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> mailtoURLWithRecipient(const QString& address, const QString& subject,
                                           const QString& body) {
    QVariantMap parameters;
    // Tests for null, not empty: an empty subject still produces "subject=".
    if (!subject.isNull())
        parameters.insert(QStringLiteral("subject"), subject);
    if (!body.isNull())
        parameters.insert(QStringLiteral("body"), body);
    return URLWithString(QStringLiteral("mailto:%1").arg(address), parameters);
}

QUrl rootFileURL() {
    return QUrl::fromLocalFile(QStringLiteral("/"));
}

QStringList pathComponents(const QString& path) {
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    // Skipping empty parts makes "/a//b/" give "/", "a", "b", so doubled and trailing slashes do
    // not affect comparisons.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

bool isFileURLAndSubpathOfFileURL(const QUrl& url, const QUrl& other) {
    if (!url.isLocalFile() || !other.isLocalFile())
        return false;
    const QStringList inner = pathComponents(url.toLocalFile());
    const QStringList outer = pathComponents(other.toLocalFile());
    // A strict leading part: equal paths (also when spelled with a trailing "/") do not count.
    if (outer.size() >= inner.size())
        return false;
    // The size check above keeps every index within `inner`.
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (outer.at(i) != inner.at(i))
            return false;
    }
    return true;
}

bool isEqualToURL(const QUrl& url, const QUrl& other) {
    // A file URL paired with another kind falls through to the plain comparison.
    if (url.isLocalFile() && other.isLocalFile()) {
        const QString a =
            QDir::cleanPath(url.toLocalFile()).normalized(QString::NormalizationForm_C);
        const QString b =
            QDir::cleanPath(other.toLocalFile()).normalized(QString::NormalizationForm_C);
        return a == b;
    }
    return url == other;
}

} // namespace NSURL

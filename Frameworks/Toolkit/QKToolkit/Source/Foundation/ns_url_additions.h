#pragma once
// URL helpers: queries and mail URLs built from dictionaries, and path tests on file URLs.
#include "qk_global.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace NSURL {

// The base followed by "?key=value&key=value…". Keys are used as they stand; every value's text is
// percent-escaped (UTF-8) so that it can neither break the URL nor split the query. None when the
// result is no valid URL.
QKTOOLKIT_EXPORT std::optional<QUrl> URLWithString(const QString& base,
                                                   const QVariantMap& queryParameters);
// "mailto:<address>" with "subject" and "body" for those given (a null string is not given).
QKTOOLKIT_EXPORT std::optional<QUrl>
mailtoURLWithRecipient(const QString& address, const QString& subject, const QString& body);
// The escaping used for query values.
QKTOOLKIT_EXPORT QString percentEscapedQueryValue(const QString& value);

// The file URL of "/".
QKTOOLKIT_EXPORT QUrl rootFileURL();
// Both are file URLs, they differ, and `other`'s path components lead `url`'s: /a/b/c lies inside
// /a/b, /a/bc does not, nothing lies inside itself.
QKTOOLKIT_EXPORT bool isFileURLAndSubpathOfFileURL(const QUrl& url, const QUrl& other);
// File URLs: the same path once "." and ".." and trailing "/" are resolved, composed and
// decomposed accents counting as equal. Other URLs: plain URL equality.
QKTOOLKIT_EXPORT bool isEqualToURL(const QUrl& url, const QUrl& other);

// The components of a path: "/" first for an absolute one, then each name.
QKTOOLKIT_EXPORT QStringList pathComponents(const QString& path);

} // namespace NSURL

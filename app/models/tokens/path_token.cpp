/*
 * Gives a name format the name of a folder above the item. path_token() stores the folder level as
 * the token's value, and expand_placeholder() reads it back and counts that many folders up the
 * item's path.
 */
#include "app/models/tokens/path_token.h"

#include "app/lib/variant_kinds.h"

#include <QStringList>

#include <cmath>

const TokenClass& PathToken::token_class() {
    static const TokenClassOf<PathToken> k(QStringLiteral("PathToken"));
    return k;
}

TokenPtr PathToken::path_token(const QVariant& level) {
    TokenPtr t = token_class().make();
    t->initialize(level, QString(), FormatType);
    return t;
}

std::optional<QString> PathToken::expand_placeholder(const RenameItem& item,
                                                     const TokenSubstitutions&) const {
    const QString& path = item.path();
    const QVariant& v = value();
    qint64 level = -1;
    if (variant_kinds::is_integer(v)) {
        level = v.toLongLong();
    } else if (variant_kinds::is_floating(v)) {
        const double d = v.toDouble();
        // The range is tested before the cast, as converting a double too large for qint64 is
        // undefined. 2.0 passes as level 2; 1.5 and NaN leave -1.
        if (std::isfinite(d) && d == std::floor(d) && d >= 0 && d < 1e6)
            level = qint64(d);
    }
    if (level < 0)
        return std::nullopt;

    // The components as the platform splits them: the root "/" first, then each folder.
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    // Index 0 is the item itself, so level L is L + 1 places from the end.
    const qint64 index = components.size() - 1 - (level + 1);
    if (index < 0)
        return std::nullopt;
    return components.at(qsizetype(index));
}

/*
 * Expands the tokens in order for one item and joins the pieces into the new name part. The
 * substitutions block is asked again for each token, and both it and the expansion run inside one
 * try, so an exception from either is logged and gives nullopt.
 */
#include "app/models/vantlers/token_vantler.h"

#include "app/lib/logging.h"

#include <QtDebug>

#include <exception>

TokenVantler::TokenVantler(TokenList tokens, SubstitutionsBlock substitutions_block)
    : tokens_(std::move(tokens)), substitutions_block_(std::move(substitutions_block)) {}

TokenSubstitutions TokenVantler::substitutions_for_item(const RenameItem& item) const {
    // Calling an empty std::function would throw, so a missing block is answered here.
    if (!substitutions_block_)
        return {};
    return substitutions_block_(item).value_or(TokenSubstitutions{});
}

QString TokenVantler::stringByRenamingString(const QString& part, const QString& path,
                                             quint64 index) const {
    return renamePart(part, RenameItem(path, index)).value_or(part);
}

std::optional<QString> TokenVantler::renamePart(QStringView part_view,
                                                const RenameItem& item) const {
    // Without this check an empty list would give an empty string and so erase the name part.
    if (tokens().isEmpty())
        return std::nullopt;
    const QString part = part_view.toString();
    // A failing token or date lookup must not stop a preview or a batch: the item keeps its
    // name part and the failure is logged.
    try {
        QString result;
        result.reserve(part.size() + 32);
        bool complete = true;
        for (const TokenPtr& token : tokens()) {
            const TokenSubstitutions substitutions = substitutions_for_item(item);
            const std::optional<QString> expansion =
                token ? token->expand(part, item, substitutions) : std::nullopt;
            // A null token also counts as giving nothing. The loop still expands the tokens after
            // it, but their text is dropped: "a", nothing, "c" gives no result, not "ac".
            if (!expansion)
                complete = false;
            else if (complete)
                result += *expansion;
        }
        if (!complete)
            return std::nullopt;
        return result;
    } catch (const std::exception& e) {
        qCWarning(lcActions).noquote() << QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

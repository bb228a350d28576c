#include "app/models/vantlers/token_vantler.h"

#include "app/lib/logging.h"

#include <QtDebug>

#include <exception>

TokenVantler::TokenVantler(TokenList tokens, SubstitutionsBlock substitutions_block)
    : tokens_(std::move(tokens)), substitutions_block_(std::move(substitutions_block)) {}

TokenSubstitutions TokenVantler::substitutions_for_path(const QString& path) const {
    if (!substitutions_block_)
        return {};
    return substitutions_block_(path).value_or(TokenSubstitutions{});
}

QString TokenVantler::stringByRenamingString(const QString& part, const QString& path,
                                             quint64) const {
    if (tokens().isEmpty())
        return part;
    // A failing token or date lookup must not stop a preview or a batch: the item keeps its
    // name part and the failure is logged.
    try {
        QString result;
        bool complete = true;
        for (const TokenPtr& token : tokens()) {
            const TokenSubstitutions substitutions = substitutions_for_path(path);
            const std::optional<QString> expansion =
                token ? token->expand(part, path, substitutions) : std::nullopt;
            if (!expansion)
                complete = false;
            else if (complete)
                result += *expansion;
        }
        return complete ? result : part;
    } catch (const std::exception& e) {
        qCWarning(lcActions).noquote() << QString::fromUtf8(e.what());
        return part;
    }
}

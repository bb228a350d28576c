#pragma once
// The transform of the token actions: the name without its extension becomes the expansions of
// every token of a list, joined with nothing between them. An empty list, or any token that
// gives nothing for the item, leaves the name part unchanged.
#include "app/core/vantler.h"
#include "app/models/token.h"

#include <functional>
#include <optional>

class TokenVantler : public Vantler {
public:
    // The per-item values for an item (the date action's item date); nothing gives none. A
    // block that throws makes the transform leave that item's name part unchanged.
    using SubstitutionsBlock =
        std::function<std::optional<TokenSubstitutions>(const RenameItem& item)>;

    explicit TokenVantler(TokenList tokens, SubstitutionsBlock substitutions_block = {});

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

private:
    TokenSubstitutions substitutions_for_item(const RenameItem& item) const;
    const TokenList& tokens() const { return tokens_; }

    const TokenList tokens_;
    const SubstitutionsBlock substitutions_block_;
};

#pragma once
// The format token of the path action: its value is a folder level (0 the folder that holds
// the item, 1 the one above, …) and it gives that folder's name.
#include "app/models/token.h"

class PathToken : public Token {
public:
    static const TokenClass& token_class();
    const TokenClass& klass() const override { return token_class(); }

    static TokenPtr literal(const QVariant& text) { return token_class().literal(text); }
    static TokenPtr filename() { return token_class().filename(); }
    static TokenPtr from_h(const QVariant& record) { return token_class().from_h(record); }

    // A format token whose value is `level` and whose label is empty.
    static TokenPtr path_token(const QVariant& level);

    // The path component level + 1 places above the item ("/" for the root); nothing past the
    // root, and nothing for a level that is not a whole number of 0 or more.
    using Token::expand_placeholder;
    std::optional<QString>
    expand_placeholder(const RenameItem& item,
                       const TokenSubstitutions& substitutions = {}) const override;
};

#pragma once
// The format token of the image action: its value names an image property ("PixelWidth",
// "Model", …) that it fills from the item's image properties, read once per loaded file.
#include "app/models/token.h"

class ImageToken : public Token {
public:
    static const TokenClass& token_class();
    const TokenClass& klass() const override { return token_class(); }

    static TokenPtr literal(const QVariant& text) { return token_class().literal(text); }
    static TokenPtr filename() { return token_class().filename(); }
    static TokenPtr from_h(const QVariant& record) { return token_class().from_h(record); }

    static TokenPtr width();
    static TokenPtr height();
    static TokenPtr dpi_width();
    static TokenPtr dpi_height();
    static TokenPtr longitude();
    static TokenPtr latitude();
    static TokenPtr altitude();
    static TokenPtr make();
    static TokenPtr model();
    static TokenPtr subsec_original();
    static TokenPtr subsec_digitized();

    // Equal when value, label and type are all equal.
    bool isEqual(const Token& other) const override;

    using Token::expand_placeholder;
    std::optional<QString>
    expand_placeholder(const RenameItem& item,
                       const TokenSubstitutions& substitutions = {}) const override;

    // The text a found value gives in a name; nothing for dictionaries and data.
    static std::optional<QString> property_text(const QVariant& value);

private:
    static TokenPtr property_token(const QString& key, const char* label);
};

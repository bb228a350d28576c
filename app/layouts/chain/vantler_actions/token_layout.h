#pragma once
// The token-field answers of the image and music editors, and the look of their palette fields
// (the one-token fields from which tokens are dragged into the format). The including editor is
// the delegate of all its token fields: a token shows its label, typed text becomes literal
// tokens of the action's token class, literals show as plain text and edit as text, no token has
// a menu, and tokens travel on the pasteboard as their records in the plain text, read back as
// tokens of the action's class. A palette field takes the size of its token once it has been
// shown; the format field keeps the size its editor gave it.
//
// token_field_answers holds the answers the date and time editor gives alike.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/models/token.h"
#include "platform/token_field.h"

class VantlerAction;

namespace token_field_answers {

TokenPtr token_of(const QVariant& object);
QVariant object_of(const TokenPtr& token);
QVariantList objects_of(const TokenList& tokens);
TokenList tokens_of(const QVariantList& objects);

QString display_string(const QVariant& object);
std::optional<QString> editing_string(const QVariant& object);
platform::TokenStyle style(const QVariant& object);
// Clears the pasteboard and writes the tokens' records; always true.
bool write(const QVariantList& objects, QMimeData& pasteboard);
// The tokens of `token_class` the pasteboard's records make; nothing when it holds none.
std::optional<QVariantList> read(const TokenClass& token_class, const QMimeData& pasteboard);

// The delegate leaves every token field of `root` that it answers.
void release_fields(QWidget* root, const platform::TokenFieldDelegate* delegate);

} // namespace token_field_answers

class TokenLayout : public ChainLayoutHelpers, public platform::TokenFieldDelegate {
public:
    // The palette look: a label showing the text as one token, left-aligned, and this editor as
    // the field's delegate. The editor places the field itself.
    void token_field_style(const QString& text);

    QString displayStringForRepresentedObject(platform::TokenField& field,
                                              const QVariant& object) override;
    QVariant representedObjectForEditingString(platform::TokenField& field,
                                               const QString& editing_string) override;
    std::optional<QString> editingStringForRepresentedObject(platform::TokenField& field,
                                                             const QVariant& object) override;
    platform::TokenStyle styleForRepresentedObject(platform::TokenField& field,
                                                   const QVariant& object) override;
    bool hasMenuForRepresentedObject(platform::TokenField& field, const QVariant& object) override;
    bool writeRepresentedObjects(platform::TokenField& field, const QVariantList& objects,
                                 QMimeData& pasteboard) override;
    std::optional<QVariantList> readFromPasteboard(platform::TokenField& field,
                                                   const QMimeData& pasteboard) override;

protected:
    TokenLayout() = default;

    // What the including editor supplies: its action, and its format field.
    virtual VantlerAction* token_layout_action() const = 0;
    virtual QWidget* token_layout_format_field() = 0;

    // The token class of the edited action.
    const TokenClass& token_class() const;
};

/*
 * Answers a token field's questions about the values it holds. Each value is a QVariant wrapping a
 * TokenPtr; the free functions unwrap it, ask the Token, and wrap the result again. The
 * TokenLayout overrides mostly forward to them, adding what depends on the editor: the token class
 * of its action and which field is its format field. token_field_style() makes the layout a
 * field's delegate, which is what brings the field's questions to the overrides.
 */
#include "app/layouts/chain/vantler_actions/token_layout.h"

#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action.h"
#include "platform/view_geometry.h"
#include "platform/view_layout.h"

#include <QMimeData>
#include <QPointer>

namespace token_field_answers {

// A variant that holds some other type gives a null TokenPtr, so callers test the result before
// using it.
TokenPtr token_of(const QVariant& object) {
    return object.value<TokenPtr>();
}

QVariant object_of(const TokenPtr& token) {
    return QVariant::fromValue(token);
}

QVariantList objects_of(const TokenList& tokens) {
    QVariantList objects;
    objects.reserve(tokens.size());
    for (const TokenPtr& t : tokens)
        objects.append(object_of(t));
    return objects;
}

// Objects that hold no token are dropped, so the result can be shorter than the input: three
// objects of which one is a plain string give two tokens. The order of the rest is kept.
TokenList tokens_of(const QVariantList& objects) {
    TokenList tokens;
    for (const QVariant& o : objects)
        if (TokenPtr t = token_of(o))
            tokens.append(std::move(t));
    return tokens;
}

QString display_string(const QVariant& object) {
    const TokenPtr token = token_of(object);
    return token ? Token::text_form(token->label()).value_or(QString()) : QString();
}

// Nothing and an empty string are different answers here: nothing means the object is no literal
// token, while a literal without a text form still gives an empty string to edit.
std::optional<QString> editing_string(const QVariant& object) {
    const TokenPtr token = token_of(object);
    if (!token || !token->is_literal())
        return std::nullopt;
    return Token::text_form(token->label()).value_or(QString());
}

platform::TokenStyle style(const QVariant& object) {
    const TokenPtr token = token_of(object);
    return token && token->is_literal() ? platform::PlainTextTokenStyle
                                        : platform::DefaultTokenStyle;
}

bool write(const QVariantList& objects, QMimeData& pasteboard) {
    pasteboard.clear();
    TokenClass::write_to_mime_data(tokens_of(objects), pasteboard);
    return true;
}

std::optional<QVariantList> read(const TokenClass& token_class, const QMimeData& pasteboard) {
    const TokenList tokens = token_class.read_from_mime_data(pasteboard);
    if (tokens.isEmpty())
        return std::nullopt;
    return objects_of(tokens);
}

// The search covers all descendants of the root but not the root itself. Fields answered by
// another delegate are left as they are.
void release_fields(QWidget* root, const platform::TokenFieldDelegate* delegate) {
    if (!root)
        return;
    for (platform::TokenField* field : root->findChildren<platform::TokenField*>())
        if (field->delegate() == delegate)
            field->set_delegate(nullptr);
}

} // namespace token_field_answers

namespace answers = token_field_answers;

// The cast also yields null when the action is null or is no TokenAction; both cases fall back to
// the class that Token itself supplies.
const TokenClass& TokenLayout::token_class() const {
    if (const auto* tokens = dynamic_cast<const TokenAction*>(token_layout_action()))
        return tokens->token_class();
    return Token::token_class();
}

// The label look is applied to any element. The delegate and the palette target are set only when
// the current element is a token field.
void TokenLayout::token_field_style(const QString& text) {
    label_style(text);
    auto* field = qobject_cast<platform::TokenField*>(platform::Layout::current_element());
    if (!field)
        return;
    field->set_delegate(this);
    // Reached with Tab too: Return or Space puts the token in at the format's caret.
    field->set_palette_target(qobject_cast<platform::TokenField*>(token_layout_format_field()));
}

QString TokenLayout::displayStringForRepresentedObject(platform::TokenField& field,
                                                       const QVariant& object) {
    // A palette field takes the size of its token in a later turn, once it shows it.
    if (&field != token_layout_format_field()) {
        // The call is queued, so the field may be gone by the time it runs. The guarded pointer
        // turns null in that case and the resize is skipped.
        QPointer<platform::TokenField> asking = &field;
        QMetaObject::invokeMethod(
            &field,
            [asking] {
                if (!asking)
                    return;
                // The size hint is read inside the queued call, after this method has returned its
                // string, and the frame is set only when it differs from the hint.
                const QSize fitted = asking->sizeHint();
                if (platform::frame(asking).size() != QSizeF(fitted))
                    platform::set_frame_size(asking, QSizeF(fitted));
            },
            Qt::QueuedConnection);
    }
    return answers::display_string(object);
}

// Typed text is handed to the action's own token class, so the literal belongs to the same class
// as the tokens read from the pasteboard.
QVariant TokenLayout::representedObjectForEditingString(platform::TokenField&,
                                                        const QString& editing_string) {
    return answers::object_of(token_class().literal(editing_string));
}

std::optional<QString> TokenLayout::editingStringForRepresentedObject(platform::TokenField&,
                                                                      const QVariant& object) {
    return answers::editing_string(object);
}

platform::TokenStyle TokenLayout::styleForRepresentedObject(platform::TokenField&,
                                                            const QVariant& object) {
    return answers::style(object);
}

bool TokenLayout::hasMenuForRepresentedObject(platform::TokenField&, const QVariant&) {
    return false;
}

bool TokenLayout::writeRepresentedObjects(platform::TokenField&, const QVariantList& objects,
                                          QMimeData& pasteboard) {
    return answers::write(objects, pasteboard);
}

std::optional<QVariantList> TokenLayout::readFromPasteboard(platform::TokenField&,
                                                            const QMimeData& pasteboard) {
    return answers::read(token_class(), pasteboard);
}

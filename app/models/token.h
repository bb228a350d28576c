#pragma once
// One element of a name format: fixed text (literal), a named variable ("filename"), or a
// placeholder that a kind of token fills from the item being renamed (format).
//
// Tokens never change once made, so transforms on the preview and the batch thread share them
// without a lock. A kind of token is described by a TokenClass: it makes tokens of that kind
// from the shared constructors and reads token records as that kind.
#include "app/core/rename_item.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMimeData;
class Token;
class TokenClass;

using TokenPtr = std::shared_ptr<Token>;
using TokenList = QList<TokenPtr>;

// The per-item values a token transform hands to every expansion. `values` are the text-keyed
// variables; the item's date is kept apart, so no variable token can reach it.
struct TokenSubstitutions {
    QVariantMap values;
    std::optional<QDateTime> date;
};

class Token {
public:
    static inline const QString LiteralType = QStringLiteral("literal");
    static inline const QString VariableType = QStringLiteral("variable");
    static inline const QString FormatType = QStringLiteral("format");
    // The MIME type under which tokens travel as text: the property list of the token record.
    static inline const QString PasteboardType = QStringLiteral("text/plain");

    Token() = default;
    virtual ~Token() = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    // The kind of this class itself (the base class; it fills no placeholders).
    static const TokenClass& token_class();
    // The kind of this object.
    virtual const TokenClass& klass() const;

    // Constructors of the base class; each kind's TokenClass offers the same for its own kind.
    static TokenPtr literal(const QVariant& text);
    static TokenPtr variable(const QVariant& value, const QVariantMap& options = {});
    static TokenPtr filename();
    static TokenPtr from_h(const QVariant& record);

    // Sets the three fields, in that order. Only constructors call it.
    void initialize(const QVariant& value, const QVariant& label, const QVariant& type);

    const QVariant& value() const { return value_; }
    const QVariant& label() const { return label_; }
    // The type's name as held (text, or absent when a record had none).
    const QVariant& type() const { return type_; }

    bool is_literal() const;
    bool is_variable() const;

    // The token record: "value", "label" and "type".
    QVariantMap to_h() const;

    // The token's text for the item, or nothing. `filename` is the name part being built; the
    // item carries the full path on disk and, when the caller has it, the loaded file's record.
    std::optional<QString> expand(const QString& filename, const RenameItem& item,
                                  const TokenSubstitutions& substitutions = {}) const;
    // The same for the item at `path`, without its record.
    std::optional<QString> expand(const QString& filename, const QString& path,
                                  const TokenSubstitutions& substitutions = {}) const;
    // Fills a format token; the base class fills none and throws.
    virtual std::optional<QString>
    expand_placeholder(const RenameItem& item, const TokenSubstitutions& substitutions = {}) const;
    std::optional<QString> expand_placeholder(const QString& path,
                                              const TokenSubstitutions& substitutions = {}) const;

    // Equality of the system: identity for the base class; some kinds compare values.
    virtual bool isEqual(const Token& other) const { return this == &other; }

    // Pasteboard form: the token record as a property list.
    QVariantMap pasteboardPropertyListForType(const QString& type) const;

    // The text form of a scalar value (text, number, boolean); nothing for other kinds.
    static std::optional<QString> text_form(const QVariant& v);

protected:
    // Replaces the three fields with the record's entries; an absent entry leaves the field
    // absent. Returns false (and changes nothing) when the record is not a dictionary.
    bool fill_from_h(const QVariant& record);
    friend class TokenClass;

private:
    std::optional<QString> expand_variable(const QString& filename,
                                           const QVariantMap& substitutions) const;

    QVariant value_;
    QVariant label_;
    QVariant type_;
};

// A kind of token: the class on which the shared constructors are called.
class TokenClass {
public:
    virtual ~TokenClass() = default;
    virtual QString name() const = 0;
    // A blank token of this kind (no fields).
    virtual TokenPtr make() const = 0;
    // True when `token` is of this kind or of a kind derived from it.
    virtual bool is_kind_of(const Token* token) const = 0;

    TokenPtr literal(const QVariant& text) const;
    TokenPtr variable(const QVariant& value, const QVariantMap& options = {}) const;
    TokenPtr filename() const;
    // A token of this kind read from a token record. A record that is not a dictionary or has
    // no text "type" gives no token (logged), so a damaged preset cannot yield a token that
    // cannot say what it is.
    TokenPtr from_h(const QVariant& record) const;
    // The tokens of a list of token records, in order; entries that are no token records are
    // skipped.
    TokenList from_h_list(const QVariantList& records) const;

    // Pasteboard reading: the tokens that `data` carries (one record or a list of records as
    // a property list in the plain-text type), read as this kind. Empty when there are none.
    TokenList read_from_mime_data(const QMimeData& data) const;
    // Pasteboard writing: puts the tokens' records on `data` as a property list.
    static void write_to_mime_data(const TokenList& tokens, QMimeData& data);
};

// The TokenClass of a token type T, which must be default-constructible.
template <class T> class TokenClassOf : public TokenClass {
public:
    explicit TokenClassOf(QString name) : name_(std::move(name)) {}
    QString name() const override { return name_; }
    TokenPtr make() const override { return std::make_shared<T>(); }
    bool is_kind_of(const Token* token) const override {
        return dynamic_cast<const T*>(token) != nullptr;
    }

private:
    QString name_;
};

Q_DECLARE_METATYPE(TokenPtr)
Q_DECLARE_METATYPE(TokenList)

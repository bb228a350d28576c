#pragma once
// The mix-in of the actions whose setting is a list of tokens (date and time, image, music).
// The including action declares the property `tag_fields` (a QVariant holding a TokenList, or
// invalid while unset) and forwards the record hooks `tag_fields_to_h` / `tag_fields_from_h`
// to the helpers here.
#include "app/models/token.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

class TokenAction {
public:
    virtual ~TokenAction() = default;

    // The kind of token the action's list holds; every including action overrides it.
    virtual const TokenClass& token_class() const {
        throw std::logic_error("Subclasses must override this method");
    }

    // The mix-in's key paths.
    static QStringList token_key_paths() { return {QStringLiteral("tag_fields")}; }

    // The list a tag_fields value holds: nothing while unset (or for a value that is no list).
    static std::optional<TokenList> token_list(const QVariant& tag_fields);
    static QVariant tag_fields_value(const std::optional<TokenList>& tokens);

protected:
    // The action's current tag_fields value and its observed writer.
    virtual QVariant current_tag_fields() const = 0;
    virtual void assign_tag_fields(const QVariant& value) = 0;
    // What a record's tag_fields of the wrong kind reads as: the kind's default list.
    virtual std::optional<TokenList> default_tag_fields() const { return std::nullopt; }

    // Nothing (null in the record) while unset, else the token records in list order.
    QVariant token_records() const;
    // Reads the records as tokens of token_class() and assigns the list through the writer;
    // null leaves the list unset.
    void read_token_records(const QVariant& records);
};

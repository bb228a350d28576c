/*
 * Converts a token list between the value kept in the tag_fields property, a typed TokenList and
 * the dictionaries of an action record. Writing goes from the current value through token_list()
 * to one dictionary for each token. Reading brings the dictionaries to one form, lets the token
 * class build the tokens and assigns the result through the action's own writer. An unset list
 * stays an invalid variant in both directions, which keeps it apart from an empty list.
 */
#include "app/models/vantler_actions/token_action.h"

#include "app/lib/logging.h"
#include "app/models/vantler_actions/action_record.h"
#include "app/models/vantler_actions/setting_values.h"

#include <QVariantList>
#include <QtDebug>

std::optional<TokenList> TokenAction::token_list(const QVariant& tag_fields) {
    if (tag_fields.metaType() == QMetaType::fromType<TokenList>())
        return tag_fields.value<TokenList>();
    if (tag_fields.typeId() == QMetaType::QVariantList) {
        // A list of tokens handed over as plain variants (bindings may do so).
        TokenList tokens;
        // One element of another type rejects the whole list, but a null token pointer is just
        // dropped: token, null, token gives a list of two.
        for (const QVariant& v : tag_fields.toList()) {
            if (v.metaType() != QMetaType::fromType<TokenPtr>())
                return std::nullopt;
            if (TokenPtr t = v.value<TokenPtr>())
                tokens.append(std::move(t));
        }
        return tokens;
    }
    return std::nullopt;
}

QVariant TokenAction::tag_fields_value(const std::optional<TokenList>& tokens) {
    if (!tokens)
        return QVariant();
    return QVariant::fromValue(*tokens);
}

QVariant TokenAction::token_records() const {
    const std::optional<TokenList> tokens = token_list(current_tag_fields());
    if (!tokens)
        return QVariant();
    QVariantList records;
    records.reserve(tokens->size());
    for (const TokenPtr& t : *tokens) {
        ActionRecord record{{QStringLiteral("value"), t->value()},
                            {QStringLiteral("label"), t->label()},
                            {QStringLiteral("type"), t->type()}};
        records.append(QVariant::fromValue(record));
    }
    return records;
}

void TokenAction::read_token_records(const QVariant& records) {
    if (setting_values::is_nothing(records)) {
        assign_tag_fields(QVariant());
        return;
    }
    if (records.typeId() != QMetaType::QVariantList) {
        qCWarning(lcActions,
                  "tag_fields in an action record is not a list; using the default format");
        // Without an override of default_tag_fields() there is no default list, and this assigns
        // an invalid value, the same as unset.
        assign_tag_fields(tag_fields_value(default_tag_fields()));
        return;
    }
    QVariantList dictionaries;
    for (const QVariant& r : records.toList()) {
        // Records kept in order are turned into plain maps for from_h_list. A QVariantMap sorts
        // its keys, so value, label, type become label, type, value; the order of the tokens
        // themselves does not change.
        if (r.metaType() == QMetaType::fromType<ActionRecord>()) {
            QVariantMap map;
            for (const auto& [key, value] : r.value<ActionRecord>().entries())
                map.insert(key, value);
            dictionaries.append(map);
        } else {
            dictionaries.append(r);
        }
    }
    assign_tag_fields(tag_fields_value(token_class().from_h_list(dictionaries)));
}

#pragma once
// The rename action of kind "image": the name without its extension becomes a format of image
// property tokens, literal text and the current name. A new action has no format (its editor
// gives it one when shown), which is not the same as an empty format.
#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action.h"

class ImageAction : public VantlerAction, public TokenAction {
    Q_OBJECT
    Q_PROPERTY(QVariant tag_fields READ tag_fields WRITE set_tag_fields NOTIFY tag_fieldsChanged)
    VT_ACTION_SETTING(tag_fields)
public:
    ImageAction() { start_observing(); }

    QString identifier() const override { return QStringLiteral("image"); }
    QStringList key_paths() const override { return token_key_paths(); }
    const TokenClass& token_class() const override;
    std::unique_ptr<Vantler> vantler() override;

    Q_INVOKABLE QVariant tag_fields_to_h() const { return token_records(); }
    Q_INVOKABLE void tag_fields_from_h(const QVariant& records) { read_token_records(records); }

Q_SIGNALS:
    void tag_fieldsChanged();

protected:
    QVariant current_tag_fields() const override { return tag_fields(); }
    void assign_tag_fields(const QVariant& value) override { set_tag_fields(value); }
};

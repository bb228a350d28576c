#pragma once
// The rename action of kind "music": the name without its extension becomes a format of audio
// tag tokens, literal text and the current name; track numbers and totals are zero-filled to
// number_of_digits.
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action.h"

#include <memory>
#include <mutex>

class MusicAction : public VantlerAction, public TokenAction {
    Q_OBJECT
    Q_PROPERTY(QVariant tag_fields READ tag_fields WRITE set_tag_fields NOTIFY tag_fieldsChanged)
    Q_PROPERTY(QVariant number_of_digits READ number_of_digits WRITE set_number_of_digits NOTIFY
                   number_of_digitsChanged)
    VT_ACTION_SETTING(tag_fields)
public:
    MusicAction();

    QString identifier() const override { return QStringLiteral("music"); }
    QStringList key_paths() const override {
        return token_key_paths() << QStringLiteral("number_of_digits");
    }
    const TokenClass& token_class() const override;
    // Points every token of the format at this action's width, then builds the transform.
    std::unique_ptr<Vantler> vantler() override;

    // Read by the tokens at every expansion, also from the batch thread.
    QVariant number_of_digits() const { return digits_->number_of_digits(); }
    void set_number_of_digits(const QVariant& value);

    // What the tokens hold weakly: it lives as long as the action.
    std::weak_ptr<const MusicDigitDelegate> digit_delegate() const { return digits_; }

    Q_INVOKABLE QVariant tag_fields_to_h() const { return token_records(); }
    Q_INVOKABLE void tag_fields_from_h(const QVariant& records) { read_token_records(records); }

Q_SIGNALS:
    void tag_fieldsChanged();
    void number_of_digitsChanged();

protected:
    QVariant current_tag_fields() const override { return tag_fields(); }
    void assign_tag_fields(const QVariant& value) override { set_tag_fields(value); }

private:
    class Digits : public MusicDigitDelegate {
    public:
        QVariant number_of_digits() const override {
            std::lock_guard lock(mutex_);
            return value_;
        }
        void set(const QVariant& v) {
            std::lock_guard lock(mutex_);
            value_ = v;
        }

    private:
        mutable std::mutex mutex_;
        QVariant value_;
    };
    std::shared_ptr<Digits> digits_ = std::make_shared<Digits>();
};

#pragma once
// The rename action of kind "date and time": the name without its extension becomes a format
// of date tokens, literal text and the current name, where every date field shows one date of
// the item: its creation or modification date, one of its EXIF dates, or the current moment.
#include "app/models/vantler_actions/token_action.h"
#include "app/models/vantler_actions/vantler_action.h"

#include <QDateTime>

#include <memory>
#include <mutex>
#include <optional>

class DateTimeAction : public VantlerAction, public TokenAction {
    Q_OBJECT
    Q_PROPERTY(QVariant tag_fields READ tag_fields WRITE set_tag_fields NOTIFY tag_fieldsChanged)
    Q_PROPERTY(QVariant date_value READ date_value WRITE set_date_value NOTIFY date_valueChanged)
    VT_ACTION_SETTING(tag_fields)
public:
    // Date sources.
    static constexpr int VTDateTimeVantlerDateCreated = 0;
    static constexpr int VTDateTimeVantlerDateModified = 1;
    static constexpr int VTDateTimeVantlerDateEXIFOriginal = 10;
    static constexpr int VTDateTimeVantlerDateEXIFDigitized = 11;
    static constexpr int VTDateTimeVantlerDateNow = 99;

    DateTimeAction();

    QString identifier() const override { return QStringLiteral("date and time"); }
    QStringList key_paths() const override {
        return token_key_paths() << QStringLiteral("date_value");
    }
    const TokenClass& token_class() const override;
    std::unique_ptr<Vantler> vantler() override;

    // The date source; read at every lookup by the transforms built from this action, also
    // from the batch thread.
    QVariant date_value() const;
    void set_date_value(const QVariant& value);

    Q_INVOKABLE QVariant tag_fields_to_h() const { return token_records(); }
    Q_INVOKABLE void tag_fields_from_h(const QVariant& records) { read_token_records(records); }

    // The date the source selects for the item; nothing when the item has none. A source
    // outside the five throws "invalid date value <value>".
    static std::optional<QDateTime> date_for_item(const RenameItem& item, const QVariant& source);
    static std::optional<QDateTime> date_for_path(const QString& path, const QVariant& source);

    // The default format: filename, " ", year, "-", month, "-", day.
    static TokenList default_format();

Q_SIGNALS:
    void tag_fieldsChanged();
    void date_valueChanged();

protected:
    QVariant current_tag_fields() const override { return tag_fields(); }
    void assign_tag_fields(const QVariant& value) override { set_tag_fields(value); }
    std::optional<TokenList> default_tag_fields() const override { return default_format(); }

private:
    // The date source shared with the transforms, which may outlive the action.
    struct SharedSource {
        mutable std::mutex mutex;
        QVariant value;
    };
    std::shared_ptr<SharedSource> date_value_ = std::make_shared<SharedSource>();
};

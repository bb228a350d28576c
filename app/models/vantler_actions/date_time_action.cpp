#include "app/models/vantler_actions/date_time_action.h"

#include "app/core/vt_file_wrapper.h"
#include "app/models/image_tags.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/token_metadata_cache.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/token_vantler.h"
#include "qk_file_wrapper.h"

#include <any>
#include <stdexcept>

DateTimeAction::DateTimeAction() {
    start_observing();
    set_tag_fields(tag_fields_value(default_format()));
    set_date_value(VTDateTimeVantlerDateCreated);
}

TokenList DateTimeAction::default_format() {
    // "-", not "/" (written as ":") nor ":": the file systems of camera cards and of drives
    // shared with other systems refuse ":".
    const TokenPtr dash = DateTimeToken::literal(QStringLiteral("-"));
    return {DateTimeToken::filename(),        DateTimeToken::literal(QStringLiteral(" ")),
            DateTimeToken::year_field(false), dash,
            DateTimeToken::month_field(true), dash,
            DateTimeToken::day_field(true)};
}

const TokenClass& DateTimeAction::token_class() const {
    return DateTimeToken::token_class();
}

QVariant DateTimeAction::date_value() const {
    std::lock_guard lock(date_value_->mutex);
    return date_value_->value;
}

void DateTimeAction::set_date_value(const QVariant& value) {
    {
        std::lock_guard lock(date_value_->mutex);
        date_value_->value = value;
    }
    Q_EMIT date_valueChanged();
}

std::optional<QDateTime> DateTimeAction::date_for_item(const RenameItem& item,
                                                       const QVariant& source) {
    const std::optional<qint64> value =
        setting_values::is_number(source) ? setting_values::integer(source) : std::nullopt;
    const auto valid = [](const QDateTime& d) -> std::optional<QDateTime> {
        if (!d.isValid())
            return std::nullopt;
        return d;
    };
    // The dates on disk are read through the item's record when the caller has it.
    QKFileWrapperPtr own;
    const auto on_disk = [&]() -> const QKFileWrapper& {
        if (item.file())
            return *item.file();
        own = QKFileWrapper::fileWrapperWithPath(item.path());
        return *own;
    };
    if (value && double(*value) == source.toDouble()) {
        switch (*value) {
        case VTDateTimeVantlerDateCreated:
            return valid(on_disk().fileCreated());
        case VTDateTimeVantlerDateModified:
            return valid(on_disk().lastModified());
        // The camera's clock is read in the zone the name is shown in.
        case VTDateTimeVantlerDateEXIFOriginal:
            return ImageTags::exif_instant_in(TokenMetadataCache::image_properties(item),
                                              ImageTags::ExifDateTimeOriginal,
                                              *DateTimeToken::time_zone_for(item).zone);
        case VTDateTimeVantlerDateEXIFDigitized:
            return ImageTags::exif_instant_in(TokenMetadataCache::image_properties(item),
                                              ImageTags::ExifDateTimeDigitized,
                                              *DateTimeToken::time_zone_for(item).zone);
        case VTDateTimeVantlerDateNow:
            return QDateTime::currentDateTime();
        default:
            break;
        }
    }
    const QString shown = setting_values::is_nothing(source) ? QString() : source.toString();
    throw std::invalid_argument(("invalid date value " + shown).toStdString());
}

std::optional<QDateTime> DateTimeAction::date_for_path(const QString& path,
                                                       const QVariant& source) {
    return date_for_item(RenameItem(path), source);
}

std::unique_ptr<Vantler> DateTimeAction::vantler() {
    const TokenList tokens = token_list(tag_fields()).value_or(TokenList());
    // The transform reads the date source at each lookup (a later change of the source reaches
    // it) through the shared holder, never through the action itself.
    const std::shared_ptr<const SharedSource> source = date_value_;
    return std::make_unique<TokenVantler>(
        tokens, [source](const RenameItem& item) -> std::optional<TokenSubstitutions> {
            QVariant value;
            {
                std::lock_guard lock(source->mutex);
                value = source->value;
            }
            // Every field of the format asks for the item's date: it is looked up once per
            // name, so the fields of one name also agree when the source is the current moment.
            struct Found {
                QVariant source;
                std::optional<QDateTime> date;
            };
            TokenSubstitutions substitutions;
            if (const std::any* memo = item.memo(source.get())) {
                const Found& found = std::any_cast<const Found&>(*memo);
                if (found.source == value) {
                    substitutions.date = found.date;
                    return substitutions;
                }
            }
            substitutions.date = date_for_item(item, value);
            item.set_memo(source.get(), Found{value, substitutions.date});
            return substitutions;
        });
}

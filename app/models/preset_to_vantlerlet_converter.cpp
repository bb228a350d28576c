/*
 * Translates old preset dictionaries into tree items by way of an intermediate Preset and one
 * action record per transform. For each list element, preset_from_config() checks the shape and
 * pairs each configuration with its class name, record_from_vantler() maps that pair to the new
 * identifiers and keys, and vantlerlet_from_preset() builds the item. The helpers report trouble
 * by throwing, and only vantlerlets_from_presets_config() catches, which lets one bad preset drop
 * out while the rest of the list goes on.
 */
#include "app/models/preset_to_vantlerlet_converter.h"

#include "app/lib/logging.h"
#include "app/lib/variant_kinds.h"
#include "app/models/presets_core_data_reader.h"

#include <QDebug>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Thrown for old data that cannot be converted. Its text ends up in the log line for the skipped
// preset, so it should make sense there.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool is_map(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap;
}
// A list made up only of strings may be held as a QStringList, so both types are accepted;
// toList() turns either into a QVariantList.
bool is_list(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}
bool is_nothing(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The value of a number (not a boolean, not text), or nothing.
std::optional<double> number(const QVariant& v) {
    if (!variant_kinds::is_number(v))
        return std::nullopt;
    return v.toDouble();
}

// Compares as doubles, so 1.0 equals 1 but 1.5 does not. A boolean true or the text "1" does not
// match either, because number() gives nothing for them.
bool number_equals(const QVariant& v, int constant) {
    const auto n = number(v);
    return n && *n == constant;
}

// The old flag for a regular-expression search.
bool is_true(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Text gives no number, so a flag stored as "1" counts as false, as does a missing one.
    const auto n = number(v);
    return n && *n != 0;
}

} // namespace

PresetToVantlerletConverter::Preset
PresetToVantlerletConverter::preset_from_config(const QVariant& element) {
    if (!is_map(element))
        throw ConversionError("old preset is not a dictionary");
    const QVariantMap map = element.toMap();
    Preset preset;
    // Taken over unchecked. The list conversion skips a preset without a title, and
    // vantlerlet_from_preset() rejects a title that is not text.
    preset.title = map.value(QStringLiteral("title"));
    const QVariant config = map.value(QStringLiteral("config"));
    if (!is_map(config))
        throw ConversionError("old preset without a chain");
    const QVariantMap chain = config.toMap();
    const QVariant configs = chain.value(QStringLiteral("configs"));
    if (!is_list(configs))
        throw ConversionError("old chain without configurations");
    const QVariantList configs_list = configs.toList();
    QVariantList class_names;
    // Class names are demanded only when there are configurations to name, so an empty chain
    // converts to a preset without actions.
    if (!configs_list.isEmpty()) {
        const QVariant names = chain.value(QStringLiteral("classNames"));
        if (!is_list(names))
            throw ConversionError("old chain without class names");
        class_names = names.toList();
    }
    for (qsizetype i = 0; i < configs_list.size(); ++i) {
        if (!is_map(configs_list[i]))
            throw ConversionError("old transform configuration is not a dictionary");
        QVariantMap copy = configs_list[i].toMap();
        // Configurations and class names are parallel lists matched by index. With three
        // configurations and two names, the third gets an invalid className, matches no branch in
        // record_from_vantler() and so fails the whole preset. Surplus names are ignored, and a
        // className already in the configuration is replaced.
        copy.insert(QStringLiteral("className"),
                    i < class_names.size() ? class_names[i] : QVariant());
        preset.vantler_configs.append(copy);
    }
    preset.file_part = map.value(QStringLiteral("selectedFilePart"));
    return preset;
}

// Whatever the field's type, its value is taken from "formatString". A fieldType that matches none
// of the three constants does not throw; the token then carries an invalid "type".
QVariantMap PresetToVantlerletConverter::convert_date_time_field(const QVariant& field) {
    if (!is_map(field))
        throw ConversionError("old date field is not a dictionary");
    const QVariantMap f = field.toMap();
    QVariant type;
    const QVariant field_type = f.value(QStringLiteral("fieldType"));
    if (number_equals(field_type, VTDateTimeFieldFormatStringType))
        type = QStringLiteral("format");
    else if (number_equals(field_type, VTDateTimeFieldVariableType))
        type = QStringLiteral("variable");
    else if (number_equals(field_type, VTDateTimeFieldLiteralType))
        type = QStringLiteral("literal");
    return QVariantMap{{QStringLiteral("value"), f.value(QStringLiteral("formatString"))},
                       {QStringLiteral("label"), f.value(QStringLiteral("label"))},
                       {QStringLiteral("type"), type}};
}

// Dispatches on the old class name, and for numbering and character transforms also on a mode
// number, because one old class corresponds to several new actions. Values are copied unconverted
// under their new keys, and a key missing from the old configuration is inserted as an invalid
// QVariant.
ActionRecord PresetToVantlerletConverter::record_from_vantler(const QVariantMap& c,
                                                              const Preset& preset) {
    const QVariant class_name = c.value(QStringLiteral("className"));
    // A missing or non-text class name becomes an empty name, which matches no branch and reaches
    // the final throw.
    const QString name =
        class_name.typeId() == QMetaType::QString ? class_name.toString() : QString();
    auto v = [&c](const char* key) { return c.value(QLatin1String(key)); };
    ActionRecord r;
    // The old format keeps one file part for the whole preset, while each new record carries its
    // own, so the same value is repeated in every record built through this helper.
    auto with_file_part = [&](const char* identifier) {
        r.insert(QStringLiteral("file_part"), preset.file_part);
        r.insert(QStringLiteral("identifier"), QString::fromLatin1(identifier));
    };

    if (name == u"SearchReplaceVantler") {
        with_file_part(is_true(v("searchRegEx")) ? "regular expression" : "find and replace");
        r.insert(QStringLiteral("case_sensitive"), v("caseSensitive"));
        r.insert(QStringLiteral("search_string"), v("searchString"));
        r.insert(QStringLiteral("replace_string"), v("replaceString"));
        return r;
    }
    if (name == u"DateTimeVantler") {
        const QVariant fields = v("dateTimeFields");
        if (!is_list(fields))
            throw ConversionError("old date transform without fields");
        QVariantList tokens;
        // A single field that is not a dictionary throws from here and takes the whole preset with
        // it.
        for (const QVariant& field : fields.toList())
            tokens.append(convert_date_time_field(field));
        // Set directly instead of through with_file_part, so a date record carries no "file_part".
        r.insert(QStringLiteral("identifier"), QStringLiteral("date and time"));
        r.insert(QStringLiteral("date_value"), v("dateValue"));
        r.insert(QStringLiteral("tag_fields"), tokens);
        return r;
    }
    if (name == u"ConvertCaseVantler") {
        with_file_part("convert case");
        r.insert(QStringLiteral("direction"), v("direction"));
        return r;
    }
    if (name == u"NumerizeVantler") {
        // Operation 0 becomes the "numbers" action and 1 the "random numbers" action. Any other
        // value, a missing one included, fails the preset.
        const QVariant operation = v("operation");
        if (number_equals(operation, 0)) {
            with_file_part("numbers");
            r.insert(QStringLiteral("prefix_suffix_text"), v("prefixSuffixText"));
            r.insert(QStringLiteral("step"), v("step"));
            r.insert(QStringLiteral("numbering_mode"), v("numbering"));
            const QVariant cont = v("continueNumbering");
            // A configuration without this setting is treated as continuing the numbering; a value
            // that is present, even false, is kept.
            r.insert(QStringLiteral("continue_numbering"),
                     is_nothing(cont) ? QVariant(true) : cont);
            r.insert(QStringLiteral("string_format"), v("stringFormat"));
            r.insert(QStringLiteral("offset"), v("offset"));
            return r;
        }
        if (number_equals(operation, 1)) {
            with_file_part("random numbers");
            r.insert(QStringLiteral("num_digits"), v("numDigits"));
            r.insert(QStringLiteral("random_string_format"), v("randomStringFormat"));
            r.insert(QStringLiteral("prefix_suffix_text"), v("prefixSuffixText"));
            return r;
        }
        throw ConversionError("old numbering operation without counterpart");
    }
    if (name == u"CharacterVantler") {
        // Modes 0, 1 and 2 become separate insert, overwrite and remove actions, each copying only
        // the settings that belong to it.
        const QVariant mode = v("characterMode");
        if (number_equals(mode, 0)) {
            with_file_part("characters insert");
            r.insert(QStringLiteral("insert_text"), v("insertText"));
            r.insert(QStringLiteral("insert_position"), v("insertPosition"));
            r.insert(QStringLiteral("insert_side"), v("insertSide"));
            return r;
        }
        if (number_equals(mode, 1)) {
            with_file_part("characters overwrite");
            r.insert(QStringLiteral("overwrite_text"), v("overwriteText"));
            r.insert(QStringLiteral("overwrite_position"), v("overwritePosition"));
            r.insert(QStringLiteral("overwrite_side"), v("overwriteSide"));
            return r;
        }
        if (number_equals(mode, 2)) {
            with_file_part("characters remove");
            r.insert(QStringLiteral("remove_from_position"), v("removeFromPosition"));
            r.insert(QStringLiteral("remove_to_position"), v("removeToPosition"));
            r.insert(QStringLiteral("remove_from_side"), v("removeFromSide"));
            r.insert(QStringLiteral("remove_to_side"), v("removeToSide"));
            return r;
        }
        throw ConversionError("old character mode without counterpart");
    }
    throw ConversionError("old transform class without counterpart");
}

// All configurations are translated to records before the first action is built, so an unknown
// transform late in the chain throws before any action exists. The order of the chain is kept in
// the action list.
VantlerletItemPtr PresetToVantlerletConverter::vantlerlet_from_preset(const Preset& preset) {
    QList<ActionRecord> records;
    for (const QVariantMap& config : preset.vantler_configs)
        records.append(record_from_vantler(config, preset));
    VantlerActionList actions;
    for (const ActionRecord& record : records)
        actions.append(VantlerletItem::action_from_h(record));
    if (preset.title.typeId() != QMetaType::QString)
        throw ConversionError("old preset title is not text");
    QString title = preset.title.toString();
    if (title.isNull())
        title = QLatin1String("");
    return VantlerletItem::create(title, actions);
}

QList<VantlerletItemPtr>
PresetToVantlerletConverter::vantlerlets_from_presets_config(const QVariant& presets) {
    QList<VantlerletItemPtr> result;
    bool failed = false;
    if (!is_list(presets)) {
        qCWarning(lcPresets).noquote() << "The previous version's presets are not a list";
        failed = true;
    } else {
        for (const QVariant& element : presets.toList()) {
            try {
                const Preset preset = preset_from_config(element);
                // A preset without a title is left out silently and does not count as a failure.
                // The test comes after preset_from_config(), so an untitled preset with a
                // malformed chain still throws and is reported.
                if (is_nothing(preset.title))
                    continue;
                // The append happens only once the whole conversion has succeeded, so a throw
                // leaves nothing partial in the result. Catching std::exception also covers such
                // errors from the calls that build actions and items.
                result.append(vantlerlet_from_preset(preset));
            } catch (const std::exception& e) {
                qCWarning(lcPresets).noquote()
                    << "Skipped a preset of the previous version:" << e.what();
                failed = true;
            }
        }
    }
    // Posted after the loop, so several bad presets cause one notice. The presets that did convert
    // are still returned.
    if (failed)
        post_notification(PresetToVantlerletConversionFailed, static_cast<QObject*>(this));
    return result;
}

QList<VantlerletItemPtr>
PresetToVantlerletConverter::vantlerlets_from_presets_model(const QString& path) {
    // The loaded value takes the same route as a settings value, so anything but a list from the
    // reader posts the failure notice and gives an empty result.
    PresetsCoreDataReader reader(path);
    return vantlerlets_from_presets_config(reader.load());
}

#pragma once
// Turns presets saved by the previous major version into presets of the tree: each old preset
// dictionary becomes one VantlerletItem whose actions come from the old chain of transforms.
// A preset converts whole or not at all; presets that fail are left out and one failure notice
// is posted per list.
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/models/vantler_actions/action_record.h"
#include "app/models/vantlerlet_item.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class PresetToVantlerletConverter : public QObject, public NotifierAndListener {
    Q_OBJECT
public:
    static constexpr int VTDateTimeFieldFormatStringType = 0;
    static constexpr int VTDateTimeFieldVariableType = 1;
    static constexpr int VTDateTimeFieldLiteralType = 2;
    inline static const QString& PresetToVantlerletConversionFailed =
        notification_names::PresetToVantlerletConversionFailed;

    // `presets` should be a list of old preset dictionaries; anything else converts nothing and
    // counts as a failure.
    QList<VantlerletItemPtr> vantlerlets_from_presets_config(const QVariant& presets);
    QList<VantlerletItemPtr> vantlerlets_from_presets_model(const QString& path);

    // One old preset.
    struct Preset {
        QVariant title;
        QList<QVariantMap> vantler_configs;
        QVariant file_part;
    };
    static Preset preset_from_config(const QVariant& config);
    static VantlerletItemPtr vantlerlet_from_preset(const Preset& preset);
    // The action record for one old transform configuration (with "className" set); throws
    // when the configuration has no counterpart.
    static ActionRecord record_from_vantler(const QVariantMap& config, const Preset& preset);
    static QVariantMap convert_date_time_field(const QVariant& field);
};

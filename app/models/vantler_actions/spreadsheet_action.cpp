#include "app/models/vantler_actions/spreadsheet_action.h"

#include "app/lib/logging.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/name_match_vantler.h"
#include "platform/csv_reader.h"

#include <QDebug>
#include <QFileInfo>
#include <QVariantMap>

using namespace setting_values;

SpreadsheetAction::SpreadsheetAction() {
    start_observing();
    set_path(QStringLiteral(""));
    set_pairs(QVariantMap());
    set_skip_headers(false);
}

QStringList SpreadsheetAction::key_paths() const {
    return {QStringLiteral("skip_headers"), QStringLiteral("pairs")};
}

QVariant SpreadsheetAction::pairs() const {
    refresh_pairs();
    return pairs_;
}

void SpreadsheetAction::refresh_pairs() const {
    if (path_.isEmpty() || !QFileInfo::exists(path_))
        return;
    platform::CsvReader::Options options;
    options.first_line_as_keys = truthy(skip_headers());
    const auto result = platform::CsvReader::read_file(path_, options);
    if (!result.ok) {
        qCWarning(lcActions).noquote()
            << QStringLiteral("cannot read the name pairs in %1: %2; keeping the stored pairs")
                   .arg(path_, result.error);
        return;
    }
    QVariantMap read;
    for (const QStringList& row : result.rows) {
        if (row.isEmpty())
            continue;
        read.insert(row[0], row.size() > 1 ? QVariant(row[1]) : QVariant());
    }
    // Replaced quietly: reading the file is not a change of the setting.
    if (pairs_.metaType().id() != QMetaType::QVariantMap || pairs_.toMap() != read)
        pairs_ = read;
}

std::unique_ptr<Vantler> SpreadsheetAction::vantler() {
    auto table = std::make_shared<NameMatchVantler::Pairs>();
    const QVariant stored = pairs();
    if (stored.metaType().id() == QMetaType::QVariantMap ||
        stored.metaType().id() == QMetaType::QVariantHash) {
        const QVariantMap map = stored.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Only text names rename; anything else a record may hold is no pair.
            if (const auto name = text(it.value()))
                table->insert(it.key(), *name);
        }
    }
    auto t = std::make_unique<NameMatchVantler>();
    t->setPairs(std::move(table));
    t->setFilePart(VTFilePartNameAndExtension);
    return t;
}

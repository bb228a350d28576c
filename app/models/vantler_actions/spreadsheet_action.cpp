/*
 * Renames by looking names up in a table read from a comma-separated file. Asking for the pairs,
 * the record or the transform goes through name_pairs(), which first calls refresh_pairs() and
 * then hands out whatever pairs_ holds. A successful read replaces the pairs, while an unset,
 * missing or unreadable file leaves them as the setting or an earlier read put them.
 */
#include "app/models/vantler_actions/spreadsheet_action.h"

#include "app/lib/logging.h"
#include "app/models/vantler_actions/setting_values.h"
#include "app/models/vantlers/name_match_vantler.h"
#include "platform/csv_reader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QVariantMap>

using namespace setting_values;

SpreadsheetAction::SpreadsheetAction() {
    start_observing();
    set_path(QStringLiteral(""));
    set_pairs(QVariant::fromValue(NamePairs()));
    set_skip_headers(false);
}

// The pairs have a to_h hook and so appear in the record even when empty, while skip_headers is
// written through its plain property: a new action records its identifier and empty pairs but no
// skip_headers, since that is false.
QStringList SpreadsheetAction::key_paths() const {
    return {QStringLiteral("skip_headers"), QStringLiteral("pairs")};
}

NamePairs SpreadsheetAction::name_pairs() const {
    refresh_pairs();
    return pairs_;
}

QVariant SpreadsheetAction::pairs_to_h() const {
    const NamePairs pairs = name_pairs();
    return QVariant::fromValue(ActionRecord::from_entries(pairs.entries()));
}

void SpreadsheetAction::refresh_pairs() const {
    // Cleared before the early return, so that a path later emptied or a file since deleted does
    // not leave an old message standing.
    read_problem_.clear();
    if (path_.isEmpty() || !QFileInfo::exists(path_))
        return;
    platform::CsvReader::Options options;
    options.first_line_as_keys = truthy(skip_headers());
    const auto result = platform::CsvReader::read_file(path_, options);
    if (!result.ok) {
        qCWarning(lcActions).noquote()
            << QStringLiteral("cannot read the name pairs in %1: %2; keeping the stored pairs")
                   .arg(path_, result.error);
        read_problem_ = result.line > 0
                            ? QCoreApplication::translate("SpreadsheetAction", "line %1: %2")
                                  .arg(result.line)
                                  .arg(result.error)
                            : result.error;
        return;
    }
    // In file order; a later row with the same current name gives it its new name.
    NamePairs read;
    for (const QStringList& row : result.rows) {
        if (row.isEmpty())
            continue;
        // A row "a.txt,b.txt" maps a.txt to b.txt and further columns are ignored. A row with
        // a.txt alone is kept with an unset new name, so it stays in the record.
        read.insert(row[0], row.size() > 1 ? QVariant(row[1]) : QVariant());
    }
    // Replaced quietly: reading the file is not a change of the setting.
    if (pairs_ != read)
        pairs_ = read;
}

std::unique_ptr<Vantler> SpreadsheetAction::vantler() {
    auto table = std::make_shared<NameMatchVantler::Pairs>();
    const NamePairs pairs = name_pairs();
    for (const auto& [name, new_name] : pairs.entries()) {
        // Only text names rename; anything else a record may hold is no pair.
        if (const auto text_name = text(new_name))
            table->insert(name, *text_name);
    }
    // The transform takes over this freshly built table, so a later change of the setting does not
    // reach a transform already handed out.
    auto t = std::make_unique<NameMatchVantler>();
    t->setPairs(std::move(table));
    t->setFilePart(VTFilePartNameAndExtension);
    return t;
}

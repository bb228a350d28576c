#include "app/controllers/file_table_model.h"

#include "platform/file_rename.h"

#include "app/controllers/file_repo_controller.h"
#include "app/models/document.h"
#include "platform/date_text.h"
#include "platform/localized_string.h"

#include <QDateTime>
#include <QImage>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// Beyond this many separate runs of removed rows one reset is cheaper than the removals.
constexpr std::size_t kMaxRemovedRuns = 64;

bool same_records(const std::vector<VTFileWrapperPtr>& a, const std::vector<VTFileWrapperPtr>& b,
                  std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether `b` holds the records of `a` in some order (each as often); linear, unlike the
// standard algorithm, which may take the square of the length.
bool same_records_reordered(const std::vector<VTFileWrapperPtr>& a,
                            const std::vector<VTFileWrapperPtr>& b) {
    if (a.size() != b.size())
        return false;
    std::unordered_map<const VTFileWrapper*, int> count;
    count.reserve(a.size());
    for (const auto& r : a)
        ++count[r.get()];
    for (const auto& r : b) {
        const auto it = count.find(r.get());
        if (it == count.end() || it->second == 0)
            return false;
        --it->second;
    }
    return true;
}

} // namespace

const QStringList& FileTableModel::column_identifiers() {
    static const QStringList ids = {QStringLiteral("icon"),
                                    QStringLiteral("name"),
                                    QStringLiteral("destinationName"),
                                    QStringLiteral("lastModified"),
                                    QStringLiteral("fileCreated"),
                                    QStringLiteral("fileSize"),
                                    QStringLiteral("path")};
    return ids;
}

int FileTableModel::column_for_identifier(const QString& identifier) {
    return int(column_identifiers().indexOf(identifier));
}

FileTableModel::FileTableModel(Document* document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), filler_(&FileTableModel::compute_preview) {
    connect(&filler_, &FilePreviewFiller::filled, this, &FileTableModel::names_filled);
    rows_ = VTFileRepository::sharedFileRepository().files(&generation_);
}

FileTableModel::~FileTableModel() = default;

// The name is computed without the list's lock (the repository publishes it only while the
// record still stands at the row).
bool FileTableModel::compute_preview(const VTFileWrapperPtr& record, std::size_t row) {
    return FileRepoController::instance().refresh_new_name_at_row(record, row);
}

VTFileWrapperPtr FileTableModel::record_at(int row) const {
    return row >= 0 && std::size_t(row) < rows_.size() ? rows_[std::size_t(row)] : nullptr;
}

int FileTableModel::row_of(const VTFileWrapper* record) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == record)
            return int(i);
    return -1;
}

// --- following the list ---------------------------------------------------------------------

void FileTableModel::sync(const VTFilesChange& change) {
    VTFileRepository& repository = VTFileRepository::sharedFileRepository();
    // What changed in the records' values, whatever happened to the rows: an undo step or a
    // change made on another thread may have come with it.
    const unsigned values = change.kind == VTFilesChange::Kind::unknown
                                ? unsigned(VTFilesChange::previews | VTFilesChange::icons)
                                : change.values;
    // The rows are the list as it stands (a change of previews alone): nothing to compare.
    if (repository.generation() == generation_) {
        if (values)
            values_changed(values);
        return;
    }
    // Records appended, as described, to the rows as they stand: only those are taken (a large
    // add comes in slices, each told so, and a copy of the whole list for each would cost the
    // square of the add).
    if (change.kind == VTFilesChange::Kind::inserted && change.count > 0 && change.before != 0 &&
        change.before == generation_ && change.first == rows_.size()) {
        quint64 generation = 0;
        std::vector<VTFileWrapperPtr> added = repository.filesFrom(change.first, &generation);
        if (generation == change.after && added.size() == change.count) {
            generation_ = generation;
            beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + added.size() - 1));
            rows_.insert(rows_.end(), std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
            endInsertRows();
            if (values)
                values_changed(values);
            return;
        }
    }
    // Rows taken out (a removal, an undo of an add) are found on the list itself: a copy of a
    // long list costs more than the comparison. The list changes on the main thread alone, so
    // the generation read first is the one of the list looked at.
    if (repository.fileCount() < rows_.size()) {
        const quint64 generation = repository.generation();
        std::optional<RemovedRuns> runs;
        repository.withFilesLocked(
            [&](const std::vector<VTFileWrapperPtr>& list) { runs = removed_runs(list); });
        if (runs) {
            generation_ = generation;
            remove_runs(*runs);
            if (values)
                values_changed(values);
            return;
        }
    }
    quint64 generation = 0;
    std::vector<VTFileWrapperPtr> now = repository.files(&generation);
    const std::size_t before = rows_.size();
    // The description holds as it stands when it leads from these rows to the list now;
    // otherwise the rows are compared with the list.
    const bool described =
        change.before != 0 && change.before == generation_ && change.after == generation;
    const bool unchanged = generation == generation_;
    generation_ = generation;

    if (unchanged || (now.size() == before && same_records(rows_, now, before))) {
        // Nothing moved.
    } else if (now.size() > before && same_records(rows_, now, before)) {
        beginInsertRows(QModelIndex(), int(before), int(now.size() - 1));
        rows_ = std::move(now);
        endInsertRows();
    } else if (const std::optional<RemovedRuns> runs =
                   now.size() < before ? removed_runs(now) : std::nullopt) {
        remove_runs(*runs);
    } else if (now.size() == before &&
               ((described && change.kind == VTFilesChange::Kind::reordered) ||
                same_records_reordered(rows_, now))) {
        reorder_as_in(std::move(now));
    } else {
        reset_to(std::move(now));
        return;
    }
    if (values)
        values_changed(values);
}

// The rows that are gone, if `now` is the list less some rows, as runs [first, last]; only reads.
std::optional<FileTableModel::RemovedRuns>
FileTableModel::removed_runs(const std::vector<VTFileWrapperPtr>& now) const {
    RemovedRuns runs;
    std::size_t j = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (j < now.size() && rows_[i] == now[j]) {
            ++j;
            continue;
        }
        if (!runs.empty() && runs.back().second + 1 == i)
            runs.back().second = i;
        else
            runs.emplace_back(i, i);
        if (runs.size() > kMaxRemovedRuns)
            return std::nullopt;
    }
    if (j != now.size())
        return std::nullopt;
    return runs;
}

// Rows taken out one run at a time, from the last.
void FileTableModel::remove_runs(const RemovedRuns& runs) {
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        beginRemoveRows(QModelIndex(), int(it->first), int(it->second));
        rows_.erase(rows_.begin() + std::ptrdiff_t(it->first),
                    rows_.begin() + std::ptrdiff_t(it->second + 1));
        endRemoveRows();
    }
}

// The same records in another order: every index the table keeps (its selection, the current
// row, an open editor) follows its record.
void FileTableModel::reorder_as_in(std::vector<VTFileWrapperPtr> now) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    if (!from.isEmpty()) {
        // Only the few records the table keeps indexes of are looked for, in one pass over the
        // new order: a map of every row's place would cost the window a turn of 200,000 inserts.
        std::unordered_map<const VTFileWrapper*, int> position;
        position.reserve(std::size_t(from.size()));
        for (const QModelIndex& index : from)
            position.emplace(rows_[std::size_t(index.row())].get(), -1);
        std::size_t left = position.size();
        for (std::size_t i = 0; i < now.size() && left > 0; ++i) {
            const auto it = position.find(now[i].get());
            if (it != position.end() && it->second < 0) {
                it->second = int(i);
                --left;
            }
        }
        for (const QModelIndex& index : from) {
            const int row = position.at(rows_[std::size_t(index.row())].get());
            to.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
        }
    }
    let_go_elsewhere(std::exchange(rows_, std::move(now)));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileTableModel::reset_to(std::vector<VTFileWrapperPtr> now) {
    beginResetModel();
    let_go_elsewhere(std::exchange(rows_, std::move(now)));
    endResetModel();
}

void FileTableModel::values_changed(unsigned values) {
    if (rows_.empty())
        return;
    const int last = int(rows_.size()) - 1;
    // The table redraws only what is on screen, however long the range.
    if (values & VTFilesChange::previews)
        Q_EMIT dataChanged(index(0, NameColumn), index(last, DestinationNameColumn));
    if (values & VTFilesChange::icons)
        Q_EMIT dataChanged(index(0, IconColumn), index(last, IconColumn), {Qt::DecorationRole});
}

void FileTableModel::names_filled(const FilePreviewFiller::Filled& records) {
    int low = -1, high = -1;
    for (const auto& [record, row] : records) {
        if (record_at(int(row)) != record)
            continue; // moved since: drawn at its new row, and asked for there
        low = low < 0 ? int(row) : std::min(low, int(row));
        high = std::max(high, int(row));
    }
    if (low >= 0)
        Q_EMIT dataChanged(index(low, NameColumn), index(high, DestinationNameColumn));
}

// --- cells ----------------------------------------------------------------------------------

// A table draws a row's cells in any order (the current name, the mark, the new name): whichever
// comes first brings the name up to date for the others.
std::optional<QString> FileTableModel::shown_destination(const VTFileWrapperPtr& record,
                                                         int row) const {
    filler_.fill(record, std::size_t(row));
    return record->destinationName();
}

bool FileTableModel::vantlerlet_selected() const {
    return document_ && document_->vantlerlet_selected() && !document_->group_selected();
}

int FileTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString FileTableModel::new_name_problem(const VTFileWrapperPtr& record,
                                         const std::optional<QString>& destination) {
    if (!record || !destination || *destination == record->name())
        return QString();
    switch (platform::check_filesystem_name(platform::filesystem_name_from_display(*destination))) {
    case platform::NameProblem::None:
        return QString();
    case platform::NameProblem::TooLong:
        return platform::localized(
            "The new name is longer than the 255 bytes a name can have: it cannot be given.");
    case platform::NameProblem::Empty:
        return platform::localized("The new name is empty: it cannot be given.");
    case platform::NameProblem::Dot:
    case platform::NameProblem::DotDot:
        return platform::localized("“.” and “..” name folders: they cannot be given as names.");
    case platform::NameProblem::ContainsNul:
    case platform::NameProblem::ContainsSlash:
        return platform::localized(
            "The new name holds a character no name can have: it cannot be given.");
    }
    return QString();
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    const VTFileWrapperPtr record = record_at(index.row());
    if (!record)
        return {};
    switch (index.column()) {
    case DestinationNameColumn:
        if (role == ImageNameRole) {
            if (!vantlerlet_selected())
                return QStringLiteral("notice");
            const std::optional<QString> shown = shown_destination(record, index.row());
            if (!new_name_problem(record, shown).isEmpty())
                return QStringLiteral("problem");
            return shown == std::optional<QString>(record->name())
                       ? QVariant(QStringLiteral("warning"))
                       : QVariant();
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == DisabledRole) {
            const bool selected = vantlerlet_selected();
            const std::optional<QString> destination = shown_destination(record, index.row());
            const bool unchanged = destination == std::optional<QString>(record->name());
            if (role == DisabledRole)
                return !selected || unchanged;
            if (!selected)
                return platform::localized("No Vantlerlet Selected");
            if (unchanged)
                return platform::localized("Filename will remain unchanged");
            // A name the file system cannot hold is told before Apply, beside the name.
            if (role == Qt::ToolTipRole)
                if (const QString problem = new_name_problem(record, destination);
                    !problem.isEmpty())
                    return destination.value_or(QString()) + QStringLiteral("\n\n") + problem;
            return destination.value_or(QString());
        }
        return {};
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return record->name();
        if (role == DisabledRole)
            return shown_destination(record, index.row()) != std::optional<QString>(record->name());
        return {};
    case IconColumn:
        if (role == Qt::DecorationRole) {
            // A row drawn without its icon asks for it (again, once a kept icon was let go).
            FileRepoController& files = FileRepoController::instance();
            if (!files.icon_loaded(record))
                files.async_load_icon_for_file(record);
            if (record->hasIcon())
                return record->icon();
        }
        return {};
    case PathColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return record->dirName();
        return {};
    case LastModifiedColumn:
    case FileCreatedColumn:
        if (role == Qt::DisplayRole) {
            const QDateTime date = index.column() == LastModifiedColumn ? record->lastModified()
                                                                        : record->fileCreated();
            return platform::short_date_time_text(date);
        }
        if (role == DisabledRole)
            return false;
        return {};
    case FileSizeColumn:
        if (role == Qt::DisplayRole)
            return record->fileSize().value_or(QString());
        if (role == DisabledRole)
            return false;
        return {};
    default:
        return {};
    }
}

QString FileTableModel::column_title(int column) {
    switch (column) {
    case NameColumn:
        return platform::localized("Current Name");
    case DestinationNameColumn:
        return platform::localized("New Name");
    case LastModifiedColumn:
        return platform::localized("Modified");
    case FileCreatedColumn:
        return platform::localized("Created");
    case FileSizeColumn:
        return platform::localized("Size");
    case PathColumn:
        return platform::localized("Path");
    default:
        return QString();
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return column_title(section);
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FileTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole)
        return false;
    const VTFileWrapperPtr record = record_at(index.row());
    if (!record)
        return false; // a row outside the list: ignored
    if (commit_)
        commit_(record, value.toString(), column_identifiers().value(index.column()));
    // The name changes when the rename has run, and the list reports it.
    return false;
}

Qt::DropActions FileTableModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList FileTableModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

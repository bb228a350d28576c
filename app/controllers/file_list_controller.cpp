/*
 * Ties the file table to the repository's list in both directions. List changes are brought to the
 * main thread, synced into model_, and the resulting selection is passed to document_; edits,
 * sorts, drags and drops in the table go out as renames, reorders, moves and adds, mostly through
 * FileRepoController. Two flags stop echoes: syncing_ mutes selection reports while the model
 * changes, and showing_order_only_ lets the sort indicator change without starting a sort. Column,
 * sort and move commands register undo steps, and the order in which a move registers them
 * matters.
 */
#include "app/controllers/file_list_controller.h"

#include "app/controllers/file_repo_controller.h"
#include "app/controllers/show_in_folder.h"
#include "app/lib/constants.h"
#include "app/lib/thread_helpers.h"
#include "app/lib/undo_manager.h"
#include "app/models/document.h"
#include "platform/application_notifications.h"
#include "platform/localized_string.h"
#include "platform/undo_manager.h"
#include "platform/user_defaults.h"
#include "platform/workspace.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <unordered_map>

FileListController::FileListController(FileTable& table, Document& document,
                                       VTFileRepository& repository, InlineRename inline_rename)
    : table_(table), document_(document), repository_(repository),
      inline_rename_(std::move(inline_rename)), model_(&document), selection_(&model_) {
    table_.set_table_delegate(this);
    table_.set_model(&model_, &selection_);
    // An edit committed in the model is not applied there; it comes here as a request, and
    // tableView_setObjectValue() decides whether it becomes a rename.
    model_.set_commit(
        [this](const VTFileWrapperPtr& record, const QString& value, const QString& column) {
            tableView_setObjectValue(record, value, column);
        });
    connect(&selection_, &QItemSelectionModel::selectionChanged, this,
            &FileListController::selection_changed);
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this,
            &FileListController::remember_selection_before_reset);
    // selection_ connected itself to the model's reset when it was constructed, and Qt calls slots
    // in the order of connection. It has therefore already emptied itself when the remembered rows
    // are selected again; connecting in the other order would lose them.
    connect(&model_, &QAbstractItemModel::modelReset, this,
            &FileListController::restore_selection_after_reset);
    listen_for_notification(
        platform::ApplicationWillTerminateNotification,
        [this](const Notification&) { save_sort_column_and_descriptors_to_prefs(); });
    repository_.addObserver(this);
    listen_for_notification(
        platform::ApplicationWillFinishLaunchingNotification,
        [this](const Notification&) { restore_sort_column_and_descriptors_from_prefs(); });
}

FileListController::~FileListController() {
    stop_listening_for_notifications();
    // The program's controller lives as long as the list; one made for a while must not be told
    // of changes after it is gone.
    repository_.removeObserver(this);
}

FileRepoController* FileListController::file_repo_controller() const {
    return &FileRepoController::instance();
}

// --- following the list ---------------------------------------------------------------------

void FileListController::filesDidChange(VTFileRepository&, const VTFilesChange& change) {
    update_ui(change);
}

void FileListController::update_ui(const VTFilesChange& change) {
    // A change told from another thread reaches the table later; the model compares with the
    // list as it then stands (the generations tell whether the description still fits).
    ThreadHelpers::post_to_main_thread(this, [this, change] {
        // Removing rows makes selection_ emit its own change signals. They are muted here and
        // replaced by the single comparison below, so two selected rows leaving the list cause one
        // report, not several. The comparison is by sequence, so a sync that puts the selected
        // records in another order is reported too.
        syncing_ = true;
        model_.sync(change);
        syncing_ = false;
        // Rows that left the list leave the selection; the document hears of it once.
        if (selected_records() != reported_selection_)
            tableViewSelectionDidChange();
    });
}

void FileListController::filesWereRemoved(VTFileRepository&) {
    deselect_files();
}

void FileListController::filesWereAdded(VTFileRepository&) {
    // A sort indicator that the new rows contradicted would lie: they are sorted in. The sort
    // is only asked for here; the adding goes on meanwhile.
    ThreadHelpers::post_to_main_thread(this, [this] {
        // Without a sort descriptor nothing is sorted, and the added files stay where the
        // repository put them.
        if (sort_descriptor())
            sort();
    });
}

void FileListController::remember_selection_before_reset() {
    // Runs before the reset, while the row numbers still match the old records. The records
    // themselves are kept because their rows may differ afterwards.
    selection_before_reset_ = selected_objects();
}

void FileListController::restore_selection_after_reset() {
    std::vector<VTFileWrapperPtr> kept = std::move(selection_before_reset_);
    selection_before_reset_.clear();
    if (kept.empty())
        return;
    // Maps each record's address to its new row, so every kept record costs one lookup instead of
    // a walk through the list. The shared pointers in `kept` keep the addresses valid for the
    // comparison.
    std::unordered_map<const VTFileWrapper*, int> position;
    const auto& rows = model_.records();
    position.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        position.emplace(rows[i].get(), int(i));
    QItemSelection selection;
    for (const auto& record : kept) {
        const auto it = position.find(record.get());
        // A record that did not survive the reset is left out. Its loss is reported by update_ui()
        // when the reset happened inside a sync.
        if (it != position.end())
            selection.select(model_.index(it->second, 0), model_.index(it->second, 0));
    }
    // A reset can happen inside update_ui(), where the flag is already true. Restoring the earlier
    // value, instead of writing false, keeps the rest of that sync muted.
    const bool was_syncing = syncing_;
    syncing_ = true;
    selection_.select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    syncing_ = was_syncing;
}

// --- selection ------------------------------------------------------------------------------

std::vector<const VTFileWrapper*> FileListController::selected_records() const {
    // Bare addresses, meant for comparison with reported_selection_; they keep no record alive.
    std::vector<const VTFileWrapper*> out;
    for (const auto& record : selected_objects())
        out.push_back(record.get());
    return out;
}

void FileListController::selection_changed() {
    if (!syncing_)
        tableViewSelectionDidChange();
}

void FileListController::tableViewSelectionDidChange() {
    std::vector<VTFileWrapperPtr> selected = selected_objects();
    // What is reported is noted before the document hears of it, so update_ui() can tell later
    // whether the document's view is outdated. The move into the document comes last because the
    // loop still reads `selected`.
    reported_selection_.clear();
    for (const auto& record : selected)
        reported_selection_.push_back(record.get());
    document_.set_selected_files(std::move(selected));
}

VTIndexSet FileListController::selected_indexes() const {
    VTIndexSet rows;
    // selectedRows() lists a row only when all its columns are selected, so a few selected cells
    // do not count as a selected file.
    for (const QModelIndex& index : selection_.selectedRows())
        rows.insert(std::size_t(index.row()));
    return rows;
}

bool FileListController::any_row_selected() const {
    const int columns = model_.columnCount();
    // Returns at the first range that spans the full width, without listing the selected rows,
    // which matters with a long list. With 5 columns, a range from column 0 to 4 answers true and
    // one from 0 to 3 does not.
    for (const QItemSelectionRange& range : selection_.selection())
        if (range.isValid() && !range.isEmpty() && range.left() == 0 &&
            range.right() == columns - 1)
            return true;
    // A row selected cell by cell, in ranges of its own.
    return !selection_.selectedRows().isEmpty();
}

std::vector<VTFileWrapperPtr> FileListController::selected_objects() const {
    std::vector<VTFileWrapperPtr> out;
    const auto& rows = model_.records();
    // The bounds test skips a selected row that the model has no record for, so the result may
    // hold fewer entries than selected_indexes().
    for (std::size_t row : selected_indexes())
        if (row < rows.size())
            out.push_back(rows[row]);
    return out;
}

VTFileWrapperPtr FileListController::selected_object() const {
    const std::vector<VTFileWrapperPtr> selected = selected_objects();
    return selected.empty() ? nullptr : selected.front();
}

VTIndexSet FileListController::indexes_of_items(const std::vector<VTFileWrapperPtr>& items) const {
    VTIndexSet indexes;
    const auto& rows = model_.records();
    // Records are equal when their URLs are: a file is found by where it is.
    std::unordered_map<QString, std::size_t> first;
    first.reserve(rows.size());
    // Walks backwards so that the lowest row wins when several records share a URL: with the same
    // URL at rows 2 and 5, 5 is stored first and then overwritten by 2. The test before the
    // decrement also ends the loop properly at row 0 and for an empty list, where an unsigned
    // index would otherwise wrap round.
    for (std::size_t i = rows.size(); i-- > 0;)
        first[rows[i]->URL().toString()] = i;
    for (const auto& item : items) {
        // Null items and files no longer in the list are passed over, so the result can be smaller
        // than `items` or empty.
        if (!item)
            continue;
        const auto it = first.find(item->URL().toString());
        if (it != first.end())
            indexes.insert(it->second);
    }
    return indexes;
}

void FileListController::select_items(const std::vector<VTFileWrapperPtr>& items) {
    const VTIndexSet indexes = indexes_of_items(items);
    QItemSelection selection;
    for (std::size_t row : indexes)
        selection.select(model_.index(int(row), 0), model_.index(int(row), 0));
    // Replaces the old selection. Only column 0 is named per row, and the Rows flag widens it to
    // the whole row, as selectedRows() requires. If none of the items is in the list, the
    // selection ends up empty.
    selection_.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!indexes.empty())
        table_.scroll_row_to_visible(int(*indexes.rbegin()));
}

// --- commands -------------------------------------------------------------------------------

bool FileListController::abort_editing() {
    return table_.abort_editing();
}

void FileListController::deselect_files() {
    // clearSelection() emits the change signal, so the document learns of it through
    // selection_changed(), unless syncing_ mutes it.
    selection_.clearSelection();
}

void FileListController::remove_selected_files() {
    // The document lets go of the files before the base class removes them. With
    // reported_selection_ emptied as well, a sync that leaves nothing selected finds no difference
    // and does not report again.
    document_.set_selected_files(std::nullopt);
    reported_selection_.clear();
    FileViewController::remove_selected_files();
}

void FileListController::reveal_selected_files_in_finder() {
    QList<QUrl> urls;
    for (const auto& record : selected_objects())
        urls.append(QUrl::fromLocalFile(record->filePath()));
    ShowInFolder::show(urls);
}

void FileListController::open_selected_files_in_finder() {
    for (const auto& record : selected_objects())
        platform::Workspace::open_file(record->filePath()); // a refusal stops nothing
}

void FileListController::inline_edit_name() {
    const int row = table_.selected_row();
    // With no row selected there is nothing to edit, and a negative row must not reach the table.
    if (row < 0)
        return;
    table_.edit_column_row(FileTableModel::NameColumn, row);
}

bool FileListController::refused_inline_name(const QString& name) {
    // "." and ".." name the folder itself and its parent, which already exist: a rename there
    // would only reach the question whether to replace them. Nothing typed is taken: it gives
    // the name less its extension.
    return name == QLatin1String(".") || name == QLatin1String("..");
}

void FileListController::tableView_setObjectValue(const VTFileWrapperPtr& record,
                                                  const QString& value, const QString& column) {
    // Only the name column can be edited, and only for an existing record; anything else beeps and
    // changes nothing. An accepted value is not written to the record here but goes to
    // inline_rename_, which was given at construction.
    if (column != QLatin1String("name") || !record) {
        table_.beep();
        return;
    }
    if (refused_inline_name(value)) {
        table_.beep();
        return;
    }
    if (inline_rename_)
        inline_rename_(record, value);
}

void FileListController::tableView_editSelectedName(FileTable&) {
    inline_edit_name();
}

// --- sorting --------------------------------------------------------------------------------

void FileListController::tableView_didClickTableColumn(FileTable&, int column) {
    set_sort_column(column);
}

void FileListController::set_sort_column(int column) {
    // The undo step calls this method again, so undoing registers its own reverse, which serves as
    // redo. Going from column 1 to 3 stores 1; running that step stores 3.
    const int previous = table_.highlighted_table_column();
    UndoManager::undo_manager().register_undo(this,
                                              [this, previous] { set_sort_column(previous); });
    table_.set_highlighted_table_column(column);
}

int FileListController::sort_column() const {
    return table_.highlighted_table_column();
}

std::optional<FileTableSortDescriptor> FileListController::sort_descriptor() const {
    const FileTableSortDescriptors& descriptors = table_.sort_descriptors();
    // Only the first descriptor decides the order; any further ones are saved and restored but not
    // sorted by.
    if (descriptors.isEmpty())
        return std::nullopt;
    return descriptors.first();
}

void FileListController::tableView_sortDescriptorsDidChange(
    FileTable&, const FileTableSortDescriptors& previous) {
    // Setting descriptors on the table leads back to this method. show_sort_indicator() raises the
    // flag around its call so that changing the indicator neither sorts nor registers a second
    // undo step. Empty descriptors give no key to sort by.
    if (showing_order_only_ || table_.sort_descriptors().isEmpty())
        return;
    platform::UndoManager& um = UndoManager::undo_manager();
    FileTable* table = &table_;
    um.register_undo(table, [table, previous] { table->set_sort_descriptors(previous); });
    um.set_action_name(platform::localized("Change Sort Order"));
    sort();
}

void FileListController::sort() {
    // Copied out before the sort starts, so a later click on another column does not alter the key
    // of the one under way.
    const std::optional<FileTableSortDescriptor> descriptor = sort_descriptor();
    if (!descriptor)
        return;
    // The list is taken and its keys read away from the interface; the selected files are
    // selected again where they land, and the last of them is scrolled to.
    sorter_.sort(
        [&repository = repository_](quint64* generation) { return repository.files(generation); },
        descriptor->key, descriptor->ascending,
        [this](FileTableSorter::Order order, quint64 generation) {
            // The order was worked out from the list as it was taken, so that list's generation
            // travels with it; the list may have changed while the keys were read.
            FileRepoController::instance().reorder_files(std::move(order), generation);
            const std::vector<VTFileWrapperPtr> selected = selected_objects();
            if (!selected.empty())
                select_items(selected);
        });
}

bool FileListController::tableView_shouldReorderColumn(FileTable&, int from, int to) {
    // Icon, Current Name and New Name stay first; the others move among themselves.
    return from > 2 && (to == -1 || to > 2);
}

std::optional<FileTableSortDescriptors>
FileListController::descriptors_from_prefs(const QVariant& value) {
    // All or nothing: one malformed entry rejects the whole stored value, so a partial order is
    // never applied. An empty list is valid and yields empty descriptors, which differs from the
    // nullopt for a bad value.
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    FileTableSortDescriptors descriptors;
    for (const QVariant& entry : value.toList()) {
        if (entry.metaType().id() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap map = entry.toMap();
        const QVariant key = map.value(QStringLiteral("key"));
        const QVariant ascending = map.value(QStringLiteral("ascending"));
        // The types must match exactly: a number 1 stored for "ascending" is refused, not
        // converted. The key must also name a column the model has, since the stored value may not
        // fit the present columns.
        if (key.metaType().id() != QMetaType::QString ||
            FileTableModel::column_for_identifier(key.toString()) < 0 ||
            ascending.metaType().id() != QMetaType::Bool)
            return std::nullopt;
        descriptors.append({key.toString(), ascending.toBool()});
    }
    return descriptors;
}

QVariant FileListController::descriptors_to_prefs(const FileTableSortDescriptors& descriptors) {
    // Writes the shape that descriptors_from_prefs() reads; the two key names and value types must
    // change together in both.
    QVariantList list;
    for (const FileTableSortDescriptor& d : descriptors)
        list.append(QVariantMap{{QStringLiteral("key"), d.key},
                                {QStringLiteral("ascending"), d.ascending}});
    return list;
}

void FileListController::save_sort_column_and_descriptors_to_prefs() {
    const int column = sort_column();
    // With no highlighted column nothing is written, not even the descriptors, so the values saved
    // earlier stay in place.
    if (column < 0)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Stored by identifier instead of by number, so the saved choice does not depend on the
    // position of the column.
    defaults.set_object(Constants::VTFileTableSortColumnIdentifier,
                        FileTableModel::column_identifiers().value(column));
    defaults.synchronize();
    defaults.set_object(Constants::VTFileTableSortDescriptor,
                        descriptors_to_prefs(table_.sort_descriptors()));
    defaults.synchronize();
}

void FileListController::restore_sort_column_and_descriptors_from_prefs() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Restoring what was there is no step the user could want to undo.
    platform::UndoManager& um = UndoManager::undo_manager();
    // Both setters below would register undo steps, the second by way of
    // tableView_sortDescriptorsDidChange(). Every path must reach the matching enable at the end,
    // so do not return early in between.
    um.disable_undo_registration();
    const QVariant id = defaults.object_for_key(Constants::VTFileTableSortColumnIdentifier);
    // A missing, non-text or unknown identifier becomes -1, which is passed on as the column to
    // highlight.
    const int column = id.metaType().id() == QMetaType::QString
                           ? FileTableModel::column_for_identifier(id.toString())
                           : -1;
    set_sort_column(column);
    const QVariant stored = defaults.object_for_key(Constants::VTFileTableSortDescriptor);
    // A missing or malformed value leaves the table's present descriptors alone. A valid one
    // starts a sort through the table's report of the change.
    if (stored.isValid())
        if (const std::optional<FileTableSortDescriptors> descriptors =
                descriptors_from_prefs(stored))
            table_.set_sort_descriptors(*descriptors);
    um.enable_undo_registration();
}

// --- drag and drop --------------------------------------------------------------------------

bool FileListController::tableView_writeRows(FileTable&, const QList<int>& rows,
                                             QMimeData& pasteboard) {
    // The records are remembered, not their row numbers, because the list can change while the
    // drag is going on. The drag data only carry the type that tableView_acceptDrop() looks for.
    dragged_rows_.clear();
    for (int row : rows)
        if (VTFileWrapperPtr record = model_.record_at(row))
            dragged_rows_.push_back(std::move(record));
    pasteboard.setData(FileTableRowsDragType, QByteArray());
    return true;
}

VTIndexSet FileListController::dragged_row_indexes() const {
    VTIndexSet indexes;
    std::unordered_map<const VTFileWrapper*, std::size_t> position;
    const auto& rows = model_.records();
    position.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        position.emplace(rows[i].get(), i);
    // Turns the dragged records into rows of the list as it is now and drops those that have left
    // it. If rows 2 and 3 were dragged and row 0 has since been removed, the result is 1 and 2.
    for (const auto& record : dragged_rows_) {
        const auto it = position.find(record.get());
        if (it != position.end())
            indexes.insert(it->second);
    }
    return indexes;
}

int FileListController::tableView_validateDrop(FileTable&, const QMimeData&, bool own_rows,
                                               int& row, FileTableDropOperation& operation,
                                               bool option_held) {
    // The table's own rows go between rows, so the proposed row is kept and only the operation is
    // forced to Above.
    if (own_rows) {
        operation = FileTableDropOperation::Above;
        return FileTableDragMove;
    }
    // Files from outside are aimed at the table as a whole, not at the row under the pointer.
    row = -1;
    operation = FileTableDropOperation::On;
    const QVariant auto_clear_value =
        platform::UserDefaults::standard().object_for_key(Constants::PrefsAutoClearList);
    // A preference that is missing or not a boolean counts as off.
    const bool auto_clear =
        auto_clear_value.metaType().id() == QMetaType::Bool && auto_clear_value.toBool();
    // The option key inverts the preference. Off and not held gives copy, on and not held gives
    // move; holding the key turns these into move and copy.
    return auto_clear == option_held ? FileTableDragCopy : FileTableDragMove;
}

bool FileListController::tableView_acceptDrop(FileTable& table, const QMimeData& data,
                                              bool own_rows, int row, FileTableDropOperation) {
    if (own_rows) {
        if (!data.hasFormat(FileTableRowsDragType))
            return false;
        // The target is limited to the gaps that exist: with 4 records, -1 becomes 0 and 9 becomes
        // 4, which is the place after the last row.
        move_objects_at_indexes(dragged_row_indexes(),
                                std::size_t(std::clamp(row, 0, int(model_.records().size()))));
        return true;
    }
    QList<QUrl> urls;
    // URLs that are not local files are left out silently; the drop is refused only when none
    // remains.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            urls.append(url);
    if (urls.isEmpty())
        return false;
    table.activate_window();
    // Posted for later so that the drop can finish before the adding starts. The list is captured
    // by value because `data` belongs to the drop and may be gone by then.
    ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                       [urls] { FileRepoController::instance().add_files(urls); });
    return true;
}

void FileListController::show_sort_indicator(const FileTableSortDescriptors& descriptors) {
    // Taken as a copy, since the table's descriptors are replaced just below. The undo step calls
    // this method again, so the indicator can go back and forth without the rows being sorted.
    const FileTableSortDescriptors before = table_.sort_descriptors();
    showing_order_only_ = true;
    table_.set_sort_descriptors(descriptors);
    showing_order_only_ = false;
    UndoManager::undo_manager().register_undo(&table_,
                                              [this, before] { show_sort_indicator(before); });
}

void FileListController::move_objects_at_indexes(const VTIndexSet& indexes, std::size_t to_index) {
    // A sort still reading its keys would undo the move when it ends.
    sorter_.cancel();
    deselect_files();
    // Rows put in an order of the user's own are sorted by no column any more: the indicator
    // goes (and files added later keep to the end).
    if (!table_.sort_descriptors().isEmpty())
        show_sort_indicator({});
    platform::UndoManager& um = UndoManager::undo_manager();
    FileTable* table = &table_;
    // Undo steps run last first, so this one is registered before the move in order to run after
    // the rows are back. `indexes` are the rows from before the move and fit only that order, and
    // update_ui() brings the model up to date before they are used.
    um.register_undo(table, [this, indexes] {
        // Rows of the list as it now stands, which the undo has just put back.
        update_ui();
        QItemSelection selection;
        for (std::size_t row : indexes)
            selection.select(model_.index(int(row), 0), model_.index(int(row), 0));
        selection_.select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    FileRepoController::instance().move_files_at_indexes(indexes, to_index);
    // Registered after the move and therefore run first on undo: whatever is selected by then is
    // cleared before the rows return and the original ones are selected.
    um.register_undo(this, [this] { deselect_files(); });
    um.set_action_name(platform::localized("Change Sort Order"));
}

void FileListController::viewDidFinishDragDeleteOperation(QObject*) {
    // Uses the rows where the dragged records stand now, not where the drag began, so changes to
    // the list during the drag do not remove other files.
    remove_files_at_indexes(dragged_row_indexes());
}

// --- the preview window ---------------------------------------------------------------------

// The window steps through the selected files, the first selected one first.
int FileListController::numberOfPreviewItemsInPreviewPanel() {
    return int(selected_objects().size());
}

QUrl FileListController::previewPanel_previewItemAtIndex(int index) {
    const std::vector<VTFileWrapperPtr> selected = selected_objects();
    // The selection is read afresh at each call and may have shrunk since the count was given, so
    // an index outside it yields an empty URL. The test for a negative index comes before the
    // cast, which would turn it into a huge number.
    if (index < 0 || std::size_t(index) >= selected.size())
        return {};
    return selected[std::size_t(index)]->URL();
}

bool FileListController::previewPanel_handleEvent(QKeyEvent* event) {
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    // Key presses in the preview window are handed to the table, which can then act on them as on
    // its own. True tells the caller the event was taken; other events, and null, are left to it.
    table_.key_down(event);
    return true;
}

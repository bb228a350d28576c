#pragma once
// Drives the file table: it is the table's delegate, a file observer that keeps the table's
// rows in step with the list, the receiver of the commands that act on the selected rows
// (deselect, remove, reveal, open, start an inline rename), and the one place where the table's
// selection is copied into the document. It sorts the list by the table's columns (undoably,
// the selected files staying selected), keeps the sort from one launch to the next, moves rows
// dragged within the table, adds files dropped on it, and answers the preview window. A name
// typed into a cell goes to the rename handed in.
#include "app/controllers/file_table.h"
#include "app/controllers/file_table_model.h"
#include "app/controllers/file_table_sorter.h"
#include "app/controllers/file_view_controller.h"
#include "app/core/vt_file_repository.h"
#include "app/lib/notifier_and_listener.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Document;

// Renames one record to the name typed into its cell, as a batch of its own.
using InlineRename = std::function<void(const VTFileWrapperPtr& file, const QString& name)>;

class FileListController : public QObject,
                           public FileViewController,
                           public VTFilesObserver,
                           public FileTableDelegate,
                           public NotifierAndListener {
    Q_OBJECT
public:
    // Follows `repository` (registered as its observer while this lives).
    FileListController(FileTable& table, Document& document, VTFileRepository& repository,
                       InlineRename inline_rename);
    ~FileListController() override;

    FileTableModel& model() { return model_; }
    QItemSelectionModel& selection() { return selection_; }
    FileTable& file_table_view() { return table_; }
    Document& document() { return document_; }

    // File observer: the rows follow every change, on the main thread, the caller waiting.
    void filesDidChange(VTFileRepository& repository, const VTFilesChange& change) override;
    void filesWereRemoved(VTFileRepository& repository) override;
    // While the table shows an order, files added take their place in it.
    void filesWereAdded(VTFileRepository& repository) override;
    void update_ui(const VTFilesChange& change = VTFilesChange());

    // Commands.
    bool abort_editing();
    void deselect_files();
    void remove_selected_files() override;
    void reveal_selected_files_in_finder();
    void open_selected_files_in_finder();
    void inline_edit_name();
    VTIndexSet selected_indexes() const override;
    // Whether any row is selected, without listing them (a whole list may be selected).
    bool any_row_selected() const;

    // The document follows the table's selection.
    void tableViewSelectionDidChange();
    void select_items(const std::vector<VTFileWrapperPtr>& files);

    // The list as the table shows it, and its selected part in row order.
    const std::vector<VTFileWrapperPtr>& files() const { return model_.records(); }
    std::vector<VTFileWrapperPtr> selected_objects() const;
    VTFileWrapperPtr selected_object() const;
    // The row of the first listed record equal to each file; files no longer listed are left
    // out.
    VTIndexSet indexes_of_items(const std::vector<VTFileWrapperPtr>& files) const;

    // A value typed into a cell (the model's commit): only names are taken, and never "." or
    // ".."; nothing typed gives the current name less its extension.
    void tableView_setObjectValue(const VTFileWrapperPtr& record, const QString& value,
                                  const QString& column);
    static bool refused_inline_name(const QString& name);

    // Sorting.
    void set_sort_column(int column);
    int sort_column() const;
    std::optional<FileTableSortDescriptor> sort_descriptor() const;
    void sort();
    FileTableSorter& sorter() { return sorter_; }
    void save_sort_column_and_descriptors_to_prefs();
    void restore_sort_column_and_descriptors_from_prefs();
    // The descriptors stored in the user defaults, when they are a list of known columns with
    // their directions; anything else gives none.
    static std::optional<FileTableSortDescriptors> descriptors_from_prefs(const QVariant& value);
    static QVariant descriptors_to_prefs(const FileTableSortDescriptors& descriptors);

    // Rows moved by a drag within the table, as one undo step.
    void move_objects_at_indexes(const VTIndexSet& indexes, std::size_t to_index);
    // The rows of the drag under way, as they stand in the list now.
    VTIndexSet dragged_row_indexes() const;

    // FileTableDelegate
    void tableView_didClickTableColumn(FileTable& table, int column) override;
    void tableView_sortDescriptorsDidChange(FileTable& table,
                                            const FileTableSortDescriptors& previous) override;
    bool tableView_shouldReorderColumn(FileTable& table, int from, int to) override;
    bool tableView_writeRows(FileTable& table, const QList<int>& rows,
                             QMimeData& pasteboard) override;
    int tableView_validateDrop(FileTable& table, const QMimeData& data, bool own_rows, int& row,
                               FileTableDropOperation& operation, bool option_held) override;
    bool tableView_acceptDrop(FileTable& table, const QMimeData& data, bool own_rows, int row,
                              FileTableDropOperation operation) override;
    void tableView_editSelectedName(FileTable& table) override;
    void viewDidFinishDragDeleteOperation(QObject* view) override;
    int numberOfPreviewItemsInPreviewPanel() override;
    QUrl previewPanel_previewItemAtIndex(int index) override;
    bool previewPanel_handleEvent(QKeyEvent* event) override;

protected:
    FileRepoController* file_repo_controller() const override;

private:
    // Shows `descriptors` as the table's order without sorting by them, as one undoable step.
    void show_sort_indicator(const FileTableSortDescriptors& descriptors);
    void selection_changed();
    void remember_selection_before_reset();
    void restore_selection_after_reset();
    std::vector<const VTFileWrapper*> selected_records() const;

    FileTable& table_;
    Document& document_;
    VTFileRepository& repository_;
    InlineRename inline_rename_;
    FileTableModel model_;
    QItemSelectionModel selection_;
    FileTableSorter sorter_;
    // The records of the drag of rows started last: rows are found again when they are dropped.
    std::vector<VTFileWrapperPtr> dragged_rows_;
    bool syncing_ = false;
    // The table's order changes without a sort (the indicator only).
    bool showing_order_only_ = false;
    std::vector<const VTFileWrapper*> reported_selection_;
    std::vector<VTFileWrapperPtr> selection_before_reset_;
};

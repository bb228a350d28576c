#pragma once
// The rows of the file table: one per loaded file, in list order, with the file's icon, current
// name, previewed new name, dates, size and folder. The model keeps its own copy of the list,
// taken under the list's lock whenever the list reports a change, so every row it answers for
// stands for the same record from one change to the next, whatever other threads do meanwhile;
// it passes each change on as the narrowest signal that describes it (rows inserted or removed,
// rows reordered, values changed), so the table keeps its selection and redraws only what
// changed. Previews are computed only for the rows the table draws. Main thread only.
#include "app/controllers/file_preview_filler.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"

#include <QAbstractTableModel>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Document;

class FileTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns in the order they are built; their identifiers are those of the table.
    enum Column {
        IconColumn = 0,
        NameColumn,
        DestinationNameColumn,
        LastModifiedColumn,
        FileCreatedColumn,
        FileSizeColumn,
        PathColumn,
        ColumnCount
    };
    enum Role {
        // True where the text is shown dimmed (a name about to change, a placeholder text).
        DisabledRole = Qt::UserRole + 1,
        // The name of the image drawn before the text ("notice", "warning", "problem": a new
        // name the file system cannot hold), or nothing.
        ImageNameRole,
    };

    // Why `destination`, the new name of `record`, cannot be given (longer than 255 bytes,
    // empty…), in words for the user; empty when it can or when the name stays.
    static QString new_name_problem(const VTFileWrapperPtr& record,
                                    const std::optional<QString>& destination);

    // "icon", "name", "destinationName", "lastModified", "fileCreated", "fileSize", "path".
    static const QStringList& column_identifiers();
    // The column of an identifier, or -1.
    static int column_for_identifier(const QString& identifier);
    // The header title of a column (the icon column has none).
    static QString column_title(int column);

    // Commits a value typed into a cell: the record, the text, the column's identifier.
    using Commit = std::function<void(const VTFileWrapperPtr&, const QString&, const QString&)>;

    explicit FileTableModel(Document* document, QObject* parent = nullptr);
    ~FileTableModel() override;

    void set_commit(Commit commit) { commit_ = std::move(commit); }

    // Brings the rows in step with the list after `change` was reported.
    void sync(const VTFilesChange& change = VTFilesChange());

    // The record shown in `row`, or null outside the rows.
    VTFileWrapperPtr record_at(int row) const;
    const std::vector<VTFileWrapperPtr>& records() const { return rows_; }
    // The row of the record (the very object), or -1.
    int row_of(const VTFileWrapper* record) const;

    FilePreviewFiller& preview_filler() { return filler_; }

    // The one place a row's preview is computed: under the list's lock, and only while the
    // record still stands at that position, whose index the numbering actions see.
    static bool compute_preview(const VTFileWrapperPtr& record, std::size_t row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;

private:
    bool vantlerlet_selected() const;
    // The new name the row shows: brought up to date first where that is cheap (else it is on
    // its way, and the row is told). Every cell that follows the new name (the name itself, its
    // mark, the dimming of either name) is judged on this, so they never tell of two names.
    std::optional<QString> shown_destination(const VTFileWrapperPtr& record, int row) const;
    void values_changed(unsigned values);
    void names_filled(const FilePreviewFiller::Filled& records);
    using RemovedRuns = std::vector<std::pair<std::size_t, std::size_t>>;
    std::optional<RemovedRuns> removed_runs(const std::vector<VTFileWrapperPtr>& now) const;
    void remove_runs(const RemovedRuns& runs);
    void reorder_as_in(std::vector<VTFileWrapperPtr> now);
    void reset_to(std::vector<VTFileWrapperPtr> now);

    Document* document_;
    std::vector<VTFileWrapperPtr> rows_;
    // The list's generation these rows are of.
    quint64 generation_ = 0;
    mutable FilePreviewFiller filler_;
    Commit commit_;
};

/*
 * Serves a fixed list of name pairs to a table and runs the sheet around it. show() builds the
 * layout, makes this object the table's model, sets up the columns and the OK button, then opens
 * the sheet without blocking. Cell text goes from data() through the column's identifier to
 * objectValueForTableColumn(). The model takes its columns from the layout, so it has none until
 * show() has run, and the end of the sheet deletes the controller.
 */
#include "app/views/spreadsheet_action_pairs.h"

#include "app/layouts/vantlerlets/spreadsheet_action_pairs_layout.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

SpreadsheetActionPairs::SpreadsheetActionPairs(const NamePairs& pairs) : pairs_(pairs) {}

SpreadsheetActionPairs::~SpreadsheetActionPairs() = default;

void SpreadsheetActionPairs::show(QWidget* window) {
    // Must be set before the table gets its model: columnCount() answers 0 without it.
    sheet_layout_ = new SpreadsheetActionPairsLayout(pairs_, this);
    QDialog* sheet = sheet_layout_->window();
    QTableView* table = sheet_layout_->pairs_table();
    table->setModel(this);
    const auto& columns = sheet_layout_->columns();
    // The header has sections to size only once the model is set.
    for (int c = 0; c < columns.size(); ++c) {
        table->horizontalHeader()->resizeSection(c, int(columns[c].width));
        table->setColumnHidden(c, columns[c].hidden);
    }
    table->horizontalHeader()->setSortIndicatorShown(true);
    // Turning sorting on makes the table call sort() at once, which leaves the rows alone.
    table->setSortingEnabled(true);
    button(confirm_button()).on_click(QStringLiteral("confirm"));
    // Return is OK.
    confirm_button()->setDefault(true);
    confirm_button()->setAutoDefault(true);
    // setParent() with flags replaces the window flags and hides the widget, so the old flags are
    // passed along and open() comes last.
    sheet->setParent(window, sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    // The controller lives while its sheet is up; both go when it ends (or when the window
    // that holds the sheet goes).
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Deferred, because the sheet is still emitting its signal here.
        sheet->deleteLater();
        deleteLater();
    });
    // Covers a sheet destroyed without finishing; a second deleteLater() on the controller does no
    // harm.
    connect(sheet, &QObject::destroyed, this, &QObject::deleteLater);
    sheet->open();
}

void SpreadsheetActionPairs::confirm(QObject*) {
    if (QDialog* s = sheet())
        s->accept();
}

QDialog* SpreadsheetActionPairs::sheet() const {
    return sheet_layout_ ? sheet_layout_->window() : nullptr;
}

QTableView* SpreadsheetActionPairs::pairs_table() const {
    return sheet_layout_ ? sheet_layout_->pairs_table() : nullptr;
}

QPushButton* SpreadsheetActionPairs::confirm_button() const {
    return sheet_layout_ ? sheet_layout_->confirm_button() : nullptr;
}

int SpreadsheetActionPairs::numberOfRowsInTableView() const {
    return int(pairs_.size());
}

QVariant SpreadsheetActionPairs::objectValueForTableColumn(const QString& identifier,
                                                           int row) const {
    if (row < 0 || row >= pairs_.size())
        return {};
    const NamePairs::Entry& pair = pairs_.entries()[row];
    if (identifier == QLatin1String("name"))
        return pair.first;
    if (identifier == QLatin1String("newName"))
        return pair.second;
    return {};
}

int SpreadsheetActionPairs::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : numberOfRowsInTableView();
}

int SpreadsheetActionPairs::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sheet_layout_ ? 0 : int(sheet_layout_->columns().size());
}

QVariant SpreadsheetActionPairs::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || !sheet_layout_)
        return {};
    const auto& columns = sheet_layout_->columns();
    if (index.column() >= columns.size())
        return {};
    const QVariant value =
        objectValueForTableColumn(columns[index.column()].identifier, index.row());
    // Only text is shown; a pair without a new name shows an empty cell.
    return value.typeId() == QMetaType::QString ? value : QVariant();
}

QVariant SpreadsheetActionPairs::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    // Vertical headers and columns past the end take the base class's answer.
    if (orientation != Qt::Horizontal || !sheet_layout_ ||
        section >= sheet_layout_->columns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return sheet_layout_->columns()[section].title;
    return {};
}

Qt::ItemFlags SpreadsheetActionPairs::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SpreadsheetActionPairs::sort(int, Qt::SortOrder) {}

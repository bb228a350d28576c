/*
 * Builds the file table and keeps its column arrangement across runs. While the table is styled,
 * the columns get default widths, the stored arrangement is laid over them, the leading columns
 * are put back in place and the column menu is built from the result. From then on the header's
 * move and resize signals start a short timer that writes the arrangement to the user defaults,
 * while a choice in the column menu writes it at once. The header view holds the live state;
 * saving and the menu read from it.
 */
#include "app/layouts/files/files_list_layout.h"

#include "app/controllers/file_table_model.h"
#include "app/layouts/file_list_view_context_menu.h"
#include "app/lib/constants.h"
#include "app/views/files_table_view.h"
#include "platform/localized_string.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QStandardItemModel>

#include <algorithm>

namespace {
constexpr int kTextMinimumWidth = 102;
const char* const kColumnProperty = "vantler_table_column";

// Pinned columns are the two name columns. They cannot be hidden from the menu or by a stored
// entry.
bool pinned(int column) {
    return column == FileTableModel::NameColumn || column == FileTableModel::DestinationNameColumn;
}
} // namespace

FilesListLayout::FilesListLayout(QObject* parent) : platform::Layout(parent) {
    // Each start of a single-shot timer begins the wait anew, so a drag that reports many widths
    // leads to one save, 400 ms after the last of them.
    save_timer_.setSingleShot(true);
    save_timer_.setInterval(400);
    connect(&save_timer_, &QTimer::timeout, this, &FilesListLayout::save_columns);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Quitting within those 400 ms would lose the latest change, so a waiting save is
            // carried out now. With no save waiting there is nothing new to write.
            if (save_timer_.isActive())
                save_columns();
        });
}

// Only a menu without a parent is deleted here, such as the one build_column_menu() makes when
// there is no main menu. A menu with a parent is left to that parent.
FilesListLayout::~FilesListLayout() {
    if (column_menu_ && !column_menu_->parent())
        delete column_menu_.data();
}

FilesTableView* FilesListLayout::files_table() {
    // The table pointer is set while the layout is being built, so the view is asked for before it
    // is returned.
    view();
    return table_;
}

void FilesListLayout::layout() {
    set_root(
        create<FilesTableView>(QStringLiteral("files_table"), [this] { files_table_style(); }));
}

void FilesListLayout::files_table_style() {
    table_ = static_cast<FilesTableView*>(current());
    FilesTableView* table = table_;
    // The table is its own scroll view: borderless, scroll bars only while needed.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setAlternatingRowColors(true);
    context_menu_ = new FileListViewContextMenu(this);
    table->set_context_menu(context_menu_->menu());
    table->verticalHeader()->setDefaultSectionSize(FilesTableView::row_pitch());
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setSectionsMovable(true);
    table->setAcceptDrops(true);
    table->setShowGrid(false);

    // The columns exist before the file table's controller gives the table its rows, and
    // they are kept when it does.
    auto* columns = new QStandardItemModel(0, FileTableModel::ColumnCount, table);
    // This model has headers and no rows. It must be set before the widths below, because the
    // header has no sections to size or hide until a model gives it columns.
    for (int c = 0; c < FileTableModel::ColumnCount; ++c)
        columns->setHorizontalHeaderItem(c, new QStandardItem(FileTableModel::column_title(c)));
    table->setModel(columns);

    // The two name columns share what the icon column leaves. With a frame 624 wide and a row
    // pitch of 24, each gets (624 - 24) / 2 = 300; a result under 102 is raised to 102 by
    // insert_table_column().
    const double w = (platform::frame(table).width() - FilesTableView::row_pitch()) / 2;
    insert_image_table_column(FileTableModel::IconColumn, FilesTableView::row_pitch(), false, true);
    insert_table_column(FileTableModel::NameColumn, w, true, false);
    insert_table_column(FileTableModel::DestinationNameColumn, w, false, false);
    insert_table_column(FileTableModel::LastModifiedColumn, w, false, true);
    insert_table_column(FileTableModel::FileCreatedColumn, w, false, true);
    insert_table_column(FileTableModel::FileSizeColumn, w, false, true);
    insert_table_column(FileTableModel::PathColumn, w, false, true);

    // The order matters. Pinning follows the restore so that a stored order cannot displace the
    // leading columns, and the menu comes last so that its order and check marks show the final
    // state.
    restore_columns();
    table->size_to_fit();
    pin_columns();
    build_column_menu();

    // The signals are connected only after the set-up above, so building the table does not
    // schedule a save of its own.
    QHeaderView* header = table->horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        if (!restoring_)
            save_timer_.start();
    });
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!restoring_)
            save_timer_.start();
    });
}

// Editability is the rows' own: only the current name can be edited (the table's model).
void FilesListLayout::insert_table_column(int column, double width, bool, bool hidden) {
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, std::max(int(width), kTextMinimumWidth));
    header->setSectionHidden(column, hidden);
}

// The width is fixed, so the user cannot drag this column wider, and the minimum for text columns
// is not applied.
void FilesListLayout::insert_image_table_column(int column, double width, bool, bool hidden) {
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(column, int(width));
    header->setSectionHidden(column, hidden);
}

// --- the saved arrangement ------------------------------------------------------------------

// Kept as one entry per column in the order shown: its identifier, width and whether hidden.
void FilesListLayout::save_columns() {
    // This save covers whatever a waiting timer would have written, so the timer is stopped to
    // avoid a second write.
    save_timer_.stop();
    if (!table_)
        return;
    QHeaderView* header = table_->horizontalHeader();
    QVariantList columns;
    // Walks the positions on screen and translates each to its logical column, so the order of the
    // list is itself the record of the column order.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        columns.append(QVariantMap{
            {QStringLiteral("identifier"), FileTableModel::column_identifiers().value(logical)},
            {QStringLiteral("width"), header->sectionSize(logical)},
            {QStringLiteral("hidden"), header->isSectionHidden(logical)}});
    }
    platform::UserDefaults::standard().set_object(ColumnsAutosaveKey, columns);
}

void FilesListLayout::restore_columns() {
    const QVariant stored = platform::UserDefaults::standard().object_for_key(ColumnsAutosaveKey);
    // With nothing stored, or a value of another type, the default arrangement stays.
    if (stored.metaType().id() != QMetaType::QVariantList)
        return;
    QHeaderView* header = table_->horizontalHeader();
    restoring_ = true;
    int position = 0;
    for (const QVariant& entry : stored.toList()) {
        const QVariantMap map = entry.toMap();
        const int logical = FileTableModel::column_for_identifier(
            map.value(QStringLiteral("identifier")).toString());
        if (logical < 0)
            continue; // a column this version does not have
        const int from = header->visualIndex(logical);
        // Each named column moves to the next free place from the left. With A B C on screen and
        // C, A stored, C goes from 2 to 0, giving C A B, and A is already at 1. Columns without an
        // entry end up behind the named ones. A repeated entry finds its column left of the
        // position and does not move it again.
        if (from >= position) {
            header->moveSection(from, position);
            ++position;
        }
        const QVariant width = map.value(QStringLiteral("width"));
        // A stored width is held between 102 and 20000, so an entry of 50 comes back as 102. The
        // icon column keeps its fixed width.
        if (width.canConvert<int>() && logical != FileTableModel::IconColumn)
            header->resizeSection(logical, std::clamp(width.toInt(), kTextMinimumWidth, 20000));
        const QVariant hidden = map.value(QStringLiteral("hidden"));
        // Only a real boolean is accepted, so a missing or malformed value leaves the column's
        // default visibility.
        if (hidden.metaType().id() == QMetaType::Bool && !pinned(logical))
            header->setSectionHidden(logical, hidden.toBool());
    }
    restoring_ = false;
}

void FilesListLayout::pin_columns() {
    QHeaderView* header = table_->horizontalHeader();
    restoring_ = true;
    const int order[] = {FileTableModel::IconColumn, FileTableModel::NameColumn,
                         FileTableModel::DestinationNameColumn};
    // Working from the left keeps earlier placements intact: each following column still lies to
    // the right of those already placed, so moving it does not shift them.
    for (int target = 0; target < 3; ++target)
        header->moveSection(header->visualIndex(order[target]), target);
    restoring_ = false;
}

// --- the column menu ------------------------------------------------------------------------

void FilesListLayout::build_column_menu() {
    // The main menu's View > Columns item gets the menu; without a main menu (a table built on
    // its own) the menu stands alone.
    QMenu* menu = nullptr;
    if (QMenuBar* bar = platform::MainMenuRegistry::main_menu()) {
        auto* view = bar->findChild<QMenu*>(QStringLiteral("view_menu"));
        if (view && !view->actions().isEmpty())
            menu = view->actions().first()->menu();
    }
    // A menu taken from the main menu may still hold entries from an earlier build, so it is
    // emptied before being filled for this table.
    if (menu)
        menu->clear();
    else
        menu = new QMenu();
    column_menu_ = menu;
    QHeaderView* header = table_->horizontalHeader();
    // Items follow the order on screen at the time of building. Moving a column later does not
    // reorder them.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const QString title = logical == FileTableModel::IconColumn
                                  ? platform::localized("Icon")
                                  : FileTableModel::column_title(logical);
        auto* item = new QAction(menu);
        platform::set_menu_item_title(item, title);
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(logical));
        // The logical index travels with the item, so it still finds its column after the columns
        // have been moved.
        item->setProperty(kColumnProperty, logical);
        platform::set_menu_item_target(item, this);
        if (!pinned(logical))
            platform::set_menu_item_action(item, [this, item] { apply_column_state(item); });
        else
            item->setEnabled(false);
        menu->addAction(item);
    }
}

// An item without the column property is refused too, not just those of the pinned columns.
bool FilesListLayout::validateMenuItem(QAction* item) {
    const QVariant column = item->property(kColumnProperty);
    return column.isValid() && !pinned(column.toInt());
}

// Flips the check mark first, because apply_column_state() takes the wanted visibility from it.
// The actions set in build_column_menu() call that method without this flip.
void FilesListLayout::columnMenuClicked(QAction* sender) {
    sender->setChecked(!sender->isChecked());
    apply_column_state(sender);
}

void FilesListLayout::apply_column_state(QAction* item) {
    const int logical = item->property(kColumnProperty).toInt();
    table_->horizontalHeader()->setSectionHidden(logical, !item->isChecked());
    // The table is fitted before saving, so the stored widths are those after the change. If the
    // fitting itself started the save timer, save_columns() stops it.
    table_->size_to_fit();
    save_columns();
}

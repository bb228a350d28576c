#pragma once
// The file table as it is built: a borderless table of seven columns (icon, current name, new
// name, dates, size, folder) of which only the two names show at first, with the user's saved
// column arrangement restored, the first three columns pinned, and the menu of columns under
// View > Columns.
#include "platform/menu_validation.h"
#include "platform/view_layout.h"

#include <QPointer>
#include <QTimer>

class FilesTableView;
class FileListViewContextMenu;
class QAction;
class QMenu;

class FilesListLayout : public platform::Layout, public platform::MenuItemValidator {
    Q_OBJECT
public:
    // The user-defaults key of the saved column arrangement.
    inline static const QString ColumnsAutosaveKey =
        QStringLiteral("NSTableView Columns FileTableView");

    explicit FilesListLayout(QObject* parent = nullptr);
    ~FilesListLayout() override;

    FilesTableView* files_table();
    // The menu of columns, one item per column in the order they had after the pinning.
    QMenu* column_menu() const { return column_menu_; }

    // Shows or hides the item's column and refits the columns.
    void columnMenuClicked(QAction* sender);

    // Writes the arrangement now (it is written a moment after every change and at quit).
    void save_columns();

    // The two name columns' items are shown disabled.
    bool validateMenuItem(QAction* item) override;

protected:
    QWidget* make_root() override { return nullptr; }
    void layout() override;

private:
    void files_table_style();
    void insert_table_column(int column, double width, bool editable, bool hidden);
    void insert_image_table_column(int column, double width, bool editable, bool hidden);
    void restore_columns();
    void pin_columns();
    void build_column_menu();
    void apply_column_state(QAction* item);

    FilesTableView* table_ = nullptr;
    FileListViewContextMenu* context_menu_ = nullptr;
    QPointer<QMenu> column_menu_;
    QTimer save_timer_;
    bool restoring_ = false;
};

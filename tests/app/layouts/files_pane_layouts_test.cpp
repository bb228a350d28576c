// The files pane's layouts: the table's columns and their menus, the drop zone's geometry and the
// split between the list and the info panel.
#include "app/controllers/file_table_model.h"
#include "app/layouts/file_list_view_context_menu.h"
#include "app/layouts/files/drop_zone_layout.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/views/file_well_view.h"
#include "app/views/files_table_view.h"
#include "app/views/pulsating_image_view.h"
#include "app/views/right_aligned_vertical_split_view.h"
#include "platform/menu_validation.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "support/test_env.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Columns = QList<QPair<QString, bool>>; // identifier, checked, in menu order

// Titles, their order and their check marks come out as one list, so a single comparison covers
// all three, and a failure prints the whole menu.
Columns menu_items(QMenu* menu) {
    Columns out;
    for (QAction* a : menu->actions())
        out.append({platform::menu_item_title(a), a->isChecked()});
    return out;
}

// Walks the header from left to right. The user can reorder columns, so each visual position is
// turned into the model's own column number first: if position 0 holds column 3, the identifier
// listed first is number 3. Hidden sections keep their place in the header and have to be skipped.
QStringList shown_columns(FilesTableView* table) {
    QStringList out;
    QHeaderView* h = table->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            out << FileTableModel::column_identifiers()[h->logicalIndex(v)];
    return out;
}

// The layout keeps its columns in the standard defaults under a single key, which outlives any one
// layout object. The key is removed before each test, so that it starts as a first launch does,
// and after it, so that nothing saved here reaches other tests.
class FilesListLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { defaults().remove_object(FilesListLayout::ColumnsAutosaveKey); }
    void TearDown() override { defaults().remove_object(FilesListLayout::ColumnsAutosaveKey); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
};

TEST_F(FilesListLayoutTest, TheFirstLaunchShowsTheTwoNamesAndTheMenuSaysSo) {
    FilesListLayout layout;
    FilesTableView* table = layout.files_table();
    EXPECT_EQ(layout.view(), table) << "the table is its own scroll view";
    EXPECT_EQ(shown_columns(table), (QStringList{"name", "destinationName"}));
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 36);
    EXPECT_EQ(menu_items(layout.column_menu()), (Columns{{"Icon", false},
                                                         {"Current Name", true},
                                                         {"New Name", true},
                                                         {"Modified", false},
                                                         {"Created", false},
                                                         {"Size", false},
                                                         {"Path", false}}));
    QMenu* menu = layout.column_menu();
    // Validation is what sets the enabled states, so it must run before they are read. In the
    // result, positions 1 and 2 are the current and the new name.
    platform::validate_menu(menu);
    QList<bool> enabled;
    for (QAction* a : menu->actions())
        enabled << a->isEnabled();
    EXPECT_EQ(enabled, (QList<bool>{true, false, false, true, true, true, true}))
        << "the two names cannot be hidden";
}

TEST_F(FilesListLayoutTest, AColumnChosenInTheMenuShowsAndComesBackAtTheNextLaunch) {
    {
        // This layout lives only in the inner block. When the second one is built the first is
        // gone, as after a restart, and only the saved defaults can carry the choice over.
        FilesListLayout layout;
        FilesTableView* table = layout.files_table();
        // The table gets a size and is shown so that its viewport has a real width for the columns
        // to be fitted to.
        platform::set_frame(table, QRectF(0, 0, 700, 300));
        table->show();
        test_env::spin_events();
        QAction* icon = layout.column_menu()->actions()[0];
        QAction* size = layout.column_menu()->actions()[5];
        // The handler is called directly the first time and through the action the second time.
        // Both ways have to flip the column: shown by the first, hidden by the second.
        layout.columnMenuClicked(icon);
        EXPECT_EQ(shown_columns(table).first(), QStringLiteral("icon"));
        EXPECT_EQ(table->horizontalHeader()->sectionSize(FileTableModel::IconColumn), 36)
            << "a column of icons as wide as a row is high";
        icon->trigger(); // chosen again: hidden again
        size->trigger();
        EXPECT_EQ(shown_columns(table), (QStringList{"name", "destinationName", "fileSize"}));
        EXPECT_EQ(table->horizontalHeader()->length(), table->viewport()->width())
            << "every choice refits the columns";
        EXPECT_TRUE(size->isChecked());
    }
    // Built with no menu action triggered, so the size column can be visible only because its
    // state was saved. The check mark in the new menu has to agree with the header.
    FilesListLayout again;
    EXPECT_EQ(shown_columns(again.files_table()),
              (QStringList{"name", "destinationName", "fileSize"}));
    EXPECT_TRUE(again.column_menu()->actions()[5]->isChecked());
}

TEST_F(FilesListLayoutTest, ASavedOrderKeepsTheFirstThreeColumnsFirst) {
    // Builds the saved form of one column: its identifier, its width and whether it is hidden.
    const auto entry = [](const char* id, int width, bool hidden) {
        return QVariant(QVariantMap{{"identifier", id}, {"width", width}, {"hidden", hidden}});
    };
    // A deliberately awkward list: the icon and name columns come late, one identifier matches no
    // column, and one width is far too small. It has to be stored before the layout is built,
    // since the saved columns are applied while building.
    defaults().set_object(FilesListLayout::ColumnsAutosaveKey,
                          QVariantList{entry("path", 200, false), entry("fileSize", 120, true),
                                       entry("destinationName", 150, false),
                                       entry("name", 150, false), entry("unknown", 99, false),
                                       entry("icon", 36, false), entry("lastModified", 20, false),
                                       entry("fileCreated", 130, true)});
    FilesListLayout layout;
    QHeaderView* h = layout.files_table()->horizontalHeader();
    QStringList order;
    for (int v = 0; v < h->count(); ++v)
        order << FileTableModel::column_identifiers()[h->logicalIndex(v)];
    // Icon, name and destinationName come first in that fixed order, wherever they were saved. The
    // others follow in their saved order: path, fileSize, lastModified, fileCreated. The entry
    // "unknown" is dropped.
    EXPECT_EQ(order, (QStringList{"icon", "name", "destinationName", "path", "fileSize",
                                  "lastModified", "fileCreated"}));
    // The hidden flags are kept as well: fileSize and fileCreated hold their places in the order
    // but are not shown.
    EXPECT_EQ(shown_columns(layout.files_table()),
              (QStringList{"icon", "name", "destinationName", "path", "lastModified"}));
    // Saved as 20 wide, which is less than the column allows, so the width is raised on restoring.
    EXPECT_GE(h->sectionSize(FileTableModel::LastModifiedColumn), 102) << "never below the minimum";
    QStringList titles;
    // The menu follows the restored order and not the default one, and lists the hidden columns
    // too, since it is the place to bring them back.
    for (QAction* a : layout.column_menu()->actions())
        titles << platform::menu_item_title(a);
    EXPECT_EQ(titles, (QStringList{"Icon", "Current Name", "New Name", "Path", "Size", "Modified",
                                   "Created"}));

    // A string stands where a list is expected. The layout falls back to the columns of a first
    // launch.
    defaults().set_object(FilesListLayout::ColumnsAutosaveKey, QStringLiteral("garbage"));
    FilesListLayout plain;
    EXPECT_EQ(shown_columns(plain.files_table()), (QStringList{"name", "destinationName"}));
}

TEST(FileListViewContextMenu, SixCommandsInThreeGroupsAlwaysEnabled) {
    FileListViewContextMenu layout;
    QMenu* menu = layout.menu();
    QStringList entries;
    // Each entry is the title, a space and the shortcut. A command without a shortcut therefore
    // ends in a space, as "Open " does below.
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-")
                                     : platform::menu_item_title(a) + QLatin1Char(' ') +
                                           a->shortcut().toString());
    EXPECT_EQ(entries, (QStringList{"Remove All Files Ctrl+Shift+-", "-", "Add Files… Ctrl+O",
                                    "Remove Selected Files Ctrl+-", "-", "Edit Name F2", "-",
                                    "Show in Folder ", "Open "}));
    // No file is listed or selected in this test, yet the commands must stay enabled after
    // validation.
    platform::validate_menu(menu);
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled()) << platform::menu_item_title(a).toStdString();
}

TEST(DropZoneLayout, TheGroupStaysCentredAndTheWellCoversTheZone) {
    DropZoneLayout layout;
    QWidget* root = layout.view();
    platform::set_frame(root, QRectF(0, 0, 440, 400));
    QWidget* well = layout.file_well_view();
    QWidget* group = layout.get_view(QStringLiteral("container"));
    EXPECT_EQ(platform::frame(well), QRectF(0, 0, 440, 400));
    // The group keeps its size of 400 by 180 and is centred: (440 - 400) / 2 = 20 across and (400
    // - 180) / 2 = 110 down.
    EXPECT_EQ(platform::frame(group), QRectF(20, 110, 400, 180));
    // Given in the group's own coordinates: 200 wide in a group of 400 leaves 100 on each side.
    EXPECT_EQ(platform::frame(layout.drag_image()), QRectF(100, 10, 200, 200));
    auto* label = layout.get_view_as<QLabel>(QStringLiteral("drag_label"));
    EXPECT_EQ(label->text(), QStringLiteral("Drag file(s) here"));
    EXPECT_EQ(platform::frame(label).y(), 0);
    // Half of the group's width of 400. The tolerance of 1 leaves room for rounding, as the
    // label's width depends on its text and font.
    EXPECT_NEAR(platform::frame(label).center().x(), 200, 1);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(layout.drag_image()->acceptDrops()) << "drags over the image reach the well";
    EXPECT_TRUE(well->acceptDrops());

    platform::set_frame(root, QRectF(0, 0, 900, 700));
    EXPECT_EQ(platform::frame(well), QRectF(0, 0, 900, 700));
    // Only the group's position changes with the larger root: (900 - 400) / 2 = 250 and (700 -
    // 180) / 2 = 260. The image keeps its frame, because the group around it has not changed size.
    EXPECT_EQ(platform::frame(group), QRectF(250, 260, 400, 180));
    EXPECT_EQ(platform::frame(layout.drag_image()), QRectF(100, 10, 200, 200));
}

TEST(FilesLayout, ThePanelStartsCollapsedAndComesInAtItsMinimumWidth) {
    FilesLayout layout;
    QWidget* root = layout.view();
    RightAlignedVerticalSplitView* split = layout.files_split_view();
    EXPECT_TRUE(split->collapsed_right());
    EXPECT_EQ(split->divider_thickness(), 1);
    platform::set_frame(root, QRectF(0, 0, 900, 500));
    EXPECT_EQ(platform::frame(split), QRectF(0, 1, 900, 500));
    QWidget* list = layout.get_view(QStringLiteral("files_list_layout"));
    EXPECT_EQ(platform::frame(list).width(), 900) << "the list takes the whole area";

    layout.toggle_info_panel();
    EXPECT_FALSE(split->collapsed());
    // The divider stands at 600 of 900 and is 1 thick, which leaves 900 - 600 - 1 = 299 for the
    // panel.
    EXPECT_EQ(split->divider_position(), 600);
    EXPECT_EQ(split->right_view_width(), 299);
    platform::set_frame(root, QRectF(0, 0, 1200, 500));
    // The list takes all of the extra width: 1200 - 900 - 1 is 299 again.
    EXPECT_EQ(split->divider_position(), 900) << "a resize keeps the panel at its minimum";
    layout.toggle_info_panel();
    EXPECT_TRUE(split->collapsed());
    platform::set_frame(root, QRectF(0, 0, 1000, 500));
    // While collapsed, the panel and the divider take no room, so the list is as wide as the root
    // itself.
    EXPECT_EQ(platform::frame(list).width(), 1000);
    // The panel's layout exists while it is collapsed; collapsing hides it and does not destroy
    // it.
    EXPECT_NE(layout.info_panel_layout(), nullptr);
}

} // namespace

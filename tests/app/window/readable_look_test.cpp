// Every text the program draws itself reads at 4.5:1 on what it is drawn on, in the light look and
// the dark: the file table's names in each of their states (to be renamed, kept, the notices that
// stand in for a new name, on selected rows with and without the focus), the mark of a kept name
// quieter than the names, the presets' selected row, the status control's text, the info panel's
// titles and its message, and the drop zone's invitation.
#include "app/controllers/file_controller.h"
#include "app/controllers/file_table_model.h"
#include "app/controllers/toolbar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/kit/theme.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/files/info_panel_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/files_table_view.h"
#include "app/views/progress_segmented_control.h"
#include "running_window.h"
#include "support/contrast.h"
#include "support/interface/dark_palette.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using look::contrast;
using look::strongest_contrast;

// Compared with EXPECT_GE below, so a ratio of exactly 4.5 still passes.
constexpr double kReadable = 4.5;

struct Look {
    const char* name;
    QPalette palette;
};

// The light look sets no colours of its own: a default QPalette() hands the application back to
// its base palette, which is also how TearDown undoes the dark one.
std::vector<Look> looks() {
    return {{"light", QPalette()}, {"dark", test_look::dark_palette()}};
}

// The window, the file list and the presets are singletons that outlive each test, so what SetUp
// or a test puts into them has to be taken out again in TearDown. preset_ stays null until a test
// calls select_preset().
class ReadableLook : public ::testing::Test {
protected:
    void SetUp() override {
        running_window::program();
        ASSERT_TRUE(dir_.isValid());
        QList<QUrl> urls;
        // "a" changes under the preset below; "kept" keeps its name.
        for (const char* name : {"a changes.txt", "kept.txt"}) {
            QFile f(dir_.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f.fileName());
        }
        // The files may arrive after add_files() returns, hence the wait. It counts the whole
        // list, so it relies on the list being empty at the start, which TearDown sees to for the
        // next test.
        FileController::instance().add_files(urls);
        ASSERT_TRUE(
            test_env::spin_until([] { return FileController::instance().files().size() == 2; }));
        running_window::settle();
    }
    void TearDown() override {
        // The palette belongs to the whole application; left dark, it would carry over into later
        // tests in the same run.
        QApplication::setPalette(QPalette());
        // The preset is deselected before it is deleted, so the outline isn't left with a removed
        // item selected.
        VantlerletController::instance().outline()->select_item(nullptr);
        if (preset_)
            VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(preset_);
        FileController::instance().remove_all_files();
        running_window::settle();
    }
    // Replaces "a " with "b ": "a changes.txt" becomes "b changes.txt", while "kept.txt" holds no
    // "a " and keeps its name. Call it once per test, since a second call would overwrite preset_
    // and TearDown would delete only the newer preset.
    void select_preset() {
        auto action = VantlerActionFactory::find_and_replace_action();
        action->setProperty("search_string", QStringLiteral("a "));
        action->setProperty("replace_string", QStringLiteral("b "));
        preset_ =
            VantlerletItem::create(QStringLiteral("a to b"), {VantlerActionPtr(std::move(action))});
        VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(preset_, 0);
        VantlerletController::instance().outline()->select_item(preset_);
        running_window::settle();
    }
    // Widgets learn of a new palette through events, so these are run before anything is grabbed.
    static void use(const Look& look) {
        QApplication::setPalette(look.palette);
        test_env::spin_events();
    }
    static MainLayout& main_layout() { return *WindowLayout::instance().main_layout(); }
    static FilesLayout& files_layout() {
        return *main_layout().get_layout<FilesLayout>(QStringLiteral("files_layout"));
    }
    static FilesTableView* table() { return files_layout().files_list_layout()->files_table(); }
    // Where a cell's text is drawn: right of its mark, if it has one.
    static QRect text_area(const QModelIndex& index) {
        // For a cell starting at x = 100, the text area begins at 104, or at 124 when the cell has
        // a mark 16 wide with a gap of 4 after it.
        QRect r = table()->visualRect(index).adjusted(4, 3, -4, -3);
        if (!index.data(FileTableModel::ImageNameRole).toString().isEmpty())
            r.setLeft(r.left() + 16 + 4);
        return r;
    }
    // The cell's text against the cell's ground, as drawn.
    static double cell_contrast(const QImage& shot, const QModelIndex& index) {
        const QRect cell = table()->visualRect(index);
        const qreal scale = shot.devicePixelRatio();
        // The ground is read from the cell itself, so a selected row is measured against its
        // selection colour. The sample lies 2 in from the top right corner, just outside
        // text_area(), so no letter is taken for the ground. Cell positions are logical and image
        // pixels are not: at scale 2, right 199 and top 20 give pixel (394, 44).
        const QColor ground =
            shot.pixelColor(int((cell.right() - 2) * scale), int((cell.top() + 2) * scale));
        return strongest_contrast(shot, text_area(index), ground);
    }

    QTemporaryDir dir_;
    VantlerletItemPtr preset_;
};

TEST_F(ReadableLook, TheFileTablesNamesReadInEveryStateAndTheKeptMarkIsQuiet) {
    QAbstractItemModel* model = table()->model();
    const auto at = [&](int row, int column) { return model->index(row, column); };
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        use(look);
        // No preset chosen: every new name is the notice that none is.
        VantlerletController::instance().outline()->select_item(nullptr);
        running_window::settle();
        QImage shot = table()->viewport()->grab().toImage();
        for (int row : {0, 1})
            EXPECT_GE(cell_contrast(shot, at(row, FileTableModel::DestinationNameColumn)),
                      kReadable)
                << "\"No Vantlerlet Selected\", row " << row;

        // The first look creates the preset and the second only selects it again, so there is a
        // single one for TearDown to delete.
        if (!preset_)
            select_preset();
        else
            VantlerletController::instance().outline()->select_item(preset_);
        running_window::settle();
        // Also confirms the row order that the checks below rely on: row 1 is the kept file, row 0
        // the one to be renamed.
        ASSERT_TRUE(at(1, FileTableModel::DestinationNameColumn)
                        .data()
                        .toString()
                        .startsWith(QStringLiteral("Filename will remain")));
        // Unselected, then selected with and without the focus.
        for (const char* state : {"unselected", "selected, focused", "selected, unfocused"}) {
            SCOPED_TRACE(state);
            table()->clearSelection();
            // Wrapped in std::string because comparing two const char* would compare addresses,
            // not text.
            if (std::string(state) != "unselected")
                table()->selectAll();
            // For the other two states the focus goes to the presets' tree, which takes it away
            // from the table.
            if (std::string(state) == "selected, focused")
                table()->setFocus();
            else
                main_layout()
                    .get_view(QStringLiteral("vantlerlets_layout"))
                    ->findChild<QTreeView*>()
                    ->setFocus();
            test_env::spin_events();
            shot = table()->viewport()->grab().toImage();
            for (int row : {0, 1})
                for (int column :
                     {FileTableModel::NameColumn, FileTableModel::DestinationNameColumn})
                    EXPECT_GE(cell_contrast(shot, at(row, column)), kReadable)
                        << "row " << row << ", column " << column;
            if (std::string(state) == "unselected") {
                // The dimmed name of a file to be renamed is quieter than a kept one.
                EXPECT_LT(cell_contrast(shot, at(0, FileTableModel::NameColumn)),
                          cell_contrast(shot, at(1, FileTableModel::NameColumn)));
                // The kept name's mark: no colour of its own, no stronger than its text.
                const QRect cell =
                    table()->visualRect(at(1, FileTableModel::DestinationNameColumn));
                // Must agree with the 4 + 16 that text_area() skips. In height the mark is
                // centred: a cell 24 high at y = 24 puts it at y = 28.
                const QRect mark(cell.x() + 4, cell.y() + (cell.height() - 16) / 2, 16, 16);
                const qreal scale = shot.devicePixelRatio();
                const QColor ground =
                    shot.pixelColor(int((cell.right() - 2) * scale), int((cell.top() + 2) * scale));
                int inked = 0, coloured = 0;
                for (int y = int(mark.top() * scale); y < int(mark.bottom() * scale); ++y)
                    for (int x = int(mark.left() * scale); x < int(mark.right() * scale); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        // Saturation runs from 0 to 255, so a faint tint passes: (200, 180, 180)
                        // gives about 25, while (200, 150, 150) gives about 63 and counts as
                        // coloured.
                        coloured += c.hsvSaturation() >= 40;
                        // Edge pixels that blend into the ground stay at or below 2 and are not
                        // counted as ink.
                        inked += contrast(c, ground) > 2;
                    }
                EXPECT_EQ(coloured, 0) << "the mark is drawn in the text's quiet colour";
                // Without this, a mark that vanished altogether would pass the colour check above.
                EXPECT_GT(inked, 10) << "the mark is still there";
            }
        }
        // The next look begins by measuring the notices on unselected rows.
        table()->clearSelection();
    }
}

TEST_F(ReadableLook, ThePresetsSelectedRowTheStatusTextAndTheInfoPanelRead) {
    select_preset();
    files_layout().show_info_panel();
    running_window::settle();
    auto* outline =
        main_layout().get_view(QStringLiteral("vantlerlets_layout"))->findChild<QTreeView*>();
    // The cast is not checked at run time, so the status item's view has to remain a
    // ProgressSegmentedControl.
    auto& status = *static_cast<ProgressSegmentedControl*>(
        running_window::program().services->toolbar_controller()->status_bar_item()->view());
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        use(look);
        // The selected preset's name on the selection.
        const QModelIndex current = outline->currentIndex();
        ASSERT_TRUE(current.isValid());
        const QImage rows = outline->viewport()->grab().toImage();
        const QRect row = outline->visualRect(current);
        const qreal scale = rows.devicePixelRatio();
        // Sampled 3 in from the right edge, while the area measured below stops 4 in, so the name
        // can't be mistaken for the fill. That area also leaves out the row's first 30 pixels.
        const QColor fill =
            rows.pixelColor(int((row.right() - 3) * scale), int((row.top() + 2) * scale));
        EXPECT_GE(strongest_contrast(rows, row.adjusted(30, 2, -4, -2), fill), kReadable);

        // The status text on the capsule.
        const QImage capsule = status.render_image(1.0);
        const QRectF label = status.label_rect();
        // label_rect() is applied to this image unscaled, unlike the grabs. The bezel is read 4 in
        // from the label's left edge and the text is measured from 8 in, which keeps the sample
        // out of the measured area.
        const QColor bezel = capsule.pixelColor(int(label.left() + 4), status.height() / 2);
        EXPECT_GE(strongest_contrast(capsule, label.toRect().adjusted(8, 2, -8, -6), bezel),
                  kReadable)
            << status.label(0).toStdString();

        // The info panel's titles and its message, on the panel.
        InfoPanelLayout* panel = files_layout().info_panel_layout();
        // Fetched inside the loop, after use(), so that it belongs to the current look.
        const QColor ground = Theme::control_background_color();
        int titles = 0;
        for (QLabel* label : panel->view()->findChildren<QLabel*>()) {
            // Here the ink comes from the label's palette and not from drawn pixels, so a label
            // counts even if its part of the panel is hidden.
            const QColor ink = label->palette().color(QPalette::WindowText);
            if (ink == Theme::info_panel_label_color() || label->buddy() ||
                label->text() == QStringLiteral("No file selected")) {
                ++titles;
                EXPECT_GE(contrast(ink, ground), kReadable) << label->text().toStdString();
            }
        }
        // If no label matched the conditions above, the loop would check nothing and still pass.
        EXPECT_GT(titles, 0);
    }
    // TearDown does not close the panel, and the window is shared with later tests.
    files_layout().hide_info_panel();
}

TEST_F(ReadableLook, TheDropZonesInvitationReads) {
    FileController::instance().remove_all_files();
    running_window::settle();
    QWidget* zone = main_layout().get_view(QStringLiteral("drop_zone_layout"));
    ASSERT_NE(zone, nullptr);
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.name);
        use(look);
        // Takes whichever QLabel findChild() returns, so a second label added to the zone could be
        // measured instead.
        QLabel* invitation = zone->findChild<QLabel*>();
        ASSERT_NE(invitation, nullptr);
        const QImage shot = zone->grab().toImage();
        // The label's position is relative to its own parent, so it is mapped to the zone, whose
        // grab is being measured.
        const QRect text(invitation->mapTo(zone, QPoint(0, 0)), invitation->size());
        // One corner pixel stands for the whole ground, which holds as long as the zone is filled
        // evenly from there to behind the text.
        const QColor ground = shot.pixelColor(2, 2);
        EXPECT_GE(strongest_contrast(shot, text, ground), kReadable);
    }
}

} // namespace

// The main window as it is drawn during and after a batch, with the info panel open on a file:
// the status control's bar shows in the picture while the batch runs and the success text
// after it. Set VANTLER_SCREENSHOT_DIR to keep the pictures; set VANTLER_DARK to draw the
// window with a dark palette.
#include "app/controllers/file_controller.h"
#include "app/controllers/file_info_panel_controller.h"
#include "app/controllers/progress_controller.h"
#include "app/controllers/status_bar_controller.h"
#include "app/controllers/toolbar_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/files/files_layout.h"
#include "app/layouts/files/files_list_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/files_table_view.h"
#include "app/views/progress_segmented_control.h"
#include "running_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Without a folder in the environment nothing is written, so the checks of the test run the same
// whether or not the pictures are kept.
void keep(const QImage& shot, const QString& moment) {
    const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The two-string arg fills %1 and %2 in one pass and the next one fills %3. With VANTLER_DARK
    // set and a ratio of 2, the moment "during" gives window_during_dark_x2.png. The dark variable
    // counts as soon as it is set, whatever its value.
    shot.save(QDir(dir).filePath(QStringLiteral("window_%1_%2_x%3.png")
                                     .arg(moment, qEnvironmentVariableIsSet("VANTLER_DARK")
                                                      ? QStringLiteral("dark")
                                                      : QStringLiteral("light"))
                                     .arg(shot.devicePixelRatio())));
}

// The controllers, the window and the store are shared by the whole process, so what this test
// adds to them is taken out again in its last lines.
TEST(WindowLook, DuringAndAfterABatchWithTheInfoPanelOpen) {
    running_window::Program& program = running_window::program();
    QMainWindow* window = program.delegate->main_window();
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char* name : {"alpha notes.txt", "Banana.txt", "cat photo.png", "data.csv"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A short text to preview.\nIts second line.\n");
        urls << QUrl::fromLocalFile(f.fileName());
    }
    // A real image replaces the text written under the .png name, so the preview has a picture to
    // draw. It must be on disk before the files are added.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(0x3a, 0x8f, 0xd0));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("cat photo.png"))));
    FileController::instance().add_files(urls);
    ASSERT_TRUE(
        test_env::spin_until([] { return FileController::instance().files().size() == 4; }));

    auto action = VantlerActionFactory::find_and_replace_action();
    // All four names hold a lower-case a ("alpha notes.txt" turns into "4lph4 notes.txt"), so the
    // batch has work on each file. Afterwards no name is left to change, which the last label, 0
    // out of 4, relies on.
    action->setProperty("search_string", QStringLiteral("a"));
    action->setProperty("replace_string", QStringLiteral("4"));
    const VantlerletItemPtr preset =
        VantlerletItem::create(QStringLiteral("a to 4"), {VantlerActionPtr(std::move(action))});
    // The preset pointer is kept to the end, because the cleanup needs it to delete the same node.
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    running_window::settle();

    auto& files_layout = *WindowLayout::instance().main_layout()->get_layout<FilesLayout>(
        QStringLiteral("files_layout"));
    FilesTableView* table = files_layout.files_list_layout()->files_table();
    // A row is selected before the panel is shown, so that the panel has a file to be open on.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    files_layout.show_info_panel();
    running_window::settle();
    FileController::instance().file_info_panel_controller()->wait_for_previews();
    test_env::spin_events();

    // During a batch: four of ten renamed.
    auto& status = *static_cast<ProgressSegmentedControl*>(
        program.services->toolbar_controller()->status_bar_item()->view());
    // No file is renamed yet: the progress and the label are set by hand, so the picture shows a
    // fixed state that cannot run on while it is taken.
    ProgressController::instance().start_progress_with_max_value(10);
    ProgressController::instance().increment(4);
    StatusBarController::instance().rename_update(4, 10);
    test_env::spin_events();
    const QImage during = window->grab().toImage();
    keep(during, QStringLiteral("during"));
    const qreal scale = during.devicePixelRatio();
    // The sampled point lies 80 across and 3 above the control's lower edge, in window
    // coordinates. The grabbed image counts device pixels, so the point is multiplied by the
    // ratio: (80, 40) at a ratio of 2 is read at (160, 80).
    const QPoint on_bar = status.mapTo(window, QPoint(80, status.height() - 3));
    const QColor highlight = status.palette().color(QPalette::Highlight);
    const QColor seen = during.pixelColor(int(on_bar.x() * scale), int(on_bar.y() * scale));
    // The three channel differences are added up, so a slight shift of shade passes: 5 + 10 + 10 =
    // 25 is accepted, 30 is not.
    EXPECT_LT(std::abs(seen.red() - highlight.red()) + std::abs(seen.green() - highlight.green()) +
                  std::abs(seen.blue() - highlight.blue()),
              30)
        << "the bar is drawn while the batch runs";
    EXPECT_EQ(status.label(0), QStringLiteral("4 out of 10 files renamed"));
    // The hand-set progress ends before the click, so that the real batch does not start on top of
    // it.
    ProgressController::instance().stop_progress();
    StatusBarController::instance().update();

    // After the batch: the success text, held while it is pictured, then the file count again.
    StatusBarController::instance().set_success_hold_for_testing(0);
    // The hold is set before the click, since the success text could otherwise be gone before the
    // picture is taken.
    StatusBarController::instance().set_success_held_for_testing(true);
    QTest::mouseClick(&status, Qt::LeftButton, {}, status.frame_for_segment(1).center().toPoint());
    ASSERT_TRUE(test_env::spin_until(
        [&] { return status.label(0) == QStringLiteral("Files successfully renamed!"); }, 10000));
    FileController::instance().file_info_panel_controller()->wait_for_previews();
    test_env::spin_events();
    keep(window->grab().toImage(), QStringLiteral("after"));
    // Letting go of the text is what allows the label to move on to the count awaited next.
    StatusBarController::instance().set_success_held_for_testing(false);
    ASSERT_TRUE(test_env::spin_until(
        [&] { return status.label(0) == QStringLiteral("0 out of 4 files to be renamed"); }, 5000));
    keep(window->grab().toImage(), QStringLiteral("rest"));

    running_window::settle();
    files_layout.hide_info_panel();
    FileController::instance().remove_all_files();
    // The selection is cleared before the preset is deleted, so the outline does not have a
    // removed item selected.
    VantlerletController::instance().outline()->select_item(nullptr);
    VantlerletPersistenceStore::instance().root_vantlerlet_group()->delete_child(preset);
    running_window::settle();
}

} // namespace

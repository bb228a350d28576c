// Typing into the editors of the chain pane in the running program: each keystroke reaches the
// rename controller's chain, so the previewed new names follow at once, and the preset is saved
// with what was typed; a pattern that does not compile is shown in red and changes no name.
#include "app/controllers/chain_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/vantler_actions/date_time_layout.h"
#include "app/layouts/chain/vantler_actions/random_numbers_layout.h"
#include "app/layouts/chain/vantler_actions/spreadsheet_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/undo_manager.h"
#include "app/main_menu.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/collection_view.h"
#include "platform/notification_center.h"
#include "platform/segmented_control.h"
#include "platform/token_field.h"
#include "running_program.h"
#include "support/interface/chain_fixtures.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The path is made up, as the chain works on the name here. The chain is fetched from the
// controller at each call, because an edit replaces it and a kept pointer would go on giving the
// old names.
QString preview(const QString& name) {
    return RenameController::instance().preview().vantler()->stringByRenamingItemAtPath(
        QStringLiteral("/files/") + name, 0);
}

// The presets file once every save asked for is written.
QByteArray presets_file() {
    // Saves are held back for a while, so the pending one is forced out before the file is read.
    // If the file cannot be opened the result is empty, and the contains() checks of the callers
    // fail.
    VantlerletPersistenceStore::instance().write_pending_save();
    QFile f(VantlerletPersistenceStore::instance().vantlerlets_file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(EditorsInTheChain, EveryKeystrokeChangesThePreviewAndTheSavedPreset) {
    RunningProgram::instance();
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    // The order matters for the expected names: each action works on the result of the one before,
    // so text is replaced first, then the pattern applies, and the case is converted last.
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Typed"), {VantlerActionFactory::find_and_replace_action(),
                                  VantlerActionFactory::regular_expression_action(),
                                  VantlerActionFactory::convert_case_action()});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    test_env::spin_events();
    CollectionView* list = chain_fixtures::window_list();
    ASSERT_EQ(list->items().size(), 3u);
    // The editor is looked up through the list on each use, so the index follows the order of the
    // actions in the preset.
    const auto editor = [&](size_t i) {
        return list->items()[i]->prototype_layout().action_layout();
    };
    auto* find = editor(0)->element<QLineEdit>(QStringLiteral("find_field"));
    auto* replace = editor(0)->element<QLineEdit>(QStringLiteral("replace_field"));
    ASSERT_NE(find, nullptr) << "the chain item shows the find and replace editor";
    ASSERT_EQ(find->window(), WindowLayout::instance().window());

    // Nothing is typed yet, so the first two items leave the name alone. The lower case comes from
    // the default of the convert case action.
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("img_0042.jpg"));
    // The replacement is typed first and has no effect while the search text is empty. One key in
    // the other field then turns IMG_0042 into "Beach MG_0042", which the last item lowers.
    QTest::keyClicks(replace, QStringLiteral("Beach "));
    QTest::keyClicks(find, QStringLiteral("I"));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach mg_0042.jpg"))
        << "after the first key";
    // The search text is now IMG_, so the whole prefix is replaced: IMG_0042 becomes "Beach 0042"
    // and then "beach 0042".
    QTest::keyClicks(find, QStringLiteral("MG_"));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach 0042.jpg"));
    EXPECT_TRUE(presets_file().contains("\"search_string\": \"IMG_\"")) << "saved as typed";

    auto* pattern = editor(1)->element<QLineEdit>(QStringLiteral("find_field"));
    QTest::keyClicks(editor(1)->element<QLineEdit>(QStringLiteral("replace_field")),
                     QStringLiteral("#"));
    // The group stays open after each of these keys, so the pattern never compiles while it is
    // typed. The "#" already in the replacement field must not reach the name.
    QTest::keyClicks(pattern, QStringLiteral("(\\d+"));
    EXPECT_EQ(pattern->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach 0042.jpg"))
        << "the pattern that does not compile changes no name";
    // Closing the group completes (\d+), which matches 0042, so "Beach 0042" becomes "Beach #"
    // before it is lowered.
    QTest::keyClick(pattern, Qt::Key_ParenRight);
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach #.jpg"));

    auto* cases = editor(2)->element<platform::SegmentedControl>(
        QStringLiteral("convert_case_segmented_control"));
    // The fourth segment no longer lowers the B. As the case step runs last, it receives "Beach #"
    // from the two items before it.
    QTest::mouseClick(cases->button(3), Qt::LeftButton);
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("Beach #.jpg"));

    // The preset is deselected before it is deleted, so the chain pane is not left showing it. The
    // undo manager is shared, and clearing it keeps the edits recorded here out of later tests.
    VantlerletController::instance().outline()->select_item(nullptr);
    root->delete_child(preset);
    test_env::spin_events();
    UndoManager::undo_manager().remove_all_actions();
}

// Counts the chain's rebuilds.
struct ChainUpdates {
    // The observer is registered under the address of this object and its callback captures that
    // address. The destructor therefore has to remove it, or a later notification would write to a
    // counter that no longer exists. Counting starts when the object is created.
    ChainUpdates() {
        platform::NotificationCenter::default_center().add_observer(
            this, ChainController::ChainDidUpdateNotification,
            [this](const platform::Notification&) { ++count; });
    }
    ~ChainUpdates() { platform::NotificationCenter::default_center().remove_observer(this); }
    int count = 0;
};

TEST(EditorsInTheChain, TokenEditsRefreshesAndAChosenSpreadsheetRebuildTheChain) {
    RunningProgram::instance();
    // A date depends on the zone it is shown in: the time set below is 15:09:02 on 5 January in
    // UTC, but already 6 January ten hours further east.
    const ScopedTimeZone utc("UTC");
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_7.jpg"));
    {
        // The inner scope closes the file before its time is set, so that closing it cannot change
        // the time afterwards.
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(media_fixtures::set_modification_time(photo, 1325776142)); // 5 January 2012
    auto date = VantlerActionFactory::date_time_action();
    // With this value the date comes from the modification time: the file was made just now, yet
    // the names below carry 2012.
    date->setProperty("date_value", 1);
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Tokens"), {std::move(date), VantlerActionFactory::random_numbers_action(),
                                   VantlerActionFactory::spreadsheet_action()});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    test_env::spin_events();
    CollectionView* list = chain_fixtures::window_list();
    ASSERT_EQ(list->items().size(), 3u);
    auto* date_editor =
        dynamic_cast<DateTimeLayout*>(list->items()[0]->prototype_layout().action_layout());
    // The cast gives null if the item holds another kind of editor, so the order of the preset is
    // checked along with it.
    ASSERT_NE(date_editor, nullptr);
    const auto new_name = [&] {
        return RenameController::instance().preview().vantler()->stringByRenamingItemAtPath(photo,
                                                                                            0);
    };
    ASSERT_EQ(new_name().left(8), QStringLiteral("IMG_7 20")) << new_name().toStdString();

    // Emptied, typed and a token dropped from the palette: the preview and the preset follow.
    platform::TokenField* format = date_editor->format_field();
    format->setFocus();
    // Selecting everything and deleting it also removes the default format, which is why IMG_7 is
    // gone from the later names.
    QTest::keyClick(format, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(format, Qt::Key_Backspace);
    QTest::keyClicks(format, QStringLiteral("Shot "));
    int drags = 0;
    // A real drag would wait in its own loop for the mouse. This runner stands in for it and sends
    // enter, move and drop to the format field directly, with the data the palette token supplied.
    const auto previous = platform::TokenField::set_drag_runner([format, &drags](QDrag& drag) {
        ++drags;
        // The point lies 30 pixels to the right of the caret at the last position, so the token is
        // dropped after "Shot ".
        const QPoint at = format->caret_rect(format->position_count()).center() + QPoint(30, 0);
        QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(format, &enter);
        QDragMoveEvent over(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(format, &over);
        QDropEvent drop(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(format, &drop);
        // The source field receives the action the target accepted, as it would from a real drag.
        return drop.dropAction();
    });
    platform::TokenField* year = date_editor->year_token();
    const QPoint at = year->token_rect(0).center();
    QTest::mousePress(year, Qt::LeftButton, {}, at);
    // The move is built by hand so that it carries the left button as held. Its 20 pixels exceed
    // the usual distance Qt asks for before a press becomes a drag.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(20, 0), year->mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(year, &move);
    QTest::mouseRelease(year, Qt::LeftButton, {}, at);
    // The runner refers to local variables of this test, so the previous one is put back as soon
    // as the drag is over.
    platform::TokenField::set_drag_runner(previous);
    EXPECT_EQ(drags, 1);
    // Ten characters take in the dot, which shows that nothing follows the year in the name.
    EXPECT_EQ(new_name().left(10), QStringLiteral("Shot 2012.")) << new_name().toStdString();
    EXPECT_TRUE(presets_file().contains("\"value\": \"YYYY\"")) << "saved with the preset";
    EXPECT_TRUE(presets_file().contains("\"value\": \"Shot \""));
    // The standard edit keys reach the field before the menus' shortcuts, and the Edit menu's
    // items act on it.
    format->select_token(1);
    // The year token is copied, the caret goes to the end, and the token is pasted there. With the
    // space typed after it, the format gives "Shot ", 2012, 2012 and a space: fourteen characters
    // before the dot.
    QTest::keyClick(format, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(format, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(format, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(format, Qt::Key_Space);
    EXPECT_EQ(new_name().left(15), QStringLiteral("Shot 20122012 .")) << new_name().toStdString();
    EXPECT_TRUE(MainMenu::validate_standard_action(QStringLiteral("selectAll:"), nullptr));
    // Typing the space left nothing selected, so there is nothing to copy until selectAll: has
    // run.
    EXPECT_FALSE(MainMenu::validate_standard_action(QStringLiteral("copy:"), nullptr));
    MainMenu::perform_standard_action(QStringLiteral("selectAll:"));
    EXPECT_TRUE(MainMenu::validate_standard_action(QStringLiteral("cut:"), nullptr));
    // Deleting leaves the clipboard alone, so the year token copied earlier is still there for the
    // paste that follows.
    MainMenu::perform_standard_action(QStringLiteral("delete:"));
    EXPECT_EQ(new_name(), QStringLiteral("IMG_7.jpg")) << "an empty format keeps the name";
    MainMenu::perform_standard_action(QStringLiteral("paste:"));
    EXPECT_EQ(new_name().left(5), QStringLiteral("2012."));

    // The refresh button and a chosen spreadsheet rebuild the chain without a setting changed.
    ChainUpdates updates;
    auto* random =
        dynamic_cast<RandomNumbersLayout*>(list->items()[1]->prototype_layout().action_layout());
    ASSERT_NE(random, nullptr);
    // The counter was created just before, so it holds exactly the one rebuild caused by this
    // click.
    QTest::mouseClick(random->random_number_refresh_button(), Qt::LeftButton);
    EXPECT_EQ(updates.count, 1);
    auto* spreadsheet =
        dynamic_cast<SpreadsheetLayout*>(list->items()[2]->prototype_layout().action_layout());
    ASSERT_NE(spreadsheet, nullptr);
    const QString names = dir.filePath(QStringLiteral("names.csv"));
    {
        // The scope closes the file, so the row is on disk before the editor is told to use it.
        QFile f(names);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Shot 2012.jpg,Holiday.jpg\n");
    }
    spreadsheet->file_chosen(names);
    // The count runs on from the refresh button: one rebuild from there and one from the chosen
    // file.
    EXPECT_EQ(updates.count, 2);
    // The open panel and the pairs sheet are sheets on the main window.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QMainWindow* window = WindowLayout::instance().window();
    // The click returns while the panel is still open, which is what lets the test examine it and
    // then dismiss it. Without native dialogs it is an ordinary Qt widget with a parent and a
    // modality to check.
    spreadsheet->open_file_button()->click();
    ASSERT_NE(spreadsheet->open_panel(), nullptr);
    EXPECT_EQ(spreadsheet->open_panel()->parentWidget(), window);
    EXPECT_EQ(spreadsheet->open_panel()->windowModality(), Qt::WindowModal);
    spreadsheet->open_panel()->reject();
    spreadsheet->show_rows_button()->click();
    auto* sheet = window->findChild<QDialog*>(QStringLiteral("spreadsheet_pairs_sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The table has one row because the file holds one line, a pair of old and new name.
    EXPECT_EQ(sheet->findChild<QTableView*>()->model()->rowCount(), 1);
    // The Return key alone must close the sheet.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());

    // Deselecting may rebuild the chain again, which does no harm because the last check of the
    // counter is above.
    VantlerletController::instance().outline()->select_item(nullptr);
    root->delete_child(preset);
    test_env::spin_events();
    UndoManager::undo_manager().remove_all_actions();
}

} // namespace

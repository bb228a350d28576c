// Typing into the editors of the chain pane in the running program: each keystroke reaches the
// rename controller's chain, so the previewed new names follow at once, and the preset is saved
// with what was typed; a pattern that does not compile is shown in red and changes no name.
#include "app/controllers/rename_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/undo_manager.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/collection_view.h"
#include "platform/segmented_control.h"
#include "running_program.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString preview(const QString& name) {
    return RenameController::instance().vantler()->stringByRenamingItemAtPath(
        QStringLiteral("/files/") + name, 0);
}

// The presets file once every save asked for is written.
QByteArray presets_file() {
    VantlerletPersistenceStore::instance().write_pending_save();
    QFile f(VantlerletPersistenceStore::instance().vantlerlets_file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(EditorsInTheChain, EveryKeystrokeChangesThePreviewAndTheSavedPreset) {
    RunningProgram::instance();
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Typed"), {VantlerActionFactory::find_and_replace_action(),
                                  VantlerActionFactory::regular_expression_action(),
                                  VantlerActionFactory::convert_case_action()});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    test_env::spin_events();
    CollectionView* list =
        WindowLayout::instance()
            .main_layout()
            ->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
            ->chain_collection_view();
    ASSERT_EQ(list->items().size(), 3u);
    const auto editor = [&](size_t i) {
        return list->items()[i]->prototype_layout().action_layout();
    };
    auto* find = editor(0)->element<QLineEdit>(QStringLiteral("find_field"));
    auto* replace = editor(0)->element<QLineEdit>(QStringLiteral("replace_field"));
    ASSERT_NE(find, nullptr) << "the chain item shows the find and replace editor";
    ASSERT_EQ(find->window(), WindowLayout::instance().window());

    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("img_0042.jpg"));
    QTest::keyClicks(replace, QStringLiteral("Beach "));
    QTest::keyClicks(find, QStringLiteral("I"));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach mg_0042.jpg"))
        << "after the first key";
    QTest::keyClicks(find, QStringLiteral("MG_"));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach 0042.jpg"));
    EXPECT_TRUE(presets_file().contains("\"search_string\": \"IMG_\"")) << "saved as typed";

    auto* pattern = editor(1)->element<QLineEdit>(QStringLiteral("find_field"));
    QTest::keyClicks(editor(1)->element<QLineEdit>(QStringLiteral("replace_field")),
                     QStringLiteral("#"));
    QTest::keyClicks(pattern, QStringLiteral("(\\d+"));
    EXPECT_EQ(pattern->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach 0042.jpg"))
        << "the pattern that does not compile changes no name";
    QTest::keyClick(pattern, Qt::Key_ParenRight);
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("beach #.jpg"));

    auto* cases = editor(2)->element<platform::SegmentedControl>(
        QStringLiteral("convert_case_segmented_control"));
    QTest::mouseClick(cases->button(3), Qt::LeftButton);
    EXPECT_EQ(preview(QStringLiteral("IMG_0042.jpg")), QStringLiteral("Beach #.jpg"));

    VantlerletController::instance().outline()->select_item(nullptr);
    root->delete_child(preset);
    test_env::spin_events();
    UndoManager::undo_manager().remove_all_actions();
}

} // namespace

// The presets sidebar as a person finds it on the first start: the factory presets with their
// icons, every group open, one preset selected and its chain shown beside the list. Set
// VANTLER_SCREENSHOT_DIR to keep the picture; set VANTLER_DARK to draw the window with a dark
// palette.
#include "app/controllers/chain_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/collection_view.h"
#include "running_program.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPalette>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QPalette dark_palette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x30));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2d));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Highlight, QColor(0x34, 0x5e, 0xf2));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The first preset of the tree that has a chain, groups searched in order.
VantlerletItemPtr first_preset_with_a_chain(const VantlerletGroupPtr& group) {
    for (const VantlerletPtr& child : group->vantlerlets()) {
        if (child->group()) {
            if (auto found =
                    first_preset_with_a_chain(std::static_pointer_cast<VantlerletGroup>(child)))
                return found;
        } else if (auto item = std::dynamic_pointer_cast<VantlerletItem>(child);
                   item && item->actions().size() >= 2) {
            return item;
        }
    }
    return nullptr;
}

TEST(PresetsLook, TheFactoryPresetsWithTheSelectedPresetsChain) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(dark_palette());
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    ASSERT_GT(root->number_of_vantlerlets(), 0) << "the factory presets are there on a first start";
    VantlerletsOutlineViewController* outline = VantlerletController::instance().outline();
    QTreeView* tree = outline->tree_view();
    ASSERT_NE(tree, nullptr);
    // A window of a desktop's size, so the open tree shows whole.
    const QSize window_size = window->size();
    window->resize(1280, 900);
    test_env::spin_events();
    tree->expandAll();
    const VantlerletItemPtr preset = first_preset_with_a_chain(root);
    ASSERT_NE(preset, nullptr);
    outline->select_item(preset);
    test_env::spin_events();

    MainLayout* main = WindowLayout::instance().main_layout();
    ASSERT_TRUE(main->vantlerlet_chain_shown());
    CollectionView* list =
        main->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
            ->chain_collection_view();
    ASSERT_TRUE(test_env::spin_until([&] { return !list->is_animating(); }));
    test_env::spin_events();
    EXPECT_EQ(list->items().size(), std::size_t(preset->actions().size()));
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(Qt::DisplayRole).toString(), preset->name());
    // Every row of the open tree has its icon, but for the heading of the whole tree.
    int rows = 0;
    for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
        ++rows;
        if (!at.parent().isValid() && at.data().toString() == root->name())
            continue;
        EXPECT_FALSE(at.data(Qt::DecorationRole).isNull()) << at.data().toString().toStdString();
    }
    EXPECT_GT(rows, root->number_of_vantlerlets());

    if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const QImage shot = window->grab().toImage();
        shot.save(QDir(dir).filePath(QStringLiteral("presets_%1_x%2.png")
                                         .arg(qEnvironmentVariableIsSet("VANTLER_DARK")
                                                  ? QStringLiteral("dark")
                                                  : QStringLiteral("light"))
                                         .arg(shot.devicePixelRatio())));
    }
    window->resize(window_size);
}

} // namespace

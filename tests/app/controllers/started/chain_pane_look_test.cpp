// The chain pane as a person sees it in the running program: a chain of several items of
// different kinds, one selected, one collapsed, one just added. Set VANTLER_SCREENSHOT_DIR to keep
// the picture; set VANTLER_DARK to build the window with a dark palette.
#include "app/controllers/chain_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/theme.h"
#include "app/layouts/window_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/container_view.h"
#include "platform/notification_center.h"
#include "platform/view_geometry.h"
#include "running_program.h"
#include "support/interface/chain_fixtures.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPalette>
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

TEST(ChainPaneLook, SeveralItemsShowTheirKindsTheSelectionAndTheSeparators) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(dark_palette());
    RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    const VantlerletGroupPtr root = VantlerletPersistenceStore::instance().root_vantlerlet_group();
    const VantlerletItemPtr preset = VantlerletItem::create(
        QStringLiteral("Holiday photos"),
        {VantlerActionFactory::image_action(), VantlerActionFactory::date_time_action(),
         VantlerActionFactory::find_and_replace_action(), VantlerActionFactory::numbers_action(),
         VantlerActionFactory::set_extension_action()});
    root->add_child(preset, 0);
    VantlerletController::instance().outline()->select_item(preset);
    auto& chain =
        *static_cast<ChainController*>(VantlerletController::instance().chain_controller());
    CollectionView* list =
        WindowLayout::instance()
            .main_layout()
            ->get_layout<ChainSidebarLayout>(QStringLiteral("chain_sidebar_layout"))
            ->chain_collection_view();
    ASSERT_TRUE(WindowLayout::instance().main_layout()->vantlerlet_chain_shown());
    test_env::spin_events();
    list->adjust_frames(false);
    chain_fixtures::click(list, chain_fixtures::in_header(list, list->items()[1]));
    list->items()[3]->collapse();
    chain.add_button()->click();
    ASSERT_TRUE(test_env::spin_until([&] { return !list->is_animating(); }));
    test_env::spin_events();

    const QImage shot = window->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const auto colour_at = [&](const CollectionViewItemPtr& item) {
        const QPoint at = list->mapTo(window, chain_fixtures::in_header(list, item));
        return shot.pixelColor(int(at.x() * scale), int(at.y() * scale));
    };
    EXPECT_EQ(colour_at(list->items()[1]), Theme::control_selected_background_color());
    EXPECT_EQ(colour_at(list->items()[0]), Theme::control_background_color());
    EXPECT_EQ(list->items().size(), 6u);
    if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const QString name =
            QStringLiteral("chain_%1_x%2.png")
                .arg(qEnvironmentVariableIsSet("VANTLER_DARK") ? QStringLiteral("dark")
                                                               : QStringLiteral("light"))
                .arg(scale);
        shot.save(QDir(dir).filePath(name));
    }
    root->delete_child(preset);
}

} // namespace

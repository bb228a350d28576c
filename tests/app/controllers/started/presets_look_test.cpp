// The presets sidebar as a person finds it on the first start: the factory presets with their
// icons, every group open, one preset selected and its chain shown beside the list. Set
// VANTLER_SCREENSHOT_DIR to keep the picture; set VANTLER_DARK to draw the window with a dark
// palette.
#include "app/controllers/chain_controller.h"
#include "app/controllers/vantlerlet_controller.h"
#include "app/controllers/vantlerlets_outline_view_controller.h"
#include "app/kit/image_and_text_cell.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/main_layout.h"
#include "app/layouts/vantlerlets/vantlerlets_layout.h"
#include "app/layouts/window_layout.h"
#include "app/lib/constants.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "app/views/collection_view.h"
#include "app/views/progress_segmented_control.h"
#include "platform/font_growth.h"
#include "platform/toolbar.h"
#include "running_program.h"
#include "support/interface/chain_fixtures.h"
#include "support/interface/dark_palette.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QPalette>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The first preset of the tree that has a chain, groups searched in order.
VantlerletItemPtr first_preset_with_a_chain(const VantlerletGroupPtr& group) {
    // The search is depth-first: a group is searched to its end before the entries after it, and
    // one without a match gives null, so the loop moves on to the next sibling.
    for (const VantlerletPtr& child : group->vantlerlets()) {
        if (child->group()) {
            if (auto found =
                    first_preset_with_a_chain(std::static_pointer_cast<VantlerletGroup>(child)))
                return found;
        } else if (auto item = std::dynamic_pointer_cast<VantlerletItem>(child);
                   item && item->actions().size() >= 2) {
            // A chain here means at least two actions; a preset with none or a single one is
            // passed over, so the picture shows a list and not a lone item.
            return item;
        }
    }
    return nullptr;
}

// The buttons a larger desktop font must grow: the presets bar's, the chain pane's action bar's
// and the toolbar's, each with its size.
std::vector<std::pair<QString, QAbstractButton*>> grown_buttons(MainLayout* main,
                                                                platform::Toolbar* toolbar) {
    auto* presets = main->get_layout<VantlerletsLayout>(QStringLiteral("vantlerlets_layout"));
    auto* chain = &chain_fixtures::pane_of(*main);
    // The order matters to the caller: it reads entry 0, the presets add button, against the
    // bottom bar's designed length, and expects these five before at least four from the toolbar.
    std::vector<std::pair<QString, QAbstractButton*>> buttons = {
        {QStringLiteral("presets add"), presets->add_button()},
        {QStringLiteral("presets remove"), presets->remove_button()},
        {QStringLiteral("presets gear"), presets->action_button()},
        {QStringLiteral("chain add"), chain->add_button()},
        {QStringLiteral("chain remove"), chain->remove_button()}};
    int n = 0;
    // Hidden buttons are left out and take no number, since n goes up only for a button that is
    // added. The names serve the failure messages alone.
    for (QToolButton* b : toolbar->findChildren<QToolButton*>())
        if (!b->isHidden())
            buttons.emplace_back(QStringLiteral("toolbar button %1").arg(n++), b);
    return buttons;
}

// How tall the drawing in the disclosure cell left of `at` is, in pixels of the picture.
int drawn_triangle_height(QTreeView* tree, const QModelIndex& at) {
    // A row's rectangle starts right of its indentation, so the triangle lies in the strip one
    // indentation wide before it: with a row at x 28 and an indentation of 14 the strip covers x
    // 14 to 27.
    const QRect row = tree->visualRect(at);
    const QRect cell(row.left() - tree->indentation(), row.top(), tree->indentation(),
                     row.height());
    // The picture is in device pixels: at a ratio of 2 a strip 14 wide comes out 28 wide. Heights
    // from this function therefore compare only with each other, on the same screen.
    const QImage shot = tree->viewport()->grab(cell).toImage();
    // The corner pixel stands for the background, so the triangle must not reach the corner and
    // the background must be one even colour.
    const QRgb ground = shot.pixel(0, 0);
    // The start values lie outside the picture on opposite sides, so a strip with nothing drawn
    // keeps bottom below top and gives 0. A drawing from row 3 to row 9 gives 9 - 3 + 1 = 7.
    int top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != ground) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

TEST(PresetsLook, TheFactoryPresetsWithTheSelectedPresetsChain) {
    // The palette is set before the program is asked for, so that when this call is the one that
    // builds it, its widgets come up with these colours.
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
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
    // indexBelow steps through the rows on view, so the walk further down reaches the presets
    // inside groups only because every group is open.
    tree->expandAll();
    const VantlerletItemPtr preset = first_preset_with_a_chain(root);
    ASSERT_NE(preset, nullptr);
    outline->select_item(preset);
    test_env::spin_events();

    MainLayout* main = WindowLayout::instance().main_layout();
    ASSERT_TRUE(main->vantlerlet_chain_shown());
    CollectionView* list = chain_fixtures::pane_of(*main).chain_collection_view();
    // The list may still be moving its items; the count and the picture are taken once it rests.
    ASSERT_TRUE(test_env::spin_until([&] { return !list->is_animating(); }));
    test_env::spin_events();
    EXPECT_EQ(list->items().size(), std::size_t(preset->actions().size()));
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(Qt::DisplayRole).toString(), preset->name());
    // Every row of the open tree has its icon, but for the heading of the whole tree.
    int rows = 0;
    // Starting at the first row and going down until the index is invalid visits each open row
    // once, whatever its depth.
    for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
        ++rows;
        // Both conditions are needed to excuse a row: another row at the top level, or a preset
        // deeper down that shares the root's name, must still have an icon.
        if (!at.parent().isValid() && at.data().toString() == root->name())
            continue;
        EXPECT_FALSE(ImageAndTextCell::image(at).isNull()) << at.data().toString().toStdString();
    }
    // A tree left closed would pass the icon check with hardly a row looked at. The count includes
    // the heading, so it must exceed the number the root reports.
    EXPECT_GT(rows, root->number_of_vantlerlets());

    // An unset and an empty variable both mean no picture. The name tells the palette and the
    // screen's ratio, as in presets_dark_x2.png.
    if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const QImage shot = window->grab().toImage();
        shot.save(QDir(dir).filePath(QStringLiteral("presets_%1_x%2.png")
                                         .arg(qEnvironmentVariableIsSet("VANTLER_DARK")
                                                  ? QStringLiteral("dark")
                                                  : QStringLiteral("light"))
                                         .arg(shot.devicePixelRatio())));
    }
    // The window belongs to the one program shared by the tests of this process, so it gets its
    // former size back.
    window->resize(window_size);
}

// A desktop font larger than the one the sidebar was drawn for: every row of the open tree and
// the toolbar's status control grow with it, so no name is cut and the status text shows whole.
TEST(PresetsLook, TheSidebarRowsAndTheStatusControlGrowWithALargerDesktopFont) {
    if (qEnvironmentVariableIsSet("VANTLER_DARK"))
        QApplication::setPalette(test_look::dark_palette());
    RunningProgram& program = RunningProgram::instance();
    QMainWindow* window = WindowLayout::instance().window();
    QTreeView* tree = VantlerletController::instance().outline()->tree_view();
    // The cast is unchecked: it holds only while the status item's view is this control.
    auto& status = *static_cast<ProgressSegmentedControl*>(
        program.services.toolbar_controller()->status_bar_item()->view());
    // Font, window size and status text outlive this test, so they are noted here before anything
    // changes and put back after the loop.
    const QFont before = QApplication::font();
    const QSize window_size = window->size();
    const QString shown_status = status.label(0);
    // The longest text the status shows during a batch of many files.
    const QString long_status = QStringLiteral("12345 out of 12345 files renamed");
    window->resize(1280, 900);
    tree->expandAll();
    test_env::spin_events();
    platform::Toolbar* toolbar = program.services.toolbar_controller()->toolbar();
    // The buttons are gathered once and kept as pointers: the same widgets are measured at the
    // designed font, at each larger one and again at the end.
    const auto buttons = grown_buttons(WindowLayout::instance().main_layout(), toolbar);
    ASSERT_GE(buttons.size(), std::size_t(5 + 4)) << "the toolbar's buttons are there";
    std::vector<QSize> designed_sizes;
    // Sizes are stored in the order of the buttons, so that one index finds both in the last
    // comparison.
    for (const auto& [name, b] : buttons)
        designed_sizes.push_back(b->size());
    const QSize designed_icons = toolbar->iconSize();
    QModelIndex group;
    // An unselected row is wanted because the triangle is measured against a plain background,
    // which a selection's highlight could disturb. The index is kept to the end of the test, which
    // holds as long as the tree's contents stay as they are.
    for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at))
        if (at.parent().isValid() && tree->model()->hasChildren(at) &&
            !tree->selectionModel()->isSelected(at)) {
            group = at;
            break;
        }
    ASSERT_TRUE(group.isValid()) << "an unselected group row with its triangle";
    const int designed_triangle = drawn_triangle_height(tree, group);
    // Without this the growth check would mean nothing: from a height of 0 it would ask for no
    // more than 0 - 2 = -2 pixels.
    EXPECT_GT(designed_triangle, 0);
    for (const double points : {13.0, 18.0}) {
        SCOPED_TRACE(points);
        // Each round starts from the original font and changes the size only, so nothing carries
        // over from the round before.
        QFont larger = before;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
        status.set_label(long_status, 0);
        // Layouts answer a new font at a later turn of the event loop; measuring earlier could
        // read the old sizes.
        test_env::spin_events();
        const QFontMetricsF metrics(larger);
        for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
            const QRect row = tree->visualRect(at);
            EXPECT_GT(row.height(), Constants::VANTLERLETS_ROW_HEIGHT)
                << at.data().toString().toStdString();
            // Eight pixels are asked for beyond the line of text: a font 24 high needs a row of at
            // least 32.
            EXPECT_GE(row.height(), metrics.height() + 8) << at.data().toString().toStdString();
            if (!at.parent().isValid())
                continue;
            // The name, where the cell draws it, ends inside the sidebar a larger font gets.
            const QRectF text = ImageAndTextCell::text_frame_for_frame(
                row, ImageAndTextCell::image_size(at), ImageAndTextCell::image_size_multiplier(at));
            // The left side adds up where the name ends: the frame's left edge, the cell's inset,
            // then the width of the text in the larger font. The sidebar's width is asked for anew
            // because it changes with the font.
            EXPECT_LE(text.x() + ImageAndTextCell::RELEASE_OFFSET + 4 +
                          metrics.horizontalAdvance(at.data().toString()),
                      VantlerletsLayout::sidebar_width())
                << at.data().toString().toStdString() << " is cut";
        }
        // The control is measured against its own font, which need not be the desktop's.
        EXPECT_GE(status.height(), QFontMetricsF(status.font()).height() + 6);
        // The buttons and the disclosure triangles grow in step with the text beside them.
        const double growth = platform::font_growth();
        for (const auto& [name, b] : buttons) {
            // A button must be at least as tall as a line of text and its icon at least half of
            // that: for a line of 30, 30 and 15.
            EXPECT_GE(b->height(), metrics.height()) << name.toStdString();
            EXPECT_GE(b->iconSize().height(), metrics.height() / 2) << name.toStdString();
        }
        // Rounding down is allowed: icons designed at 24 with a growth of 1.4 make 33.6, so 33 is
        // enough.
        EXPECT_GE(toolbar->iconSize().height(), std::floor(designed_icons.height() * growth));
        // The indentation is rounded to the nearest pixel: 14 at a growth of 1.4 is 19.6, so 20.
        EXPECT_EQ(tree->indentation(), std::lround(14 * growth));
        // Two pixels of leeway are left for the drawing's edges: a triangle of 9 at a growth of
        // 1.5 must reach 13 - 2 = 11.
        EXPECT_GE(drawn_triangle_height(tree, group), std::floor(designed_triangle * growth) - 2);
        QFont label_font = larger;
        // The label is expected at 12/13 of the desktop font: 12 points for 13, about 16.6 for 18.
        label_font.setPointSizeF(points * 12.0 / 13.0);
        EXPECT_GE(status.label_rect().width(),
                  QFontMetricsF(label_font).horizontalAdvance(long_status))
            << "the status text shows whole";
        // The segment after the label must still fit inside the control once the text has pushed
        // it to the right.
        EXPECT_GE(status.width(), int(status.frame_for_segment(1).right()));
        if (const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR"); !dir.isEmpty()) {
            const QImage shot = window->grab().toImage();
            shot.save(QDir(dir).filePath(QStringLiteral("presets_%1pt_%2_x%3.png")
                                             .arg(points)
                                             .arg(qEnvironmentVariableIsSet("VANTLER_DARK")
                                                      ? QStringLiteral("dark")
                                                      : QStringLiteral("light"))
                                             .arg(shot.devicePixelRatio())));
        }
    }
    // Everything is put back before the checks below, which ask for exact sizes: growth must be
    // fully undone, with no pixel left over from the larger fonts.
    QApplication::setFont(before);
    status.set_label(shown_status, 0);
    test_env::spin_events();
    window->resize(window_size);
    EXPECT_EQ(tree->visualRect(tree->model()->index(0, 0)).height(),
              Constants::VANTLERLETS_ROW_HEIGHT)
        << "the desktop font of the tests is the one the rows were drawn for";
    EXPECT_EQ(status.size(),
              QSize(ProgressSegmentedControl::kWidth, ProgressSegmentedControl::kHeight));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i].second->size(), designed_sizes[i]) << buttons[i].first.toStdString();
    // The loop above compares with sizes measured in this test; this ties the first of them, the
    // presets add button, to the designed constant.
    EXPECT_EQ(buttons[0].second->height(), VantlerletsLayout::BOTTOM_BUTTON_LENGTH);
    EXPECT_EQ(toolbar->iconSize(), designed_icons);
    EXPECT_EQ(tree->indentation(), 14);
    EXPECT_EQ(drawn_triangle_height(tree, group), designed_triangle);
}

} // namespace

// The chain's layouts: the editor factory, the action-kind menu, the item background's separator,
// the item layout (header, highlight, menu titles, editor swap) and the chain pane's geometry.
#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/layouts/chain/action_menu.h"
#include "app/layouts/chain/chain_item_prototype_layout.h"
#include "app/layouts/chain/chain_sidebar_layout.h"
#include "app/layouts/chain/empty_action_layout.h"
#include "app/layouts/chain/vantler_layout_factory.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "app/views/collection_view.h"
#include "app/views/collection_view_item_container_view.h"
#include "app/views/disclosure_triangle.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/view_geometry.h"
#include "support/interface/chain_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using chain_fixtures::editor;

// Identity is what counts here: both editors must hold the same action pointer, not an equal copy,
// while the editors themselves must be distinct objects. A factory that cached one editor per
// action would fail the inequality check.
TEST(EditorFactory, EveryKindGetsANewEditorOnTheVeryActionAndNothingElseDoes) {
    for (const QString& identifier : VantlerActionFactory::identifiers()) {
        const VantlerActionLayout::VantlerActionPtr action =
            VantlerActionFactory::action_for_identifier(identifier);
        const auto first = VantlerLayoutFactory::layout_for_action(action);
        const auto second = VantlerLayoutFactory::layout_for_action(action);
        EXPECT_EQ(first->action(), action) << identifier.toStdString();
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(second->action(), action);
    }
    // An action that can report whatever identifier the test gives it, including ones that differ
    // from "find and replace" only by capitals or a trailing space. Such near misses must be
    // refused, so identifiers have to match exactly, without trimming or case folding.
    struct Other : VantlerAction {
        QString name;
        QString identifier() const override { return name; }
    };
    for (const char* name : {"", "Find and Replace", "find and replace ", "sample"}) {
        auto other = std::make_shared<Other>();
        other->name = QString::fromLatin1(name);
        // The failure line is reached only when the call returns normally. An exception that is
        // not a std::logic_error is not caught here and fails the test through GoogleTest's own
        // handling.
        try {
            VantlerLayoutFactory::layout_for_action(other);
            ADD_FAILURE() << "no editor for \"" << name << "\"";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "This should not be happening");
        }
    }
}

TEST(ActionMenu, FifteenKindsInFourGroupsEachFoundByItsIdentifier) {
    ActionMenu one;
    ActionMenu two;
    QMenu* menu = one.menu();
    EXPECT_EQ(one.menu(), menu) << "built once";
    EXPECT_NE(two.menu(), menu);
    const QList<QAction*> items = menu->actions();
    // Eighteen entries are fifteen kinds plus three separators. With separators at 5, 10 and 14,
    // the groups hold 5, 4, 3 and 3 items.
    ASSERT_EQ(items.size(), 18);
    QStringList seen;
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->isSeparator(), i == 5 || i == 10 || i == 14) << i;
        if (!items[i]->isSeparator())
            seen << platform::represented_object(items[i]).toString();
    }
    QStringList kinds = VantlerActionFactory::identifiers();
    // Sorting both lists leaves the menu free to use its own order. Because lists are compared
    // rather than sets, a kind that appears twice or is left out still fails.
    std::sort(kinds.begin(), kinds.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, kinds);
    platform::PopUpButton pop_up;
    pop_up.set_menu(two.menu());
    // Goes from identifier to index to item to title. The identifier is the stable key stored on
    // the item, and the visible title can differ from it, as "path" and "Add Folder Name" show.
    const auto title_of = [&](const char* identifier) {
        return platform::menu_item_title(
            pop_up.items()[pop_up.index_of_item_with_represented_object(
                QString::fromLatin1(identifier))]);
    };
    EXPECT_EQ(title_of("numbers"), QStringLiteral("Number"));
    EXPECT_EQ(title_of("random numbers"), QStringLiteral("Number Randomly"));
    EXPECT_EQ(title_of("path"), QStringLiteral("Add Folder Name"));
    EXPECT_EQ(title_of("image"), QStringLiteral("Organize Images & Photos"));
}

TEST(ChainItemBackground, TheSeparatorDipsInTheMiddleWhateverIsRedrawn) {
    const QPainterPath path = CollectionViewItemContainerView::bottom_border_path(300);
    // For a width of 300 the middle is 150: the slopes start and end 5.5 to either side (144.5 and
    // 155.5), and the flat tip is 1 wide, from 149.5 to 150.5.
    const QList<QPointF> expected = {{0, 5.5},     {144.5, 5.5}, {149.5, 1.5},
                                     {150.5, 1.5}, {155.5, 5.5}, {300, 5.5}};
    // Must be an ASSERT: the loop below runs over the path's count and would index past the
    // expected list if the path had more elements.
    ASSERT_EQ(path.elementCount(), expected.size());
    for (int i = 0; i < path.elementCount(); ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
}

TEST(ChainItemLayout, HeaderHighlightAndMenuTitles) {
    ChainItemPrototypeLayout layout;
    QWidget* root = layout.view();
    EXPECT_EQ(layout.header()->background_color(), Theme::control_background_color());
    EXPECT_NE(dynamic_cast<EmptyActionLayout*>(layout.action_layout()), nullptr);
    platform::set_frame(root, QRectF(0, 0, 300, 174));
    // These frames are measured from the bottom edge upwards, so the header's y is 174 - 34 = 140,
    // and the body gets the 140 beneath it.
    EXPECT_EQ(platform::frame(layout.header()), QRectF(0, 140, 300, 34)) << "at the top";
    const QRectF pop_up = platform::frame(layout.action_pop_up());
    EXPECT_EQ(pop_up.left(), 20);
    EXPECT_EQ(pop_up.width(), 260);
    // With y growing upwards, QRectF::bottom(), which is y plus height, is the upper edge. It must
    // be 26 here, since 34 - 26 = 8.
    EXPECT_EQ(34 - pop_up.bottom(), 8) << "8 below the header's top";
    const QRectF triangle = platform::frame(layout.disclosure_triangle());
    EXPECT_EQ(triangle.left(), 5);
    EXPECT_EQ(34 - triangle.bottom(), 10);
    EXPECT_EQ(platform::frame(layout.body()), QRectF(0, 0, 300, 140));

    platform::set_frame(root, QRectF(0, 0, 400, 40));
    EXPECT_EQ(platform::frame(layout.action_pop_up()).width(), 360) << "20 points on each side";
    EXPECT_EQ(platform::frame(layout.disclosure_triangle()).left(), 5);
    // Here top() is the smaller y, so it gives the header's lower edge: 40 - 34 = 6.
    EXPECT_EQ(platform::frame(layout.header()).top(), 6) << "still at the top";

    layout.action_pop_up()->select_item_at_index(3);
    layout.highlight(true);
    EXPECT_EQ(layout.header()->background_color(), Theme::control_selected_background_color());
    EXPECT_EQ(layout.disclosure_triangle()->background_style(),
              DisclosureTriangle::BackgroundStyle::dark);
    layout.highlight(false);
    // Switching the highlight off leaves the header transparent; it does not bring back the
    // control background it had when the layout was new.
    EXPECT_EQ(layout.header()->background_color(), QColor(Qt::transparent));
    EXPECT_EQ(layout.disclosure_triangle()->background_style(),
              DisclosureTriangle::BackgroundStyle::light);

    // Recounts the white titles on each call, so the same helper can be used after each restyling.
    const auto whites = [&] {
        int n = 0;
        for (QAction* a : layout.action_pop_up()->items())
            n += ChainItemPrototypeLayout::menu_item_title_color(a) == QColor(Qt::white);
        return n;
    };
    layout.style_action_pop_up_menu(true);
    // Exactly one white title means that only the selected item is restyled; the next check
    // confirms which one it is.
    EXPECT_EQ(whites(), 1);
    EXPECT_EQ(
        ChainItemPrototypeLayout::menu_item_title_color(layout.action_pop_up()->selected_item()),
        QColor(Qt::white));
    layout.style_action_pop_up_menu_item(layout.action_pop_up()->selected_item());
    EXPECT_EQ(whites(), 0) << "without the flag even the shown item keeps the text colour";
    layout.style_action_pop_up_menu(false);
    EXPECT_EQ(whites(), 0);
}

TEST(ChainItemLayout, AnotherEditorTakesThePlaceAndTheFrameOfTheShownOne) {
    ChainItemPrototypeLayout layout;
    platform::set_frame(layout.view(), QRectF(0, 0, 300, 200));
    // Taken before the swap, while the placeholder is still the shown editor; afterwards
    // action_layout() returns the new one.
    const QRectF placeholder_frame = platform::frame(layout.action_layout()->view());
    auto tall = editor<174>();
    layout.set_action_layout(tall.get());
    EXPECT_EQ(layout.action_layout(), tall.get());
    // The height follows the editor's own 174, although the root's frame was set to 200.
    EXPECT_EQ(layout.height(), 174);
    EXPECT_EQ(platform::superview(tall->view()), layout.body());
    EXPECT_EQ(platform::frame(tall->view()), placeholder_frame);
    layout.set_action_layout(tall.get());
    // Comparing the whole list shows that setting the same editor again neither removes its view
    // nor adds it twice.
    EXPECT_EQ(platform::subviews(layout.body()), QList<QWidget*>{tall->view()})
        << "the editor shown already stays";
    auto small = editor<75>();
    layout.set_action_layout(small.get());
    EXPECT_EQ(layout.height(), 75);
    // The exact list also proves that the previous editor's view has left the body.
    EXPECT_EQ(platform::subviews(layout.body()), QList<QWidget*>{small->view()});
    platform::set_frame(layout.view(), QRectF(0, 0, 500, 75));
    EXPECT_EQ(platform::frame(small->view()).width(), 500) << "the editor follows the body";
}

TEST(ChainSidebar, StripListAndBarKeepTheirPlacesWhenThePaneGrows) {
    chain_fixtures::Pane pane(304, 400);
    ChainSidebarLayout& layout = pane.layout();
    QWidget* checkbox = layout.show_chain_checkbox();
    EXPECT_EQ(static_cast<QCheckBox*>(checkbox)->text(),
              QStringLiteral("Show when Vantlerlet selected"));
    EXPECT_FALSE(static_cast<QCheckBox*>(checkbox)->isChecked());
    auto* scroll = layout.get_view_as<QScrollArea>(QStringLiteral("chain_scroll_view"));
    QWidget* line = layout.get_view(QStringLiteral("bottom_separator"));
    QWidget* bar = layout.get_view(QStringLiteral("action_bar"));
    // The sizes run 304x400, 420x400, 304x480, 420x480, so the pane also becomes narrower once,
    // and the places must hold in that direction too.
    for (int height : {400, 480}) {
        for (int width : {304, 420}) {
            pane.resize(width, height);
            // Qt's coordinates: from the pane's top.
            EXPECT_EQ(checkbox->geometry().topLeft(), QPoint(17, 7));
            EXPECT_EQ(line->geometry(), QRect(0, 33, width, 1));
            // The 65 is 34 above the list plus 31 for the bar. At height 400 the list is 335 tall
            // and ends at 369, exactly where the bar begins.
            EXPECT_EQ(scroll->geometry(), QRect(0, 34, width, height - 65))
                << "right under the line, right on the bar";
            EXPECT_EQ(bar->geometry(), QRect(0, height - 31, width, 31));
            // Widget geometry is relative to the parent, so the buttons' numbers stay the same at
            // every pane size.
            EXPECT_EQ(layout.action_bar()->add_button()->geometry(), QRect(12, 7, 18, 18));
            EXPECT_EQ(layout.action_bar()->remove_button()->geometry(), QRect(36, 7, 18, 18));
            // Compared with the viewport, not the scroll area, because the viewport leaves out any
            // frame or vertical scroll bar.
            EXPECT_EQ(layout.chain_collection_view()->width(), scroll->viewport()->width());
        }
    }
}

} // namespace

// The shared interface kit: theme, layout helpers, container view, swapping layouts, the
// hand-drawn pop-up look and the minimum-width rules for a platform splitter.
#include "app/kit/container_view.h"
#include "app/kit/highlightable_pop_up_button_cell.h"
#include "app/kit/layout_helpers.h"
#include "app/kit/swappable.h"
#include "app/kit/theme.h"
#include "app/views/split_view_minimum_width_enforcer.h"
#include "platform/view_layout.h"
#include "support/interface/dark_palette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Theme, FixedColoursAndSize) {
    const QColor selected = Theme::control_selected_background_color();
    EXPECT_NEAR(selected.redF(), 52 / 255.0, 1e-6);
    EXPECT_NEAR(selected.greenF(), 94 / 255.0, 1e-6);
    EXPECT_NEAR(selected.blueF(), 242 / 255.0, 1e-6);
    EXPECT_EQ(selected.alphaF(), 1.0);
    const QColor label = Theme::info_panel_label_color();
    EXPECT_NEAR(label.redF(), 159 / 255.0, 1e-6);
    EXPECT_EQ(label.red(), label.green());
    EXPECT_NEAR(Theme::disabled_color().redF(), 0.4, 1e-3);
    EXPECT_NEAR(Theme::disabled_color().alphaF(), 0.5, 1e-3);
    EXPECT_EQ(Theme::file_icon_size(), 400);
    // The border follows the look: the named colour's light value, and its dark one under a
    // dark palette.
    EXPECT_EQ(Theme::border_color(), QColor(0xc8, 0xc8, 0xcc));
    // The application palette is shared by the whole process, so the light one is kept and put
    // back at the end; otherwise later tests would run under the dark look. The check between is
    // an EXPECT, which still lets that last line run when it fails.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(test_look::dark_palette());
    EXPECT_EQ(Theme::border_color(), QColor(0x14, 0x14, 0x16));
    QApplication::setPalette(light);
}

TEST(Theme, NamedColoursShipWithTheProgram) {
    for (const QColor& c :
         {Theme::control_background_color(), Theme::sheet_background_color(),
          Theme::main_text_color(), Theme::unemphasized_text_color(), Theme::border_color()})
        EXPECT_TRUE(c.isValid());
}

// A layout whose three fields are placed against one label, with each resulting frame recorded
// inside the field's own callback, while it is still current(). The label is added first because
// the fields refer to it by its identifier.
class Helpers : public platform::Layout, public LayoutHelpers {
public:
    QRectF placed[3];

protected:
    void layout() override {
        add<QLabel>(QStringLiteral("label"), [this] { set_frame(18, 40, 90, 17); });
        add<QLineEdit>(QStringLiteral("a"), [this] {
            // The origin is far from the label, so the result shows that the helper replaces the
            // position and keeps the size.
            set_frame(500, 500, 60, 22);
            element_right_of(QStringLiteral("label"));
            placed[0] = platform::frame(current());
        });
        add<QLineEdit>(QStringLiteral("b"), [this] {
            set_frame(0, 0, 60, 22);
            element_right_of(QStringLiteral("label"), 0, -1);
            placed[1] = platform::frame(current());
        });
        add<QLineEdit>(QStringLiteral("c"), [this] {
            set_frame(0, 0, 60, 22);
            element_right_of(QStringLiteral("label"), 1, 1);
            placed[2] = platform::frame(current());
            label_properties();
        });
    }
};

TEST(LayoutHelpers, ElementRightOfASibling) {
    Helpers h;
    h.view();
    // The label ends at 18 + 90 = 108 and the field starts 5 further on, at 113, with its top 2
    // above the label's 40. The extra offsets are added to that: 0, -1 gives y 37, and 1, 1 gives
    // 114, 39.
    EXPECT_EQ(h.placed[0], QRectF(113, 38, 60, 22));
    EXPECT_EQ(h.placed[1], QRectF(113, 37, 60, 22));
    EXPECT_EQ(h.placed[2], QRectF(114, 39, 60, 22));
    auto* c = h.get_view_as<QLineEdit>(QStringLiteral("c"));
    EXPECT_TRUE(c->isReadOnly());
    EXPECT_FALSE(c->hasFrame());
    EXPECT_EQ(h.action_button_y_offset(), 6);
    EXPECT_EQ(LayoutHelpers::ACTION_BAR_HEIGHT, 31);
}

TEST(ContainerView, FillsWhatItIsAskedToRedrawAndStartsClear) {
    ContainerView v;
    v.resize(40, 40);
    EXPECT_EQ(v.background_color(), QColor(Qt::transparent));
    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::blue);
    // DrawChildren without DrawWindowBackground leaves out the background Qt would paint for the
    // widget, so blue survives unless the view itself paints over it. The empty region stands for
    // the whole widget.
    v.render(&clear, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(clear.pixelColor(5, 5), QColor(Qt::blue));

    v.set_background_color(QColor(255, 0, 0, 128));
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    // Half-opaque red over blue gives about 128 of each, hence the two lower bounds of 100. The
    // region covers 0 to 9 both ways, so 5, 5 is painted and 20, 20 is not.
    v.render(&img, QPoint(), QRegion(0, 0, 10, 10), QWidget::DrawChildren);
    const QColor blended = img.pixelColor(5, 5);
    EXPECT_GT(blended.red(), 100);
    EXPECT_GT(blended.blue(), 100) << "a translucent colour blends";
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::blue)) << "only the asked rectangle";
}

class Plain : public platform::Layout {
public:
    int refreshed = 0;
    bool refreshable = false;
    void refresh() override { ++refreshed; }
    bool responds_to_refresh() const override { return refreshable; }

protected:
    void layout() override {}
};

class Host : public Swappable {};

TEST(Swappable, TheNewViewTakesTheOldOnesPlace) {
    QWidget super;
    platform::set_frame(&super, QRectF(0, 0, 500, 300));
    auto* sibling = new QWidget;
    platform::add_subview(&super, sibling);
    Plain a, b;
    b.refreshable = true;
    platform::add_subview(&super, a.view());
    // The sibling is added once more after the outgoing view, yet the incoming view is expected at
    // the end of the list, after the sibling.
    platform::add_subview(&super, sibling);
    platform::set_frame(a.view(), QRectF(10, 20, 200, 100));
    platform::set_autoresizing_mask(a.view(), platform::ViewWidthSizable);
    Host host;
    host.swap_layout(&a, &b);
    EXPECT_EQ(platform::frame(b.view()), QRectF(10, 20, 200, 100));
    EXPECT_EQ(platform::autoresizing_mask(b.view()), unsigned(platform::ViewWidthSizable));
    EXPECT_EQ(platform::subviews(&super).last(), b.view());
    EXPECT_EQ(platform::superview(a.view()), nullptr);
    EXPECT_EQ(b.refreshed, 1);
    // Swapping back shows the same view at the frame the outgoing view has now.
    platform::set_frame(b.view(), QRectF(0, 0, 300, 50));
    host.swap_layout(&b, &a);
    EXPECT_EQ(platform::frame(a.view()), QRectF(0, 0, 300, 50));
    EXPECT_EQ(a.refreshed, 0);
}

TEST(HighlightablePopUpButtonCell, GeometryOfTheWorkedExample) {
    const QRectF f(0, 0, 120, 18);
    // The inset moves the box by half a pixel, then takes 1 off the width and 2 off the height.
    // The arrow boxes hang on its right edge, 119.5 - 13 = 106.5, with 3 free above the upper one,
    // 3 below the lower one and 2 between them.
    const QRectF r = HighlightablePopUpButtonCell::inset_rect(f);
    EXPECT_EQ(r, QRectF(0.5, 0.5, 119, 16));
    EXPECT_EQ(HighlightablePopUpButtonCell::upper_arrow_box(r), QRectF(106.5, 3.5, 7, 4));
    EXPECT_EQ(HighlightablePopUpButtonCell::lower_arrow_box(r), QRectF(106.5, 9.5, 7, 4));
    EXPECT_EQ(HighlightablePopUpButtonCell::title_rect(r), QRectF(8.5, 1.5, 119, 16));
    using D = HighlightablePopUpButtonCell::Direction;
    // An open chevron of three points. From the box's corner they lie at 1, 4.5, then 4, 1, then
    // 7, 4.5; the down arrow mirrors this with y offsets 0.5, 4, 0.5.
    const QPainterPath up =
        HighlightablePopUpButtonCell::single_arrow_path(QRectF(106.5, 3.5, 7, 4), D::up);
    ASSERT_EQ(up.elementCount(), 3);
    EXPECT_EQ(QPointF(up.elementAt(0)), QPointF(107.5, 8));
    EXPECT_EQ(QPointF(up.elementAt(1)), QPointF(110.5, 4.5));
    EXPECT_EQ(QPointF(up.elementAt(2)), QPointF(113.5, 8));
    const QPainterPath down =
        HighlightablePopUpButtonCell::single_arrow_path(QRectF(106.5, 9.5, 7, 4), D::down);
    EXPECT_EQ(QPointF(down.elementAt(0)), QPointF(107.5, 10));
    EXPECT_EQ(QPointF(down.elementAt(1)), QPointF(110.5, 13.5));
    EXPECT_EQ(QPointF(down.elementAt(2)), QPointF(113.5, 10));
    EXPECT_TRUE(HighlightablePopUpButtonCell::single_arrow_path(r, D::other).isEmpty());
}

TEST(HighlightablePopUpButtonCell, SelectedDrawsWhite) {
    HighlightablePopUpButtonCell cell;
    EXPECT_FALSE(cell.selected());
    EXPECT_EQ(cell.border_color(), QColor(178, 178, 178));
    EXPECT_EQ(cell.arrow_color(), QColor(144, 144, 144));
    cell.set_selected(true);
    EXPECT_EQ(cell.border_color(), QColor(Qt::white));
    EXPECT_EQ(cell.arrow_color(), QColor(Qt::white));
    EXPECT_EQ(cell.title_color(), QColor(Qt::white));
    QImage img(120, 18, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // The title is empty, so no letter can colour the middle pixel that is read below.
    cell.draw_with_frame(p, QRectF(0, 0, 120, 18), QString());
    p.end();
    // The down chevron's tip, near (110.5, 13.5), is stroked; the inside stays unfilled.
    EXPECT_GT(img.pixelColor(110, 13).lightness(), 60);
    EXPECT_EQ(img.pixelColor(60, 9), QColor(Qt::black));
}

TEST(SplitViewMinimumWidthEnforcer, ShiftsTheProposedLimits) {
    SplitViewMinimumWidthEnforcer two({200, 300});
    QSplitter splitter;
    // A divider's lower limit moves up by the minimum of the pane before it, 0 + 200, and its
    // upper limit moves down by that of the pane after it, 999 - 300.
    EXPECT_EQ(two.constrain_min_coordinate(&splitter, 0, 0), 200);
    EXPECT_EQ(two.constrain_max_coordinate(&splitter, 999, 0), 699);
    auto* pane = new QWidget;
    // As the splitter's first pane it is held to the entry 200, and a width of exactly 200 still
    // counts as enough. The splitter owns it from here.
    splitter.addWidget(pane);
    pane->resize(250, 10);
    EXPECT_TRUE(two.should_adjust_size_of_subview(&splitter, pane));
    pane->resize(200, 10);
    EXPECT_TRUE(two.should_adjust_size_of_subview(&splitter, pane));
    pane->resize(150, 10);
    EXPECT_FALSE(two.should_adjust_size_of_subview(&splitter, pane));
    // Divider 1 uses entries 1 and 2: 10 + 150 and 800 - 200. The upper limit of divider 2 would
    // need a fourth entry.
    SplitViewMinimumWidthEnforcer three({100, 150, 200});
    EXPECT_EQ(three.constrain_min_coordinate(&splitter, 10, 1), 160);
    EXPECT_EQ(three.constrain_max_coordinate(&splitter, 800, 1), 600);
    // A divider the list does not cover is not limited.
    EXPECT_EQ(three.constrain_max_coordinate(&splitter, 800, 2), 800);
}

} // namespace

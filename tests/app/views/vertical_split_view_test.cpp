// Divider geometry, collapse, persistence and dragging of the hand-made split views.
#include "app/views/right_aligned_vertical_split_view.h"
#include "app/views/vertical_split_view.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "support/test_env.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <ostream>

namespace {

// Puts two plain widgets of known widths into a split view, then moves, resizes, collapses, names
// or drags it and compares the divider's position and the panes' frames with worked-out numbers.
// The widths the panes have when they are added become their minimums, so the numbers follow from
// the view's width, those two minimums and a divider mostly one point thick. Positions are stored
// as fractions of the width under the view's autosave name, in a settings file that each test has
// to itself.
struct Panes {
    QWidget* left;
    QWidget* right;
};

// The views keep a plain pointer to defaults_, so they must not outlive the fixture; the tests
// hold them as locals. dir_ is declared before defaults_ and is therefore destroyed after it,
// which keeps the folder there as long as the settings object lives.
class SplitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        defaults_ = std::make_unique<platform::UserDefaults>(dir_.filePath("d.json"));
    }

    // The view gets its settings, thickness and frame before the panes, since add_views reads the
    // geometry it finds. Widths that do not fill the view leave the divider room to move: 200 and
    // 300 in 1000 let it run from 200 to 700.
    template <class V = VerticalSplitView>
    std::unique_ptr<V> make(double w, double h, double left_w, double right_w, double t = 1) {
        auto v = std::make_unique<V>();
        v->set_user_defaults(defaults_.get());
        v->set_divider_thickness(t);
        platform::set_frame(v.get(), QRectF(0, 0, w, h));
        auto* l = new QWidget;
        auto* r = new QWidget;
        platform::set_frame(l, QRectF(0, 0, left_w, h));
        platform::set_frame(r, QRectF(left_w + t, 0, right_w, h));
        v->add_views(l, r);
        return v;
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::UserDefaults> defaults_;
};

// Read through platform::frame because the cases use fractions of a point, such as a width of
// 1000.5, which QWidget's own whole-number geometry cannot hold.
QRectF left_frame(VerticalSplitView& v) {
    return platform::frame(v.left_view());
}
QRectF right_frame(VerticalSplitView& v) {
    return platform::frame(v.right_view());
}

TEST_F(SplitViewTest, NewViewHasDocumentedDefaults) {
    VerticalSplitView v;
    EXPECT_EQ(v.divider_thickness(), 10);
    EXPECT_EQ(v.divider_sensitivity(), 2);
    EXPECT_EQ(v.divider_color(), QColor(Qt::black));
    EXPECT_FALSE(v.autosave_name().has_value());
    EXPECT_FALSE(v.collapsed());
    // A size change before the panes are installed changes nothing and does not crash.
    platform::set_frame(&v, QRectF(0, 0, 500, 300));
    EXPECT_EQ(v.left_view(), nullptr);
}

TEST_F(SplitViewTest, AddViewsTakesInitialWidthsAsMinimums) {
    auto v = make(1000, 600, 200, 799);
    EXPECT_EQ(v->minimum_widths(), (std::pair<double, double>(200, 799)));
    EXPECT_EQ(v->divider_position(), 200);

    VerticalSplitView w;
    w.set_user_defaults(defaults_.get());
    w.set_divider_thickness(1);
    platform::set_frame(&w, QRectF(0, 0, 1000, 600));
    auto* l = new QWidget;
    auto* r = new QWidget;
    // The divider starts at the left pane's right edge, 10 + 200 = 210, and not at its width. The
    // pane is then stretched to begin at 0.
    platform::set_frame(l, QRectF(10, 0, 200, 600));
    platform::set_frame(r, QRectF(0, 0, 500, 600));
    w.add_views(l, r);
    EXPECT_EQ(w.divider_position(), 210);
    EXPECT_EQ(platform::frame(l), QRectF(0, 0, 210, 600));
}

struct MoveCase {
    double width;
    double request;
    double expected;
};

// GoogleTest finds this by the argument's type and prints a failing case in words instead of raw
// bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << "width " << c.width << " request " << c.request;
}

class MoveByResizing : public SplitViewTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveByResizing, FloorsThenBounds) {
    const MoveCase c = GetParam();
    auto v = make(1000, 600, 200, 300);
    // The resize may already move the divider. The explicit move after it is what the case is
    // about, made with the new width in force.
    platform::set_frame_size(v.get(), QSizeF(c.width, 600));
    v->move_divider_to_position_by_resizing_views(c.request);
    EXPECT_DOUBLE_EQ(v->divider_position(), c.expected);
    // The panes stay inside the view, also when the divider stands left of its edge.
    EXPECT_DOUBLE_EQ(left_frame(*v).width(), std::max(0.0, c.expected));
    EXPECT_DOUBLE_EQ(right_frame(*v).x(), std::max(0.0, c.expected + 1));
    EXPECT_DOUBLE_EQ(right_frame(*v).right(), c.width);
}

// With minimums of 200 and 300, the request is rounded down first, 250.9 to 250, then raised to
// 200, then held to the width less 300. That last limit leaves out the divider's thickness and is
// not rounded, so 1000.5 gives 700.5. It also wins over the left minimum: a width of 450 gives
// 150, and 250 gives -50, where the left pane has no width and the right one fills the view.
INSTANTIATE_TEST_SUITE_P(Cases, MoveByResizing,
                         ::testing::Values(MoveCase{1000, 250.9, 250}, MoveCase{1000, 120, 200},
                                           MoveCase{1000, 900, 700}, MoveCase{1000, -5.5, 200},
                                           MoveCase{1000.5, 900, 700.5}, MoveCase{450, 250, 150},
                                           MoveCase{250, 250, -50}));

TEST_F(SplitViewTest, RelativePositionAndResizeRules) {
    auto v = make(1000, 600, 200, 300);
    v->move_divider_to_position_by_resizing_views(250);
    EXPECT_DOUBLE_EQ(*v->relative_divider_position(), 0.25);
    platform::set_frame_size(v.get(), QSizeF(1001, 600));
    // 0.25 × 1001 is 250.25, rounded down to 250.
    v->move_divider_to_relative_position_by_resizing_views(0.25);
    EXPECT_EQ(v->divider_position(), 250);

    platform::set_frame_size(v.get(), QSizeF(1000, 600));
    v->move_divider_to_position_by_resizing_views(250);
    // A plain resize keeps the divider's distance from the left and not its fraction, which would
    // give 256. The right pane takes the rest, 1024 - 251 = 773.
    platform::set_frame_size(v.get(), QSizeF(1024, 600));
    EXPECT_EQ(v->divider_position(), 250);
    EXPECT_EQ(right_frame(*v).width(), 773);
    // The right minimum allows 480 - 300 = 180 at most, and that goes before the left minimum of
    // 200.
    platform::set_frame_size(v.get(), QSizeF(480, 600));
    EXPECT_EQ(v->divider_position(), 180);
}

TEST_F(SplitViewTest, ResizeFloorCanDropOnePoint) {
    // 300 × (246 / 300) comes out a hair below 246.
    auto w = make(300, 600, 100, 50);
    w->move_divider_to_position_by_resizing_views(246);
    // The tiny detour makes the return to 300 a real change of size, so that the divider is worked
    // out again at exactly that width.
    platform::set_frame_size(w.get(), QSizeF(300.0000001, 600));
    platform::set_frame_size(w.get(), QSizeF(300, 600));
    EXPECT_EQ(w->divider_position(), 245);
}

TEST_F(SplitViewTest, RightAlignedGoesBackToItsMaximumOnResize) {
    auto v = make<RightAlignedVerticalSplitView>(1000, 600, 200, 300);
    v->move_divider_to_position_by_resizing_views(500);
    // The divider leaves 500 for the furthest place the right minimum allows, 1200 - 300 = 900.
    // The divider's own point comes off the right pane, which is left with 299.
    platform::set_frame_size(v.get(), QSizeF(1200, 600));
    EXPECT_EQ(v->divider_position(), 900);
    EXPECT_EQ(right_frame(*v), QRectF(901, 0, 299, 600));
}

TEST_F(SplitViewTest, CollapseLeftAndExpand) {
    auto v = make(1000, 600, 200, 400);
    v->move_divider_to_position_by_resizing_views(300);
    v->set_autosave_name(QStringLiteral("T"));
    // Naming the view or moving it may have stored a position, so the entry is removed to show
    // that collapsing stores nothing and expanding does.
    defaults_->remove_object(v->autosave_defaults_key());
    v->collapse_left();
    EXPECT_DOUBLE_EQ(*v->pre_collapse_relative_divider_position(), 0.3);
    // The divider stands its own thickness outside the left edge. The left pane keeps its width of
    // 300 and is moved out to end where the divider begins, at -1.
    EXPECT_EQ(v->divider_position(), -1);
    EXPECT_EQ(left_frame(*v), QRectF(-301, 0, 300, 600));
    EXPECT_EQ(right_frame(*v), QRectF(0, 0, 1000, 600));
    EXPECT_FALSE(defaults_->has_stored_value(v->autosave_defaults_key()));
    EXPECT_FALSE(v->has_tracking_area());

    // A second collapse must not take the divider's place at -1 for the position to go back to;
    // expanding still finds 0.3 and gives 300.
    v->collapse_left();
    v->expand();
    EXPECT_EQ(v->divider_position(), 300);
    EXPECT_TRUE(defaults_->has_stored_value(v->autosave_defaults_key()));

    v->collapse_left();
    platform::set_frame_size(v.get(), QSizeF(1200, 600));
    EXPECT_EQ(right_frame(*v), QRectF(0, 0, 1200, 600));
    EXPECT_LT(left_frame(*v).right(), 0);
    // What is kept over a collapse is the fraction, so after the resize 0.3 × 1200 gives 360 and
    // not the old 300.
    v->expand();
    EXPECT_EQ(v->divider_position(), 360);
}

TEST_F(SplitViewTest, CollapseRight) {
    auto v = make(1000, 600, 200, 400);
    v->move_divider_to_position_by_resizing_views(300);
    v->collapse_right();
    EXPECT_EQ(v->divider_position(), 1000);
    // The right pane keeps the 699 points it had, 1000 - 301, and is moved past the divider,
    // outside the view.
    EXPECT_EQ(right_frame(*v), QRectF(1001, 0, 699, 600));
    EXPECT_EQ(left_frame(*v).width(), 1000);
}

// Packs a map in the form the view reads its stored position from. The stream version is fixed so
// that the bytes do not change with the Qt the tests are built against.
QByteArray archived(const QVariantMap& m) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << m;
    return data;
}

TEST_F(SplitViewTest, NamingLoadsTheStoredFraction) {
    defaults_->set_object(QStringLiteral("VerticalSplitView ChainVsFiles"),
                          archived({{QStringLiteral("DividerPosition"), 0.45}}));
    auto v = make(1000, 600, 200, 400);
    v->move_divider_to_position_by_resizing_views(300);
    v->set_autosave_name(QStringLiteral("ChainVsFiles"));
    EXPECT_EQ(v->divider_position(), 450);

    auto c = make(1000, 600, 200, 400);
    c->move_divider_to_position_by_resizing_views(300);
    c->collapse_left();
    // Naming a collapsed view leaves it collapsed, but the stored 0.45 replaces the 0.3 it would
    // have gone back to.
    c->set_autosave_name(QStringLiteral("ChainVsFiles"));
    EXPECT_EQ(c->divider_position(), -1);
    c->expand();
    EXPECT_EQ(c->divider_position(), 450);

    defaults_->set_object(QStringLiteral("VerticalSplitView Small"),
                          archived({{QStringLiteral("DividerPosition"), 0.1}}));
    auto s = make(1000, 600, 200, 400);
    s->set_autosave_name(QStringLiteral("Small"));
    // The stored 0.1 would be 100 points, so the left minimum of 200 holds for loaded positions
    // too.
    EXPECT_EQ(s->divider_position(), 200);
}

TEST_F(SplitViewTest, UnreadableOrImpossibleStoredPositionIsIgnored) {
    const QString key = QStringLiteral("VerticalSplitView Bad");
    // In turn: bytes that are no map, a fraction above 1, one that is no number, a bool in place
    // of a number, a map without the entry, and a string where bytes are expected. The divider
    // must stay at 300 and the stored value must stay as it was.
    const QList<QVariant> bad = {QVariant(QByteArray("garbage")),
                                 QVariant(archived({{QStringLiteral("DividerPosition"), 7.5}})),
                                 QVariant(archived({{QStringLiteral("DividerPosition"), qQNaN()}})),
                                 QVariant(archived({{QStringLiteral("DividerPosition"), false}})),
                                 QVariant(archived({{QStringLiteral("Other"), 0.5}})),
                                 QVariant(QStringLiteral("0.5"))};
    for (const QVariant& value : bad) {
        defaults_->set_object(key, value);
        auto v = make(1000, 600, 200, 400);
        v->move_divider_to_position_by_resizing_views(300);
        v->set_autosave_name(QStringLiteral("Bad"));
        EXPECT_EQ(v->divider_position(), 300);
        EXPECT_EQ(defaults_->object_for_key(key), value) << "not stored again";
    }
}

TEST_F(SplitViewTest, StoredRecordsClaimingMoreThanTheyHoldAreIgnoredUnread) {
    // One entry "D" whose value is a list claiming 0xFFFFFFF0 items (room for them alone would
    // be about 137 GB), one whose key claims 0xFFFFFFF0 bytes, and a count of two billion.
    const QByteArray huge_list = QByteArray::fromHex("00000001"
                                                     "000000020044"
                                                     "0000000900"
                                                     "fffffff0");
    const QByteArray huge_key = QByteArray::fromHex("00000001fffffff00044");
    const QByteArray huge_count = QByteArray::fromHex("7fffffff000000000000000000");
    const QString key = QStringLiteral("VerticalSplitView Hostile");
    // Each record is only a few bytes long, so its claim can be turned down by comparing it with
    // what is there. The divider staying at 300 shows that nothing was loaded.
    for (const QByteArray& record : {huge_list, huge_key, huge_count}) {
        defaults_->set_object(key, record);
        auto v = make(1000, 600, 200, 400);
        v->move_divider_to_position_by_resizing_views(300);
        v->set_autosave_name(QStringLiteral("Hostile"));
        EXPECT_EQ(v->divider_position(), 300) << record.toHex().toStdString();
    }
}

TEST_F(SplitViewTest, ZeroWidthNeverStoresAnUndefinedFraction) {
    auto v = make(1000, 600, 200, 400);
    v->set_autosave_name(QStringLiteral("Zero"));
    v->move_divider_to_position_by_resizing_views(300);
    const QVariant before = defaults_->object_for_key(v->autosave_defaults_key());
    // At width 0 the fraction would be a division by zero. The view then has no fraction at all,
    // and the record stored for 300 stays untouched.
    platform::set_frame_size(v.get(), QSizeF(0, 600));
    EXPECT_EQ(defaults_->object_for_key(v->autosave_defaults_key()), before);
    EXPECT_FALSE(v->relative_divider_position().has_value());
    // Collapsing and expanding without a fraction must not leave a position that is no number,
    // which would spread to the panes at the next resize.
    v->collapse_left();
    v->expand();
    platform::set_frame_size(v.get(), QSizeF(1000, 600));
    EXPECT_TRUE(std::isfinite(v->divider_position()));
    EXPECT_EQ(defaults_->object_for_key(v->autosave_defaults_key()).typeId(),
              QMetaType::QByteArray);
}

TEST_F(SplitViewTest, HitBandAroundTheDivider) {
    auto v = make(1000, 600, 230, 300);
    v->set_divider_sensitivity(2);
    // The band reaches from 230 - 2 = 228, which belongs to it, to the far side of the divider
    // plus 2, 230 + 1 + 2 = 233.
    EXPECT_TRUE(v->point_in_divider({228, 10}));
    EXPECT_TRUE(v->point_in_divider({232.5, 10}));
    EXPECT_FALSE(v->point_in_divider({227.5, 10}));
    EXPECT_FALSE(v->point_in_divider({233.5, 10}));
}

TEST_F(SplitViewTest, DraggingWithTheMouse) {
    auto v = make(1000, 600, 230, 300);
    v->set_autosave_name(QStringLiteral("Drag"));
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    // A press 2 points into the left pane still catches the divider.
    QTest::mousePress(v->childAt(228, 100), Qt::LeftButton, {},
                      v->childAt(228, 100)->mapFrom(v.get(), QPoint(228, 100)));
    // The press went to the left pane's widget, in that widget's coordinates, and still has to
    // start the view's drag. The tracking area is gone until the release.
    EXPECT_TRUE(v->divider_dragging());
    EXPECT_FALSE(v->has_tracking_area());
    QTest::mouseMove(v.get(), QPoint(300, 100));
    EXPECT_EQ(v->divider_position(), 300);
    v->mouse_dragged({300.7, 100});
    EXPECT_EQ(v->divider_position(), 300);
    // Past the left minimum the divider stops there.
    QTest::mouseMove(v.get(), QPoint(10, 100));
    EXPECT_EQ(v->divider_position(), 230);
    QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_FALSE(v->divider_dragging());
    EXPECT_TRUE(v->has_tracking_area());
    // Letting go records the fraction for a later collapse, 230 / 1000.
    EXPECT_DOUBLE_EQ(*v->pre_collapse_relative_divider_position(), 0.23);
    EXPECT_TRUE(defaults_->has_stored_value(v->autosave_defaults_key()));

    // While collapsed a press in the band starts nothing.
    v->collapse_left();
    // The divider stands at -1 now, so its band would reach from -3 to 2 and take in this point.
    // It is the collapsed state that keeps the drag from starting.
    v->mouse_down({0, 10});
    EXPECT_FALSE(v->divider_dragging());
}

} // namespace

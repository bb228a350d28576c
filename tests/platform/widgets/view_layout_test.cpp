// Frames, autoresizing and declarative layouts.
#include "platform/view_geometry.h"
#include "platform/view_layout.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace platform;

namespace {

// Checks how view frames, autoresizing masks and declarative layouts come out on Qt widgets. The
// geometry tests give a parent and child their frames, join them with add_subview, resize the
// parent and compare the child's frame or Qt geometry. The layout tests use small subclasses whose
// layout() runs once, when view() or menu() is first asked for. Parent hands its own log to
// Recording, so a single list shows the order in which elements are built and styled.
struct MaskCase {
    unsigned mask;
    QRectF expected; // child (10, 10, 50, 30) in a 100 x 100 view grown to 200 x 160
};

// gtest calls this to describe a failing parameter, which it would otherwise print as raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "mask " << c.mask;
}

class Autoresize : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Autoresize, SplitsTheChangeAmongFlexibleParts) {
    QWidget parent;
    // The change is measured from this size, so both frames and the mask have to be in place
    // before the resize.
    set_frame(&parent, QRectF(0, 0, 100, 100));
    auto* child = new QWidget;
    set_frame(child, QRectF(10, 10, 50, 30));
    add_subview(&parent, child);
    set_autoresizing_mask(child, GetParam().mask);
    set_frame_size(&parent, QSizeF(200, 160));
    // QRectF compares approximately, which the expectation in thirds relies on.
    EXPECT_EQ(frame(child), GetParam().expected);
}

// The parent gains 100 in width and 60 in height, and each axis splits its gain equally among its
// flexible parts, whatever their sizes. With both x margins and the width flexible, each takes 100
// / 3, so x becomes 43.33 and the width 83.33.
INSTANTIATE_TEST_SUITE_P(
    Masks, Autoresize,
    ::testing::Values(MaskCase{ViewNotSizable, QRectF(10, 10, 50, 30)},
                      MaskCase{ViewWidthSizable | ViewHeightSizable, QRectF(10, 10, 150, 90)},
                      MaskCase{ViewMinXMargin, QRectF(110, 10, 50, 30)},
                      MaskCase{ViewMinXMargin | ViewMaxXMargin, QRectF(60, 10, 50, 30)},
                      MaskCase{ViewMinXMargin | ViewWidthSizable | ViewMaxXMargin,
                               QRectF(10 + 100.0 / 3, 10, 50 + 100.0 / 3, 30)},
                      MaskCase{ViewMinYMargin | ViewMaxYMargin, QRectF(10, 40, 50, 30)},
                      MaskCase{ViewMaxYMargin | ViewHeightSizable, QRectF(10, 10, 50, 60)}));

TEST(ViewGeometry, UnflippedFramesMeasureFromTheBottom) {
    QWidget parent;
    set_frame(&parent, QRectF(0, 0, 100, 100));
    auto* child = new QWidget;
    set_frame(child, QRectF(10, 20, 30, 40));
    add_subview(&parent, child);
    // Qt's y is the parent's height less the frame's y and height: 100 - 20 - 40 = 40, and 200 -
    // 20 - 40 = 140 once the parent has grown.
    EXPECT_EQ(child->geometry(), QRect(10, 40, 30, 40));
    // Growing the parent keeps the child's distance from the bottom.
    set_frame_size(&parent, QSizeF(100, 200));
    EXPECT_EQ(child->geometry(), QRect(10, 140, 30, 40));
    // Flipping leaves the frame's numbers alone but reads y = 20 from the top, and the Qt geometry
    // must follow without a resize.
    set_flipped(&parent, true);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(to_view_point(&parent, QPointF(5, 5)), QPointF(5, 5));
}

TEST(ViewGeometry, SizesPropagateWhileHiddenAndViewsKeepTheirShownState) {
    QWidget parent; // never shown
    set_frame(&parent, QRectF(0, 0, 100, 100));
    auto* child = new QWidget;
    set_frame(child, QRectF(0, 0, 100, 100));
    set_autoresizing_mask(child, ViewWidthSizable);
    add_subview(&parent, child);
    set_frame_size(&parent, QSizeF(300, 100));
    EXPECT_EQ(frame(child).width(), 300);
    // Qt hides a widget when its parent changes, so add_subview must leave the child unhidden,
    // both here and when it is added again.
    EXPECT_FALSE(child->isHidden());
    remove_from_superview(child);
    EXPECT_EQ(superview(child), nullptr);
    EXPECT_TRUE(subviews(&parent).isEmpty());
    add_subview(&parent, child);
    EXPECT_FALSE(child->isHidden());
    EXPECT_EQ(subviews(&parent).size(), 1);
    delete child;
    EXPECT_TRUE(subviews(&parent).isEmpty());
}

class Recording : public Layout {
public:
    // Belongs to the parent layout and must outlive the build, since the styles write through it.
    std::vector<QString>* log;
    explicit Recording(std::vector<QString>* l) : log(l) {}
    int built = 0;

protected:
    void layout() override {
        ++built;
        set_frame_size(view(), QSizeF(100, 100));
        // The style runs once the element has joined the view, so it counts itself: 1 for a, 2 for
        // b.
        add<QWidget>(QStringLiteral("a"), [this] {
            log->push_back(QStringLiteral("a_style ") + QString::number(subviews(view()).size()));
            EXPECT_EQ(current_element(), get_view(QStringLiteral("a")));
            EXPECT_EQ(current_layout(), this);
            set_frame(0, 0, 50, 20);
        });
        add<QLabel>(QStringLiteral("b"), [this] {
            log->push_back(QStringLiteral("b_style ") + QString::number(subviews(view()).size()));
            set_frame(0, 40, 10, 10);
            // Replaces the x of 0 set just before with 0 + 50 + 5 = 55, while y stays 40.
            place_right_of(QStringLiteral("a"), 5);
            set_size(Length::percent(100, -31), 10);
        });
        // Makes an element that can be looked up by name but is put into no superview.
        create<QWidget>(QStringLiteral("c"), {});
    }
};

class Parent : public Layout {
public:
    std::vector<QString> log;
    Recording* child = nullptr;

protected:
    void layout() override {
        set_frame_size(view(), QSizeF(200, 100));
        // The child's own layout() finishes before this style runs, so its log entries come first.
        // The percentages count from this view's 200 x 100 and give the child 100 x 100.
        child = add_layout<Recording>(
            QStringLiteral("child"),
            [this] {
                log.push_back(QStringLiteral("child_style"));
                set_size(Length::percent(50), Length::percent(100));
            },
            &log);
    }
};

// A label centred by flexible margins (or filling a centred group) keeps the centre of its
// superview through any run of resizes: shrinking below the label's own size, odd sizes, growing
// back. The Qt geometry, what the user sees, stays centred within a pixel.
TEST(ViewGeometry, ACentredLabelKeepsItsCentreAfterAnyResize) {
    QWidget zone;
    set_frame(&zone, QRectF(0, 0, 0, 0));
    auto* group = new QWidget;
    // Centred on the origin, which is the centre of an empty zone. Equal margin shares then keep
    // it centred: at width 440 x is -100 + 220 = 120, and at width 150 it is -25.
    set_frame(group, QRectF(-100, -20, 200, 40));
    set_autoresizing_mask(group, ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin);
    add_subview(&zone, group);
    auto* label = new QLabel(QStringLiteral("Drag file(s) here"));
    label->setAlignment(Qt::AlignCenter);
    set_frame(label, QRectF(0, 0, 200, 40));
    set_autoresizing_mask(label, ViewWidthSizable | ViewHeightSizable);
    add_subview(group, label);
    const QSizeF sizes[] = {{440, 400}, {790, 512},   {439, 450}, {150, 30},  {1, 1},
                            {743, 368}, {2560, 1400}, {441, 451}, {974, 450}, {790, 512}};
    // The same widgets go through every size, so an error left by one resize would carry into the
    // next.
    for (const QSizeF& size : sizes) {
        set_frame_size(&zone, size);
        const QRectF f = frame(group);
        EXPECT_DOUBLE_EQ(f.center().x(), size.width() / 2) << size.width();
        EXPECT_DOUBLE_EQ(f.center().y(), size.height() / 2) << size.height();
        const QRect shown(label->mapTo(&zone, QPoint(0, 0)), label->size());
        // Qt geometry has whole pixels while frames keep fractions: a width of 439 has its centre
        // at 219.5.
        EXPECT_LE(std::abs(shown.x() + shown.width() / 2.0 - size.width() / 2), 1.0)
            << size.width();
        EXPECT_LE(std::abs(shown.y() + shown.height() / 2.0 - size.height() / 2), 1.0)
            << size.height();
    }
}

TEST(Layout, BuildsOnceAndStylesEachElementAsItIsAdded) {
    Parent p;
    QWidget* root = p.view();
    EXPECT_EQ(p.view(), root);
    // Stays null until layout() has run, so this shows that view() built the parent.
    ASSERT_NE(p.child, nullptr);
    EXPECT_EQ(p.child->built, 1);
    EXPECT_EQ(p.log, (std::vector<QString>{QStringLiteral("a_style 1"), QStringLiteral("b_style 2"),
                                           QStringLiteral("child_style")}));
    // Looking up a child layout answers the layout; its view is in the parent.
    EXPECT_EQ(p.get(QStringLiteral("child")).layout, p.child);
    EXPECT_EQ(superview(p.child->view()), root);
    EXPECT_EQ(frame(p.child->view()), QRectF(0, 0, 100, 100));
    EXPECT_EQ(frame(p.child->get_view(QStringLiteral("b"))), QRectF(55, 40, 100 - 31, 10));
    EXPECT_EQ(superview(p.child->get_view(QStringLiteral("c"))), nullptr);
    EXPECT_EQ(Layout::current_element(), nullptr);
}

class Items : public MenuLayout {
protected:
    void layout() override {
        add_item(QStringLiteral("Find & Replace"));
        add_separator();
        add_item(QStringLiteral("Numbers"));
    }
};

TEST(MenuLayout, BuildsOnceWithPlainTitles) {
    Items items;
    QMenu* m = items.menu();
    EXPECT_EQ(items.menu(), m);
    // Counted after two menu() calls, so items added a second time would show here.
    ASSERT_EQ(m->actions().size(), 3);
    // Qt takes a single & in an action's text as a mnemonic marker, so a literal one has to be
    // doubled.
    EXPECT_EQ(m->actions()[0]->text(), QStringLiteral("Find && Replace"));
    EXPECT_TRUE(m->actions()[0]->shortcut().isEmpty());
    EXPECT_TRUE(m->actions()[1]->isSeparator());
}

} // namespace

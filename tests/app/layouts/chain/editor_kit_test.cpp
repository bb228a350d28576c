// The kit every editor is built with: the row builders' places, sizes and resizing rules, the
// metrics an including layout may change, and the editor base's order of construction.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"
#include "app/models/vantler_actions/vantler_action_factory.h"
#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"
#include "platform/view_geometry.h"
#include "support/qt_printers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Builds a small form with the shared row builders, then checks the rectangles they give it at
// several window sizes and under changed metrics. Form adds its elements under string ids, and a
// builder that takes an anchor names an id added earlier; the tests look the same ids up once view
// has built the form. Sheet reuses that form with two metrics overridden, and ProbeEditor records
// whether the action is there during set-up and during layout. The root gets its size before any
// rectangle is read, since the stretching controls take their width from it.
class Form : public platform::Layout, public ChainLayoutHelpers {
public:
    // The rectangle is relative to the element's parent, so comparing two of them assumes that
    // both sit directly in the form.
    QRect at(const char* id) const { return get_view(QString::fromLatin1(id))->geometry(); }
    template <class T> T* get(const char* id) const {
        return get_view_as<T>(QString::fromLatin1(id));
    }

protected:
    // The order of the add calls matters: an anchor has to exist when the builder beside or below
    // it runs, so a row cannot move above the one it hangs on.
    void layout() override {
        add<QLabel>(QStringLiteral("a_label"), [this] { label_at_top(QStringLiteral("A:")); });
        add<QLineEdit>(QStringLiteral("a_field"), [this] { text_field_right_of(id("a_label")); });
        add<QLabel>(QStringLiteral("b_label"),
                    [this] { label(QStringLiteral("B:"), id("a_label")); });
        add<platform::PopUpButton>(QStringLiteral("b_pop_up"),
                                   [this] { pop_up_right_of(id("b_label")); });
        add<QLabel>(QStringLiteral("c_label"),
                    [this] { label(QStringLiteral("C:"), id("b_label")); });
        add<QLineEdit>(QStringLiteral("c_field"),
                       [this] { character_position_field_right_of(id("c_label")); });
        add<platform::Stepper>(QStringLiteral("c_stepper"),
                               [this] { character_position_stepper_right_of(id("c_field")); });
        add<platform::SegmentedControl>(QStringLiteral("c_side"), [this] {
            character_position_direction_segmented_control_right_of(id("c_stepper"));
        });
        add<QLabel>(QStringLiteral("d_label"),
                    [this] { label(QStringLiteral("D:"), id("c_label")); });
        add<QLineEdit>(QStringLiteral("d_field"),
                       [this] { stepper_text_field_right_of(id("d_label")); });
        add<platform::Stepper>(QStringLiteral("d_stepper"),
                               [this] { stepper_right_of(id("d_field")); });
        add<QCheckBox>(QStringLiteral("e_box"),
                       [this] { checkbox(QStringLiteral("E"), id("d_field")); });
        // e_box hangs under a field and f_box under a check box, so both gaps of the checkbox
        // builder are covered: 24 and 20.
        add<QCheckBox>(QStringLiteral("f_box"),
                       [this] { checkbox(QStringLiteral("F"), id("e_box")); });
        add<QLabel>(QStringLiteral("g_label"),
                    [this] { label(QStringLiteral("G:"), id("f_box")); });
        add<platform::SegmentedControl>(QStringLiteral("g_side"),
                                        [this] { position_control_style(id("g_label")); });
        // Anchored on g_label like g_side before it: one goes to the label's right, the other
        // below it.
        add<QLineEdit>(QStringLiteral("tokens"), [this] { token_text_field_below(id("g_label")); });
        add<QLabel>(QStringLiteral("drag"), [this] { token_list_label_below(id("tokens")); });
        add<QLabel>(QStringLiteral("loose"), [this] { label(QStringLiteral("Loose")); });
    }

private:
    static QString id(const char* s) { return QString::fromLatin1(s); }
};

// A sheet that changes two metrics: the builders follow.
class Sheet : public Form {
public:
    // The builders read the metrics through virtual calls, so overriding them is enough to move
    // the rows that Form lays out.
    double row_spacing() const override { return 19; }
    double label_x() const override { return 22; }
};

// Reckoned from the height because QRect::bottom is one less than top plus height. Halving rounds
// down: top 5 and height 17 give 13.
int centre(const QRect& r) {
    return r.top() + r.height() / 2;
}

// One pixel of slack, since two heights of different parity have no common whole-pixel centre.
void expect_centred_on(const QRect& control, const QRect& anchor, const char* what) {
    EXPECT_LE(std::abs(centre(control) - centre(anchor)), 1) << what;
}

TEST(EditorKit, RowBuildersPlaceEachElementByTheOneAddedBefore) {
    Form form;
    QWidget* root = form.view(); // built at zero size, as an editor is
    // The size comes after the build, so the widths checked below result from the resizing rules
    // and not from a width known while building.
    platform::set_frame(root, QRectF(0, 0, 300, 400));
    // The label column and its rows.
    EXPECT_EQ(form.at("a_label"), QRect(18, 5, 90, form.at("a_label").height()));
    // Neighbours are compared in pairs, so a failure names the row where the spacing breaks. With
    // a_label at 5 the others land at 29, 53 and 77.
    for (const auto& [upper, lower] :
         {std::pair{"a_label", "b_label"}, std::pair{"b_label", "c_label"},
          std::pair{"c_label", "d_label"}}) {
        EXPECT_EQ(form.at(lower).left(), 18);
        EXPECT_EQ(form.at(lower).width(), 90);
        EXPECT_EQ(form.at(lower).top(), form.at(upper).top() + 24) << lower;
    }
    // Controls start 5 right of the column and stretch to 20 from the right edge.
    for (const char* id : {"a_field", "b_pop_up", "c_field", "d_field"})
        EXPECT_EQ(form.at(id).left(), 113) << id;
    // QRect::right is the last pixel inside, so 1 is added to get the edge: 300 - 20 = 280. The
    // same holds for the other right and bottom edges below.
    EXPECT_EQ(form.at("a_field").right() + 1, 280);
    EXPECT_EQ(form.at("b_pop_up").right() + 1, 280);
    expect_centred_on(form.at("a_field"), form.at("a_label"), "field beside its label");
    expect_centred_on(form.at("b_pop_up"), form.at("b_label"), "pop-up beside its label");
    // A position row: field, stepper and direction control.
    EXPECT_EQ(form.at("c_field").right() + 1, 300 - 152);
    // At width 300 the field runs from 113 to 148, the stepper begins at 148 without a gap, and
    // the direction control follows 2 after the stepper.
    EXPECT_EQ(form.at("c_stepper").left(), form.at("c_field").right() + 1);
    EXPECT_EQ(form.at("c_side").left(), form.at("c_stepper").right() + 1 + 2);
    expect_centred_on(form.at("c_stepper"), form.at("c_field"), "stepper beside its field");
    EXPECT_NE(platform::formatter(form.get<QLineEdit>("c_field")), nullptr)
        << "a position field reads whole numbers";
    auto* stepper = form.get<platform::Stepper>("c_stepper");
    EXPECT_EQ(stepper->min_value(), 0);
    EXPECT_EQ(stepper->max_value(), 1000000000000LL);
    EXPECT_FALSE(stepper->value_wraps());
    auto* side = form.get<platform::SegmentedControl>("c_side");
    ASSERT_EQ(side->segment_count(), 2);
    EXPECT_EQ(side->selected_segment(), 0);
    EXPECT_EQ(side->label(0), QStringLiteral(u"\u27A1 abc"));
    EXPECT_EQ(side->tag_for_segment(1), 1);
    // A field with room for a stepper, and the stepper at its right edge.
    EXPECT_EQ(form.at("d_field").right() + 1, 300 - 36);
    EXPECT_EQ(form.at("d_stepper").left(), form.at("d_field").right() + 1);
    // Check boxes: a row under a field, a little less under a check box.
    EXPECT_EQ(form.at("e_box").top(), form.at("d_field").top() + 24);
    EXPECT_EQ(form.at("e_box").left(), form.at("d_field").left());
    EXPECT_EQ(form.at("f_box").top(), form.at("e_box").top() + 20);
    EXPECT_EQ(form.at("g_side").left(), form.at("g_label").right() + 1 + 4);
    // The token field and the palette's title under it.
    EXPECT_EQ(form.at("tokens").left(), 20);
    EXPECT_EQ(form.at("tokens").height(), 100);
    EXPECT_EQ(form.at("tokens").right() + 1, 280);
    EXPECT_EQ(form.at("tokens").top(), form.at("g_label").bottom() + 1 + 6);
    EXPECT_EQ(form.at("drag").top(), form.at("tokens").bottom() + 1 + 10);
    EXPECT_EQ(form.at("drag").left(), 20);
    EXPECT_EQ(form.get<QLabel>("drag")->text(), QStringLiteral("Drag elements to format field:"));
    EXPECT_EQ(form.at("drag").width(), form.get<QLabel>("drag")->sizeHint().width())
        << "as wide as its text, not the label column";
    EXPECT_EQ(form.at("loose").left(), 18) << "a label without a row has its look, not a row";

    // Wider by 100: stretching controls follow, steppers and position controls keep to the
    // right edge, labels, check boxes and the path's direction control keep their places.
    std::map<std::string, QRect> before;
    for (const char* id : {"a_label", "a_field", "b_pop_up", "c_field", "c_stepper", "c_side",
                           "d_field", "d_stepper", "e_box", "g_side", "tokens"})
        before[id] = form.at(id);
    platform::set_frame(root, QRectF(0, 0, 400, 400));
    // adjusted moves the right edge alone, so equality also proves that left, top and height
    // stayed; translated, in the next loop, moves both edges and so proves the width.
    for (const char* id : {"a_field", "b_pop_up", "c_field", "d_field", "tokens"})
        EXPECT_EQ(form.at(id), before[id].adjusted(0, 0, 100, 0)) << id;
    for (const char* id : {"c_stepper", "c_side", "d_stepper"})
        EXPECT_EQ(form.at(id), before[id].translated(100, 0)) << id;
    for (const char* id : {"a_label", "e_box", "g_side"})
        EXPECT_EQ(form.at(id), before[id]) << id;
    // Taller: everything keeps its distance to the top edge.
    platform::set_frame(root, QRectF(0, 0, 400, 500));
    EXPECT_EQ(form.at("a_label").top(), 5);
}

TEST(EditorKit, AnIncludingLayoutChangesTheMetricsTheBuildersRead) {
    Sheet sheet;
    // The overrides are in force because view runs after Sheet is fully constructed; a build
    // started in a base constructor would not reach them.
    platform::set_frame(sheet.view(), QRectF(0, 0, 300, 400));
    EXPECT_EQ(sheet.at("a_label").left(), 22);
    EXPECT_EQ(sheet.at("b_label").left(), 22);
    EXPECT_EQ(sheet.at("b_label").top(), sheet.at("a_label").top() + 19);
    // 15 is 4 less than the row spacing of 19, just as 20 is 4 less than 24: the gap follows
    // row_spacing.
    EXPECT_EQ(sheet.at("f_box").top(), sheet.at("e_box").top() + 15);
    // 117 instead of 113: the control column moves with label_x.
    EXPECT_EQ(sheet.at("a_field").left(), 22 + 90 + 5);
}

class ProbeEditor : public VantlerActionLayout, public ChainLayoutHelpers {
public:
    int vantler_height() const override { return 75; }
    // Both flags start opposite to the value the test expects, so a hook that never runs fails the
    // test.
    bool action_set_in_setup = true;
    bool action_set_in_style = false;

protected:
    // An override must not read the action here, as it is stored only afterwards; what depends on
    // it belongs in layout.
    void setup_fields() override { action_set_in_setup = action() != nullptr; }
    void layout() override {
        add<QLabel>(QStringLiteral("label"), [this] {
            action_set_in_style = action() != nullptr;
            label_at_top(QStringLiteral("X:"));
        });
    }
};

TEST(EditorKit, SetUpRunsBeforeTheActionIsStoredAndTheFormAfterTheConstructor) {
    auto action =
        VantlerActionLayout::VantlerActionPtr(VantlerActionFactory::find_and_replace_action());
    // setup_fields has to reach ProbeEditor's override. A virtual call from the base constructor
    // would miss it and leave the flag true.
    auto editor = VantlerActionLayout::create<ProbeEditor>(action);
    auto* probe = static_cast<ProbeEditor*>(editor.get());
    EXPECT_FALSE(probe->action_set_in_setup);
    EXPECT_EQ(editor->action(), action);
    // Creating the editor stops short of building its form; the view call below does that.
    EXPECT_FALSE(editor->is_built());
    editor->view();
    EXPECT_TRUE(probe->action_set_in_style);
}

} // namespace

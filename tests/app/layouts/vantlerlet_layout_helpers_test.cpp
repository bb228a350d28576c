// Sheet form rows: the title 13 points from the top, rows 38 points apart, controls right of
// their labels reaching to 20 points from the right edge.
#include "app/layouts/vantlerlets/vantlerlet_layout_helpers.h"
#include "platform/view_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Derives from both the layout and the helpers so that the steps below can call label(),
// text_field_right_of() and the like directly on the view being added.
class Form : public platform::Layout, public VantlerletLayoutHelpers {
protected:
    QWidget* make_root() override {
        auto* root = new QWidget();
        // The expectations come from this fixed size: controls end at 370 - 20 = 350, and the
        // title's top edge lies at 174 - 13 = 161.
        platform::set_frame(root, QRectF(0, 0, 370, 174));
        return root;
    }
    void layout() override {
        add<QLabel>(QStringLiteral("title"), [this] { label_at_top(QStringLiteral("Title")); });
        add<QLabel>(QStringLiteral("icon_label"), [this] {
            label(QStringLiteral("Icon:"));
            // Pins the first row at a known height after label() has run, so the other rows can be
            // checked against 100.
            set_origin_y(100);
        });
        add<QComboBox>(QStringLiteral("pop_up"),
                       [this] { regular_size_pop_up_right_of(QStringLiteral("icon_label")); });
        // The second argument names the row above, which puts this label at 100 - 38 = 62.
        add<QLabel>(QStringLiteral("name_label"),
                    [this] { label(QStringLiteral("Name:"), QStringLiteral("icon_label")); });
        add<QLineEdit>(QStringLiteral("field"),
                       [this] { text_field_right_of(QStringLiteral("name_label")); });
    }
};

TEST(VantlerletLayoutHelpers, FormRows) {
    Form form;
    form.view();
    const auto frame = [&](const char* id) {
        return platform::frame(form.get_view(QString::fromLatin1(id)));
    };
    EXPECT_DOUBLE_EQ(frame("title").x(), 18);
    // Heights are measured upwards from the bottom, so y plus height is the top edge.
    EXPECT_DOUBLE_EQ(frame("title").y() + frame("title").height(), 174 - 13);
    EXPECT_DOUBLE_EQ(frame("name_label").y(), 100 - 38);
    EXPECT_DOUBLE_EQ(frame("pop_up").y(), 100 - 5);
    EXPECT_DOUBLE_EQ(frame("pop_up").x(), frame("icon_label").right() + 5);
    EXPECT_DOUBLE_EQ(frame("pop_up").right(), 370 - 20);
    EXPECT_DOUBLE_EQ(frame("field").y(), 100 - 38 - 2);
    EXPECT_DOUBLE_EQ(frame("field").right(), 370 - 20);
}

} // namespace

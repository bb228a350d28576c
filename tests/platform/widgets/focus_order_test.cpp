// Tab in reading order: the toolbar's controls before the panes, the panes from left to right,
// whatever order the controls were made in; a form's own loop walked as one stretch; collapsed,
// hidden and disabled controls passed over; the walk comes round to where it began both ways;
// and the focus frame shows exactly while its control has the focus.
#include "platform/focus_frame.h"
#include "platform/focus_order.h"
#include "platform/key_view_loop.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Window {
    platform::ReadingOrderMainWindow window;
    QList<QWidget*> expected; // the stops, in the order a reader meets them
    QWidget* collapsed_field = nullptr;
    QWidget* late = nullptr;

    Window() {
        window.resize(900, 500);
        auto* central = new QWidget;
        window.setCentralWidget(central);
        // The panes are made right to left; the toolbar after them.
        auto* right = new QWidget(central);
        right->setGeometry(600, 0, 300, 460);
        auto* middle = new QWidget(central);
        middle->setGeometry(-300, 0, 300, 460); // collapsed: pushed out to the left
        collapsed_field = new QLineEdit(middle);
        auto* left = new QWidget(central);
        left->setGeometry(0, 0, 600, 460);

        auto* bar_button = new QPushButton(QStringLiteral("Below"), left);
        bar_button->setGeometry(10, 420, 80, 30);
        auto* list = new QListWidget(left);
        list->setGeometry(0, 0, 600, 400);
        auto* hidden = new QPushButton(QStringLiteral("Hidden"), left);
        hidden->setGeometry(100, 420, 80, 30);
        hidden->hide();
        auto* disabled = new QPushButton(QStringLiteral("Off"), left);
        disabled->setGeometry(200, 420, 80, 30);
        disabled->setEnabled(false);

        // A form whose loop runs against the order its controls were made in.
        auto* form = new platform::KeyViewLoopView(right);
        form->setGeometry(0, 0, 300, 200);
        auto* second = new QLineEdit(form);
        second->setGeometry(10, 50, 200, 24);
        auto* first = new QLineEdit(form);
        first->setGeometry(10, 10, 200, 24);
        auto* third = new QCheckBox(form);
        third->setGeometry(10, 90, 200, 24);
        form->set_next_key_view(first, second);
        form->set_next_key_view(second, third);
        form->set_next_key_view(third, first);
        // A list of items in a scroll area: the list, then what its items hold.
        auto* area = new QScrollArea(right);
        area->setGeometry(0, 210, 300, 240);
        auto* items = new QWidget;
        items->resize(280, 600);
        items->setFocusPolicy(Qt::StrongFocus);
        platform::set_holds_tab_stops(items);
        auto* deep = new QPushButton(QStringLiteral("Deep"), items);
        deep->setGeometry(10, 550, 80, 30); // below what the area shows
        area->setWidget(items);

        auto* toolbar = new QToolBar;
        window.addToolBar(toolbar);
        auto* tools = new QWidget;
        tools->setFixedSize(800, 34);
        toolbar->addWidget(tools);
        // Side by side at slightly different heights, made right to left.
        QList<QToolButton*> buttons;
        for (int i = 2; i >= 0; --i) {
            auto* b = new QToolButton(tools);
            b->setFocusPolicy(Qt::TabFocus);
            b->setGeometry(10 + 100 * i, 2 + 2 * ((i + 1) % 3), 30, 24 + 2 * i);
            buttons.prepend(b);
        }
        expected << buttons[0] << buttons[1] << buttons[2] << list << bar_button << first << second
                 << third << items << deep;
        window.show();
        // Made last, seen in the middle of the left pane's bottom row.
        late = new QPushButton(QStringLiteral("Late"), left);
        late->setGeometry(300, 420, 80, 30);
        late->show();
        expected.insert(expected.indexOf(bar_button) + 1, late);
    }
};

TEST(FocusOrder, StopsComeInReadingOrderWhateverOrderTheyWereMadeIn) {
    Window w;
    EXPECT_EQ(platform::tab_stops(&w.window), w.expected);
    EXPECT_FALSE(platform::tab_stops(&w.window).contains(w.collapsed_field))
        << "a collapsed pane is passed over";
}

TEST(FocusOrder, TabAndShiftTabWalkTheStopsAndComeRoundToTheStart) {
    Window w;
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    };
    w.expected.first()->setFocus();
    for (qsizetype i = 1; i <= w.expected.size(); ++i)
        EXPECT_EQ(press(Qt::Key_Tab), w.expected[i % w.expected.size()]) << "Tab " << i;
    for (qsizetype i = w.expected.size() - 1; i >= 0; --i)
        EXPECT_EQ(press(Qt::Key_Backtab), w.expected[i]) << "Shift+Tab to " << i;
    // A control scrolled out of sight comes into view when Tab reaches it.
    auto* area = w.window.findChild<QScrollArea*>();
    area->verticalScrollBar()->setValue(0);
    w.expected[w.expected.size() - 2]->setFocus();
    EXPECT_EQ(press(Qt::Key_Tab), w.expected.last());
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

TEST(FocusFrame, ShowsExactlyWhileItsControlHasTheFocus) {
    QWidget window;
    auto* list = new QListWidget(&window);
    auto* field = new QLineEdit(&window);
    field->move(0, 200);
    platform::show_focus_frame(list);
    QWidget* frame = platform::focus_frame_of(list);
    ASSERT_NE(frame, nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    EXPECT_FALSE(frame->isVisible());
    list->setFocus();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), list->rect());
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    list->resize(150, 90);
    EXPECT_EQ(frame->geometry(), list->rect());
    field->setFocus();
    EXPECT_FALSE(frame->isVisible());
}

} // namespace

// The window toolbar: items by identifier from its delegate, flexible spaces, and the one item
// kept in the middle whatever stands on either side of it.
#include "platform/toolbar.h"

#include <QAction>
#include <QMainWindow>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// Makes a fixed-size widget item for "wide" and plain actions for names that start with "button".
// The toolbar shows them in the sequence given by order.
class Delegate : public platform::ToolbarDelegate {
public:
    QStringList order;
    // Read when the item is made, so a change shows only after reload_items().
    int widget_width = 200;
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar&) override { return order; }
    QStringList toolbarAllowedItemIdentifiers(platform::Toolbar&) override { return order; }
    QStringList toolbarSelectableItemIdentifiers(platform::Toolbar&) override { return {}; }
    QAction* toolbar_itemForItemIdentifier(platform::Toolbar&, const QString& identifier,
                                           bool) override {
        if (identifier == QLatin1String("wide")) {
            auto* item = new QWidgetAction(nullptr);
            auto* view = new QWidget();
            // A fixed size keeps the layout from stretching the view, so its measured place
            // depends on the spacing alone.
            view->setFixedSize(widget_width, 20);
            item->setDefaultWidget(view);
            return item;
        }
        if (identifier.startsWith(QLatin1String("button")))
            return new QAction(identifier, nullptr);
        // A null item makes the toolbar leave the identifier out.
        return nullptr;
    }
};

// A view may sit inside another widget of the toolbar, so its own geometry would be relative to
// that one. mapTo() needs the toolbar to be an ancestor of the view.
QRect geometry_in(const QWidget* view, const QWidget* toolbar) {
    return QRect(view->mapTo(toolbar, QPoint(0, 0)), view->size());
}

TEST(Toolbar, ShowsTheDelegatesItemsAndSkipsWhatItDoesNotMake) {
    QMainWindow window;
    Delegate delegate;
    delegate.order = {QStringLiteral("button1"), platform::Toolbar::FlexibleSpaceItemIdentifier,
                      QStringLiteral("unknown"), QStringLiteral("wide")};
    auto* toolbar = new platform::Toolbar(QStringLiteral("Bar"), &window);
    toolbar->set_delegate(&delegate);
    toolbar->reload_items();
    window.addToolBar(toolbar);
    EXPECT_EQ(toolbar->objectName(), QStringLiteral("Bar"));
    // Neither the flexible space nor the unknown name is listed: only items the delegate made are.
    EXPECT_EQ(toolbar->shown_item_identifiers(),
              (QStringList{QStringLiteral("button1"), QStringLiteral("wide")}));
    QAction* button = toolbar->item_with_identifier(QStringLiteral("button1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(toolbar->view_for_item(button), nullptr);
    // A widget item follows its action's enabled state.
    QAction* wide = toolbar->item_with_identifier(QStringLiteral("wide"));
    // Set on the action and read from the view, which shows that the state is passed on.
    wide->setEnabled(false);
    EXPECT_FALSE(toolbar->view_for_item(wide)->isEnabled());
    // The flexible space pushes what follows it to the far end.
    window.resize(800, 200);
    window.show();
    const QRect w = geometry_in(toolbar->view_for_item(wide), toolbar);
    // In 800 pixels a 200 pixel item at the far end starts near 600; the bound of 500 leaves room
    // for margins.
    EXPECT_GT(w.left(), 500);
}

TEST(Toolbar, KeepsTheCentredItemInTheMiddleWhileThereIsRoom) {
    QMainWindow window;
    Delegate delegate;
    // One item on the left, four on the right.
    delegate.order = {QStringLiteral("button1"), platform::Toolbar::FlexibleSpaceItemIdentifier,
                      QStringLiteral("wide"),    platform::Toolbar::FlexibleSpaceItemIdentifier,
                      QStringLiteral("button2"), QStringLiteral("button3"),
                      QStringLiteral("button4"), QStringLiteral("button5")};
    auto* toolbar = new platform::Toolbar(QStringLiteral("Bar"), &window);
    toolbar->set_delegate(&delegate);
    toolbar->set_centered_item_identifier(QStringLiteral("wide"));
    toolbar->reload_items();
    window.addToolBar(toolbar);
    window.show();
    // With one button on the left and four on the right, merely sharing the free space equally
    // would put the item left of the middle. The 2 pixels allow for rounding.
    for (int width : {1200, 1000, 900}) {
        window.resize(width, 200);
        const QRect centred = geometry_in(
            toolbar->view_for_item(toolbar->item_with_identifier(QStringLiteral("wide"))), toolbar);
        EXPECT_NEAR(centred.center().x(), toolbar->width() / 2, 2) << width;
    }
    // Too narrow for the middle: it moves aside for the items beside it, which never overlap.
    delegate.widget_width = 500;
    // Reloading makes the item again at the new width, so it is looked up afresh below. Centred in
    // 760 pixels, a 500 pixel item would leave just 130 on each side, too little for the four
    // buttons.
    toolbar->reload_items();
    window.resize(760, 200);
    const QRect centred = geometry_in(
        toolbar->view_for_item(toolbar->item_with_identifier(QStringLiteral("wide"))), toolbar);
    const QRect left = geometry_in(
        toolbar->view_for_item(toolbar->item_with_identifier(QStringLiteral("button1"))), toolbar);
    const QRect right = geometry_in(
        toolbar->view_for_item(toolbar->item_with_identifier(QStringLiteral("button2"))), toolbar);
    // Compares with the nearest neighbour on each side, button1 and button2, since those are what
    // it would run into first.
    EXPECT_LT(left.right(), centred.left());
    EXPECT_LT(centred.right(), right.left());
}

} // namespace

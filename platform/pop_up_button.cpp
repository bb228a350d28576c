/*
 * Keeps one action of a QMenu as the current choice, paints its title in a combo box look or
 * through a cell, and opens the menu on a left press, Space or Down. The selection is set by
 * select_item, or to a default by set_menu, and both emit selection_changed. A choice by the user
 * goes through choose, which selects first and then emits activated, so a slot of activated
 * already sees the new selection. The menu runs inside open_menu, which returns only once the menu
 * has closed.
 */
#include "platform/pop_up_button.h"

#include "platform/accessibility.h"
#include "platform/menu_validation.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace platform {

namespace {
const char* const kRepresentedObject = "platform_represented_object";
}

void set_represented_object(QAction* item, const QVariant& object) {
    item->setProperty(kRepresentedObject, object);
}

// An item that never had an object set gives an invalid QVariant.
QVariant represented_object(const QAction* item) {
    return item->property(kRepresentedObject);
}

PopUpButton::PopUpButton(QWidget* parent) : QAbstractButton(parent) {
    install_accessibility();
    setFocusPolicy(Qt::StrongFocus);
}

PopUpButton::~PopUpButton() {
    delete cell_;
    // A menu with a parent is left to that parent. A menu destroyed elsewhere reads as null
    // through the QPointer, so it is not deleted twice.
    if (menu_ && !menu_->parent())
        delete menu_.data();
}

void PopUpButton::set_menu(QMenu* menu) {
    if (menu_ == menu)
        return;
    if (menu_ && !menu_->parent())
        delete menu_.data();
    menu_ = menu;
    selected_ = nullptr;
    if (menu_) {
        install_menu_validation(menu_);
        // An item pressed while the menu is not open (assistive technology presses the items
        // it lists) is a choice as well.
        connect(menu_, &QMenu::triggered, this, [this, menu](QAction* item) {
            // While open_menu runs the menu, the choice comes back from exec; taking it here too
            // would emit activated twice. A replaced menu that lives on under its parent can still
            // signal, hence the test against menu_.
            if (!menu_open_ && menu == menu_ && items().contains(item))
                choose(item);
        });
        // The first item that is no separator is the default; a menu without one leaves nothing
        // selected.
        for (QAction* a : menu_->actions())
            if (!a->isSeparator()) {
                selected_ = a;
                break;
            }
    }
    update();
    Q_EMIT selection_changed();
}

QList<QAction*> PopUpButton::items() const {
    return menu_ ? menu_->actions() : QList<QAction*>();
}

int PopUpButton::index_of_selected_item() const {
    return selected_ ? static_cast<int>(items().indexOf(selected_.data())) : -1;
}

// An index out of range, such as -1, clears the selection.
void PopUpButton::select_item_at_index(int index) {
    const QList<QAction*> all = items();
    select_item(index >= 0 && index < all.size() ? all[index] : nullptr);
}

QAction* PopUpButton::selected_item() const {
    return selected_;
}

void PopUpButton::select_item(QAction* item) {
    if (selected_ == item)
        return;
    selected_ = item;
    update();
    Q_EMIT selection_changed();
}

int PopUpButton::selected_tag() const {
    return selected_ ? menu_item_tag(selected_) : -1;
}

void PopUpButton::select_item_with_tag(int tag) {
    // With duplicate tags the first item in menu order wins.
    for (QAction* a : items())
        if (!a->isSeparator() && menu_item_tag(a) == tag) {
            select_item(a);
            return;
        }
    select_item(nullptr); // no item with that tag: none is shown
}

int PopUpButton::index_of_item_with_represented_object(const QVariant& object) const {
    const QList<QAction*> all = items();
    for (int i = 0; i < all.size(); ++i)
        if (represented_object(all[i]) == object)
            return i;
    return -1;
}

QString PopUpButton::title_of_selected_item() const {
    return selected_ ? menu_item_title(selected_) : QString();
}

void PopUpButton::set_cell(PopUpButtonCell* cell) {
    if (cell_ == cell)
        return;
    delete cell_;
    cell_ = cell;
    update();
}

QSize PopUpButton::sizeHint() const {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QFontMetrics fm = fontMetrics();
    int w = 0;
    // Measured over all items, not just the selected one, so the width does not depend on the
    // selection.
    for (QAction* a : items())
        w = std::max(w, fm.horizontalAdvance(menu_item_title(a)));
    const QSize content(w, fm.height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, this);
}

void PopUpButton::choose(QAction* item) {
    if (!item || item->isSeparator())
        return;
    select_item(item);
    Q_EMIT activated(item);
}

void PopUpButton::pop_up_menu() {
    open_menu();
}

void PopUpButton::open_menu() {
    if (!menu_ || menu_open_)
        return;
    // exec runs its own event loop, in which the button may be destroyed; after that no member may
    // be touched.
    QPointer<PopUpButton> self(this);
    menu_open_ = true;
    QAction* chosen = menu_->exec(mapToGlobal(QPoint(0, height())), selected_);
    if (!self)
        return;
    // Cleared before choose, so that a slot reacting to the choice can open the menu again.
    menu_open_ = false;
    if (chosen)
        choose(chosen);
    setDown(false);
}

void PopUpButton::paintEvent(QPaintEvent*) {
    if (cell_) {
        QPainter painter(this);
        cell_->draw_with_frame(painter, QRectF(rect()), *this);
        return;
    }
    QStylePainter sp(this);
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.currentText = title_of_selected_item();
    sp.drawComplexControl(QStyle::CC_ComboBox, opt);
    sp.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void PopUpButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The base class is not called for the left button, so its own press handling stays out;
        // setDown only gives the pressed look, which open_menu ends after the menu closes.
        setDown(true);
        open_menu();
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void PopUpButton::keyPressEvent(QKeyEvent* event) {
    // Both keys mean something else to the base class, a click and a move between buttons, so they
    // are taken before it sees them.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Down) {
        open_menu();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace platform

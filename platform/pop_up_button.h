#pragma once
// A pop-up button: a closed control showing the title of its selected menu item, opening its menu
// on a click. Items are counted as in the menu, separators included. `activated` follows every
// choice the user makes, also of the item already selected. A cell may take over the drawing of
// the closed control.
#include <QAbstractButton>
#include <QPointer>
#include <QVariant>

#include <QAction>
#include <QMenu>

namespace platform {

class PopUpButton;

class PopUpButtonCell {
public:
    virtual ~PopUpButtonCell() = default;
    virtual void draw_with_frame(QPainter& painter, const QRectF& frame,
                                 const PopUpButton& control) = 0;
};

void set_represented_object(QAction* item, const QVariant& object);
QVariant represented_object(const QAction* item);

class PopUpButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ index_of_selected_item WRITE select_item_at_index NOTIFY
                   selection_changed)
    Q_PROPERTY(
        int selectedTag READ selected_tag WRITE select_item_with_tag NOTIFY selection_changed)
public:
    explicit PopUpButton(QWidget* parent = nullptr);
    ~PopUpButton() override;

    // The menu of items; the button keeps a menu that has no parent.
    void set_menu(QMenu* menu);
    QMenu* menu() const { return menu_; }
    // Items of the menu, separators included.
    QList<QAction*> items() const;

    int index_of_selected_item() const; // -1 when none
    void select_item_at_index(int index);
    QAction* selected_item() const;
    void select_item(QAction* item);
    int selected_tag() const; // -1 when none
    void select_item_with_tag(int tag);
    int index_of_item_with_represented_object(const QVariant& object) const;
    QString title_of_selected_item() const;

    // Takes ownership of the cell.
    void set_cell(PopUpButtonCell* cell);
    PopUpButtonCell* cell() const { return cell_; }

    QSize sizeHint() const override;

    // Chooses `item` as the user would (for tests and keyboard use).
    void choose(QAction* item);
    // Opens the menu under the button, as a click does; returns when it closes.
    void pop_up_menu();

Q_SIGNALS:
    void activated(QAction* item);
    void selection_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open_menu();
    QPointer<QMenu> menu_;
    QPointer<QAction> selected_;
    // While the menu is open here its choice is taken from its run, not from its signal.
    bool menu_open_ = false;
    PopUpButtonCell* cell_ = nullptr;
};

} // namespace platform

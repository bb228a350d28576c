#pragma once
// A view whose controls can be linked into a Tab order of their own: each control names the one
// that Tab moves to (its next key view), and Shift-Tab follows the links backwards. A form linked
// into a closed loop keeps Tab inside itself, whatever else the window holds. Where the focus is
// on no linked control, Tab goes on through the window as usual.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace platform {

class KeyViewLoopView : public QWidget {
    Q_OBJECT
public:
    explicit KeyViewLoopView(QWidget* parent = nullptr);

    // Tab from `view` (or from a widget inside it) moves to `next`; nullptr removes the link.
    void set_next_key_view(QWidget* view, QWidget* next);
    QWidget* next_key_view(QWidget* view) const;
    // The view whose next key view is `view`.
    QWidget* previous_key_view(QWidget* view) const;

    // The linked view that holds `widget` (the widget itself or one of its ancestors up to
    // here), or nullptr.
    QWidget* linked_view_holding(QWidget* widget) const;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> links_;
};

// The nearest KeyViewLoopView that holds `view`, or nullptr.
KeyViewLoopView* key_view_loop_of(QWidget* view);

} // namespace platform

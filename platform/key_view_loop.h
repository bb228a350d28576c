#pragma once
// A view whose controls can be linked into a Tab order of their own: each control names the one
// that Tab moves to (its next key view), and Shift-Tab follows the links backwards. A form linked
// into a closed loop is walked in the loop's order from its first view; past its last view Tab
// goes on through the window, so the form is one stretch of the window's Tab order. Where the
// focus is on no linked control, Tab goes on through the window as usual.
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
    // Where the loop starts: the view whose link was made first (nullptr without links). Tab
    // coming into the view lands here, and Tab from the view before it (the last of a closed
    // loop) leaves the view for the rest of the window, as Shift+Tab from here does.
    QWidget* first_key_view() const;

    // The linked view that holds `widget` (the widget itself or one of its ancestors up to
    // here), or nullptr.
    QWidget* linked_view_holding(QWidget* widget) const;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // Tab past the loop's end (or Shift+Tab before its start): on to the rest of the window.
    bool leave(bool next);

    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> links_;
};

// The nearest KeyViewLoopView that holds `view`, or nullptr.
KeyViewLoopView* key_view_loop_of(QWidget* view);

} // namespace platform

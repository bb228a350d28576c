#pragma once
// Tab and Shift+Tab in reading order: the stops of a window are its controls that take the focus
// by Tab, top to bottom and, side by side, left to right (so a toolbar comes before the panes
// under it and the panes follow each other from left to right), whenever and in whatever order
// they were made. A view linked into a loop of its own (KeyViewLoopView) gives its stops in the
// order of its links, from the first one. Hidden, disabled and collapsed (zero-sized) controls,
// and the insides of a stop, are not stops; a stop that holds stops of its own (a list of
// editors) says so with set_holds_tab_stops().
#include <QList>
#include <QMainWindow>

namespace platform {

// The stops inside `root` (not `root` itself), in reading order.
QList<QWidget*> tab_stops(QWidget* root);

// Moves the focus of `window` to the stop after (or before) the one holding the focus, from the
// last round to the first; with no stop holding the focus, to the first (or last) stop. False
// when the window has no stop.
bool focus_next_in_reading_order(QWidget* window, bool next);

// Ends the edit of the control that has the focus inside `window` (a field writes back what was
// typed when it gives up the focus), then gives the focus back to it when it is still there to
// take it, so a keyboard user goes on from the same control. False when no control of `window`
// had the focus.
bool commit_focused_edit(QWidget* window);

// `view` is a stop and its stops follow it.
void set_holds_tab_stops(QWidget* view, bool holds = true);

// A main window whose Tab order is its reading order, and where Shift+F10 opens the focused
// control's context menu, as the Menu key does (at the current row of a list).
class ReadingOrderMainWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace platform

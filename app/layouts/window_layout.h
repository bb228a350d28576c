#pragma once
// The layout of the single main window. It owns the window's undo manager, the one undo manager
// of the program, which exists before (and without) the window itself.
#include "app/lib/singleton.h"
#include "platform/undo_manager.h"

#include <QPointer>

class QMainWindow;

class WindowLayout : public Singleton<WindowLayout> {
public:
    platform::UndoManager& undo_manager() { return undo_manager_; }

    // The main window, built on first request (on the main thread).
    QMainWindow* view();

private:
    friend class Singleton<WindowLayout>;
    WindowLayout() = default;
    platform::UndoManager undo_manager_;
    QPointer<QMainWindow> window_;
};

#pragma once
// The main window's interface side as the controllers reach it: the window itself, the toolbar's
// status control, the application's images, and the facts of the main layout the controllers
// read. Controllers sit below the views and layouts and never include them; the program installs
// the window layout's answer at start-up. Without one (tests) there is no window, no chain pane
// and no file list on screen.
#include <QIcon>
#include <QString>

class QWidget;
class ToolbarStatusItem;
class VantlerletsSidebar;

class MainWindowViews {
public:
    virtual ~MainWindowViews() = default;

    // The main window, built on first request; prompts and sheets are attached to it.
    virtual QWidget* main_window() = 0;
    // A new status control for the toolbar, owned by `parent`.
    virtual ToolbarStatusItem* make_status_item(QWidget* parent) = 0;
    // The application's image of that name; a null icon when there is none.
    virtual QIcon image_named(const QString& name) = 0;
    // The main layout's chain pane: shows or hides it; whether it is shown.
    virtual void toggle_chain() = 0;
    virtual bool chain_shown() = 0;
    virtual void show_chain_view() = 0;
    virtual void hide_chain_view() = 0;
    // Whether the files slot of the main layout shows the file list (not the drop zone).
    virtual bool file_list_shown() = 0;
    // Hides the shared preview window when it shows, else shows it and makes it active.
    virtual void toggle_quick_look_panel() {}
    // The main layout's presets sidebar; none before the window is built.
    virtual VantlerletsSidebar* vantlerlets_sidebar() { return nullptr; }

    // The installed views; nullptr before the program installs them.
    static MainWindowViews* current();
    // Installs `views` (not owned; kept until the process ends or another is installed).
    static void set_current(MainWindowViews* views);
};

#pragma once
// The layout of the single main window. Its undo manager is the one undo manager of the program
// (kept by UndoManager, so it exists before and without the window). The window is built on the
// first request, with the main layout in it, and kept until the process ends.
#include "app/controllers/main_window_views.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "app/lib/singleton.h"
#include "app/lib/undo_manager.h"

#include <QPointer>
#include <QString>

#include <QMainWindow>
class QWidget;
class MainLayout;

// It is also the main window's interface side as the controllers reach it (MainWindowViews),
// installed at start-up.
class WindowLayout : public Singleton<WindowLayout>,
                     public NotifierAndListener,
                     public MainWindowViews {
public:
    inline static const QString& DidLayoutNotification = notification_names::DidLayoutNotification;
    static constexpr int WINDOW_WIDTH = 1021;
    static constexpr int WINDOW_HEIGHT = 564;
    // The key under which the window's frame is kept.
    inline static const QString FrameAutosaveName = QStringLiteral("VantlerWindow");
    // The program's name as the build records it (never translated).
    static QString bundle_name();

    platform::UndoManager& undo_manager() { return UndoManager::undo_manager(); }

    // The main window, built on first request (on the main thread); view() is the same window.
    QMainWindow* window();
    QMainWindow* view() { return window(); }
    bool is_built() const { return window_ != nullptr; }

    // The main layout; nullptr before the window is built.
    MainLayout* main_layout() const { return main_layout_; }
    // The window's content view (the central widget) once built.
    QWidget* content_view() const { return content_view_; }

    // Writes the window's frame under its autosave name now.
    void save_frame();
    // Brings the window inside the available area of a present screen (done when it is first
    // shown and when a screen goes away); on a screen smaller than the window's minimum, the
    // minimum gives way.
    void fit_to_screen();
    // The content's minimum: the three panes' widths by 450 points.
    static QSize minimum_content_size();

    // MainWindowViews
    QWidget* main_window() override { return window(); }
    ToolbarStatusItem* make_status_item(QWidget* parent) override;
    QIcon image_named(const QString& name) override;
    void toggle_chain() override;
    bool chain_shown() override;
    void show_chain_view() override;
    void hide_chain_view() override;
    bool file_list_shown() override;
    void toggle_quick_look_panel() override;
    VantlerletsSidebar* vantlerlets_sidebar() override;

private:
    friend class Singleton<WindowLayout>;
    WindowLayout() = default;
    void layout();
    void main_layout_style();
    void restore_frame();

    QPointer<QMainWindow> window_;
    QPointer<QWidget> content_view_;
    MainLayout* main_layout_ = nullptr;
    bool frame_restored_ = false;
};

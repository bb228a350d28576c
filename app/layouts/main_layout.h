#pragma once
// The content of the main window: the presets sidebar, the chain pane and the files slot side by
// side in two nested split views. The chain pane starts hidden; showing and hiding it is announced
// every time. The other parts reach the panes' layouts through it by identifier.
#include "app/kit/layout_helpers.h"
#include "app/kit/swappable.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/view_layout.h"

#include <QPointer>

class VerticalSplitView;

class MainLayout : public platform::Layout,
                   public LayoutHelpers,
                   public Swappable,
                   public NotifierAndListener {
    Q_OBJECT
public:
    static constexpr int CHAIN_SIDEBAR_WIDTH = 304;
    static constexpr int FILES_WIDTH = 440;
    inline static const QString& VantlerletChainToggled =
        notification_names::VantlerletChainToggled;

    explicit MainLayout(QObject* parent = nullptr);
    ~MainLayout() override;

    bool vantlerlet_chain_shown() const;
    void show_chain_view();
    void hide_chain_view();
    void toggle_chain();

    QWidget* current_view() const { return current_view_; }
    void set_current_view(QWidget* view) { current_view_ = view; }

    VerticalSplitView* main_split_view() const;
    VerticalSplitView* sub_split_view() const;

    // Handler of the window layout's "DidLayoutNotification": names the split views, which
    // loads their stored divider positions.
    void layout_complete(const Notification& notification);

    // The files slot makes room for the info panel before it comes in, and gives it back once it
    // has gone.
    void make_room_for_info_panel();
    void info_panel_hidden();

protected:
    QWidget* make_root() override { return nullptr; }
    void layout() override;

private:
    double files_slot_width() const;
    // Widens the window by up to `by` points within its screen; answers by how much.
    int grow_window(int by);
    void main_split_view_style();
    void vantlerlets_layout_style();
    void sub_split_view_style();
    void chain_sidebar_layout_style();
    void drop_zone_layout_style();
    void split_view_style();

    QPointer<QWidget> current_view_;
};

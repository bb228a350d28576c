#pragma once
// The files area while the list holds files: the file table on the left and the info panel on
// the right, in a split view whose right pane slides out of sight and back. The panel starts
// collapsed, so the table fills the area until the user asks for the panel.
#include "platform/view_layout.h"

class FilesListLayout;
class InfoPanelLayout;
class RightAlignedVerticalSplitView;

class FilesLayout : public platform::Layout {
    Q_OBJECT
public:
    static constexpr int LIST_WIDTH = 300;
    static constexpr int INFO_PANEL_WIDTH = 300;

    using platform::Layout::Layout;

    RightAlignedVerticalSplitView* files_split_view() const;
    FilesListLayout* files_list_layout() const;
    InfoPanelLayout* info_panel_layout() const;

    void toggle_info_panel();
    void show_info_panel();
    void hide_info_panel();
    bool info_panel_shown() const;
    // The width the area needs while the panel is shown: the table's and the panel's minimums.
    static constexpr int width_with_info_panel() { return LIST_WIDTH + INFO_PANEL_WIDTH; }

Q_SIGNALS:
    // Just before the panel comes in (the area can still be given the room it needs), and once
    // it has gone.
    void info_panel_will_show();
    void info_panel_hidden();

protected:
    void layout() override;

private:
    void files_list_layout_style();
    void info_panel_layout_style();
    void files_split_view_style();

    bool shown_once_ = false;
};

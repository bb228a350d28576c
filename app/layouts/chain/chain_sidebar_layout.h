#pragma once
// The chain pane: a box in the control background colour holding, from the top down, the check
// box "Show when Vantlerlet selected", a 1-point line, the scrolling chain list and an action bar
// with the add and remove buttons. The chain controller does all the wiring; the layouts hold no
// state of their own. The pane is what the chain controller reaches of it (ChainPane).
#include "app/controllers/chain_pane.h"
#include "app/layouts/chain/chain_layout_helpers.h"
#include "platform/view_layout.h"

#include <QCheckBox>

class CollectionView;
class QAbstractButton;

class ChainActionBarLayout : public platform::Layout, public LayoutHelpers {
    Q_OBJECT
public:
    static constexpr int BOTTOM_BUTTON_LENGTH = 18;
    using platform::Layout::Layout;

    QAbstractButton* add_button();
    QAbstractButton* remove_button();

protected:
    void layout() override;

private:
    void add_button_style();
    void remove_button_style();
    void button_frame(const QRectF& frame);
    friend class ChainSidebarLayout;
    // The buttons as drawn for the designed font.
    QRectF add_button_frame() const;
    QRectF remove_button_frame() const;
    // The buttons grown with the desktop's font.
    void grow_with_font();
};

class ChainSidebarLayout : public platform::Layout, public ChainLayoutHelpers, public ChainPane {
    Q_OBJECT
public:
    using platform::Layout::Layout;

    CollectionView* chain_collection_view();
    QCheckBox* show_chain_checkbox() override;
    ChainActionBarLayout* action_bar();

    // ChainPane
    ChainList* chain_list() override;
    QAbstractButton* add_button() override;
    QAbstractButton* remove_button() override;
    ChainEntryPtr make_entry(const VantlerActionPtr& action) override;

protected:
    QWidget* make_root() override;
    void layout() override;

private:
    void show_chain_checkbox_style();
    void bottom_separator_style();
    void chain_scroll_view_style();
    void chain_collection_view_style();
    void action_bar_style();
    // The action bar, its buttons and the list above it, grown with the desktop's font.
    void grow_with_font();
    double bottom_separator_y_offset() const { return 33; }
};

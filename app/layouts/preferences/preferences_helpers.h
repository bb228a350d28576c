#pragma once
// What the preference panes share: one width and the looks of their captions, explanatory texts
// and check boxes. Each style acts on the element being styled and sets its look and size; the
// pane's own style then places it. A pane's root is flipped, so placements count down from its
// top edge. Texts arrive localised.
#include "app/kit/layout_helpers.h"

#include <QString>

class QWidget;

namespace Preferences {

class Helpers : public LayoutHelpers {
public:
    static constexpr int WIDTH = 520;

protected:
    // A one-line caption, 150 points wide, pinned to the top, right aligned unless asked.
    void label_style(const QString& text, Qt::Alignment alignment = Qt::AlignRight);
    void left_aligned_label_style(const QString& text);
    // A small explanatory text under a control: 300 x 48 points, left aligned, wrapping.
    void detail_text_field_style(const QString& text);
    // A check box as wide as its title needs.
    void checkbox_style(const QString& title);

    // The pane's root: `height` points high, WIDTH wide, fixed size, pinned to the top.
    static void pane_root_style(QWidget* root, int height);
    // The current element's frame from its top-left corner in the pane, at its size now.
    static void place_at(double x, double top);
    static void pinned_to_top();
    // The current element at `x`, its middle level with the middle of `caption` (an element of
    // the layout being built), so their texts stand on one line whatever their heights.
    static void place_level_with(const QString& caption, double x);
};

} // namespace Preferences

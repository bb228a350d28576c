#pragma once
// Shared looks and placements for the layout classes. Each operation acts on the current element,
// the element whose style is running (platform::Layout::current_element()).
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QSize>
#include <QString>

class QAbstractButton;
class QWidget;

class LayoutHelpers {
public:
    static constexpr int WIDE_BUTTON_WIDTH = 20;
    static constexpr int BUTTON_IMAGE_SIZE = 12;
    static constexpr int ACTION_BAR_HEIGHT = 31;

    void disclosure_triangle_properties();
    void action_bar_button(const QString& image_name);
    void wide_action_bar_button(const QString& image_name);
    void separator_style(const QColor& color);
    void label_properties();
    void text_field_properties();
    void small_font();
    void regular_font();
    // Right of the sibling `identifier` (an element of the layout being built), `x_offset` further
    // right, its origin y 2 points below the sibling's and then `y_offset` up; size kept.
    void element_right_of(const QString& identifier, double x_offset = 0, double y_offset = 0);
    int action_button_y_offset() const { return BUTTON_IMAGE_SIZE / 2; }

    // A length drawn for the designed font, grown with the desktop's font.
    static double grown(double length);
    // An action bar's height for the desktop's font.
    static double action_bar_height() { return grown(ACTION_BAR_HEIGHT); }
    // Gives an action bar its height for the desktop's font, and the view that starts where the
    // bar ends gives up what the bar gains, its far edge staying where it is.
    static void grow_action_bar(QWidget* bar, QWidget* beside);
    // Puts an action bar's button at `frame` with an image of `image_size`, both as drawn for the
    // designed font and grown with the desktop's font, so the button and its image stay in
    // proportion to the text around them.
    static void grow_action_bar_button(QAbstractButton* button, const QRectF& frame,
                                       QSize image_size);

    // The gap between a label and the control to its right.
    virtual double label_to_field_spacing() const { return 5; }

    // The application's image of that name (":/images/<name>"), a null icon when there is none.
    static QIcon image_named(const QString& name);
    // A button image drawn as a template, in the button text colour of the moment (so it reads
    // in light and dark alike, greys out when disabled, and every button's picture is of one
    // family): the application's image `bundled_name`, or the icon theme's `standard_name`
    // where the theme has one; pass a standard name only where it means exactly what the button
    // does ("list-add" for adding to a list), and none otherwise.
    static QIcon template_image(const QString& standard_name, const QString& bundled_name);

protected:
    LayoutHelpers() = default;
    virtual ~LayoutHelpers() = default;
};

#pragma once
// The interface's own colours and the file preview size, obtained anew at every call. The named
// colours have a light and a dark value; the one for the current appearance is answered.
#include <QColor>

#include <functional>

class QObject;

class Theme {
public:
    Theme() = delete;

    static QColor control_background_color();
    static QColor sheet_background_color();
    static QColor control_selected_background_color();
    static QColor disabled_color();
    static QColor info_panel_label_color();
    static QColor main_text_color();
    static QColor unemphasized_text_color();
    // The colour of a heading over rows of text (the presets tree's title): the desktop's own
    // secondary text colour where it reads on the view's ground, else the text colour toned
    // down towards the ground, so it is quieter than the rows and still readable in either look.
    static QColor heading_text_color();
    static int file_icon_size();
    static QColor border_color();
    // The background of selected rows in a table that does not have the focus.
    static QColor inactive_selection_color();
    // The background of the selected rows the program draws itself, with the focus: the
    // desktop's selection colour, deepened where its selected text would not read on it.
    static QColor selection_color();
    // The text colour as it is drawn on `ground`: the colour itself where it reads there, else
    // moved as little as it takes to read (at 4.5:1), so a dimmed or quiet text stays quieter
    // than the text around it but never unreadable, in the light look and the dark.
    static QColor readable_text_color(const QColor& text, const QColor& ground);

    // Runs `apply` (which gives widgets their colours from here) now and again whenever the
    // desktop's appearance changes while the program runs, for as long as `context` lives.
    static void follow(QObject* context, std::function<void()> apply);
};

#pragma once
// The editor of the "spreadsheet" action: "Choose File…" picks the comma-separated file of
// current and new names (a sheet on the editor's window, opening on the Desktop every time),
// "Skip Headers" says whether its first line is a header, and "Details…" shows the pairs the
// action holds in a sheet. After a file was chosen the editor announces
// RandomNumbersLayoutRefreshedNotification, so the chain is built anew from the new pairs.
//
// Only a regular file is taken: anything else is refused with a message and changes nothing.
#include "app/layouts/chain/chain_layout_helpers.h"
#include "app/layouts/chain/vantler_action_layout.h"

#include <QPointer>

class QCheckBox;
#include <QFileDialog>
class QPushButton;

class SpreadsheetLayout : public VantlerActionLayout, public ChainLayoutHelpers {
    Q_OBJECT
public:
    int vantler_height() const override { return 99; }

    QPushButton* open_file_button();
    QCheckBox* skip_headers_checkbox();
    QPushButton* show_rows_button();

    // "Choose File…": puts the open panel on the editor's window and returns at once.
    void open_file();
    // "Details…": a new pairs sheet of the action's pairs.
    void show_pairs();
    // What happens when the panel ends with `path` chosen (empty when cancelled).
    void file_chosen(const QString& path);

    // The open panel while it is up.
    QFileDialog* open_panel() const { return panel_; }
    // The folder the panel opens on: the user's Desktop, links resolved (the home folder when
    // there is no Desktop).
    static QString desktop_folder();

protected:
    void layout() override;

private:
    void open_file_button_style();
    void skip_headers_checkbox_style();
    void show_rows_button_style();

    // Places the current element `x` right of and `y` down from the form's top left corner.
    void place_from_top_left(double x, double y);

    QPointer<QFileDialog> panel_;
};

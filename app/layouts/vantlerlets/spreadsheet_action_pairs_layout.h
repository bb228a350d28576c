#pragma once
// The window of the spreadsheet's pairs sheet: a read-only table of current and new names over a
// 35-point bar holding a separator line on its upper edge and OK at its right. The sheet can be
// resized; the table fills everything above the bar.
#include "app/layouts/vantlerlets/vantlerlet_layout_helpers.h"
#include "app/models/vantler_actions/name_pairs.h"
#include "platform/view_layout.h"

class QDialog;
class QPushButton;
class QTableView;

class SpreadsheetActionPairsLayout : public platform::Layout, public VantlerletLayoutHelpers {
    Q_OBJECT
public:
    static constexpr int WIDTH = 370;
    static constexpr int HEIGHT = 370;

    // A column of the table: what its cells show is named by its identifier.
    struct Column {
        QString identifier;
        QString title;
        double width = 0;
        bool editable = false;
        bool hidden = false;
    };

    explicit SpreadsheetActionPairsLayout(const NamePairs& pairs, QObject* parent = nullptr);

    // The sheet window, built with its elements on the first call.
    QDialog* window();
    QTableView* pairs_table();
    QPushButton* confirm_button();
    // The table's columns, in order.
    const QList<Column>& columns() const { return columns_; }

    // Adds a column to the table being styled: its identifier, title, width, and whether its
    // cells can be edited and whether it is hidden.
    void insert_table_column(const QString& identifier, const QString& title, double width,
                             bool editable, bool hidden);

protected:
    const NamePairs& pairs() const { return pairs_; }
    QWidget* make_root() override;
    void layout() override;

    static int button_width() { return 100; }
    static int top_and_bottom_bar_height() { return 35; }

private:
    void container_style();
    void pairs_table_style();
    void bottom_separator_style();
    void confirm_button_style();

    NamePairs pairs_;
    QList<Column> columns_;
};

/*
 * Builds the pairs sheet as a dialog whose one container holds the table, a separator line and the
 * OK button. Each element is added with a lambda that styles it while it is the current element,
 * so the style methods act on current() and make sense only from there. Frames count y upward from
 * the bottom: the bar takes 0 to 35 and the table starts at 35. The column descriptions collect in
 * columns_ while the table is styled, and the cells are left to whoever gives the table a model.
 */
#include "app/layouts/vantlerlets/spreadsheet_action_pairs_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/lib/constants.h"
#include "platform/localized_string.h"
#include "platform/view_geometry.h"

#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using platform::ViewHeightSizable;
using platform::ViewMaxYMargin;
using platform::ViewMinXMargin;
using platform::ViewWidthSizable;

namespace {

// Used in three places that have to agree: the header's own minimum, the widths recorded in
// columns_ and the sharing in resizeEvent.
constexpr int kMinimumColumnWidth = 102;

// The table keeps its columns sharing its width evenly when the sheet is resized, and lets the
// user move the dividers between them.
class PairsTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int old_width = viewport()->width();
        QTableView::resizeEvent(event);
        QHeaderView* header = horizontalHeader();
        const int columns = header->count();
        const int delta = viewport()->width() - old_width;
        // Without this check a table that has no columns yet would divide by zero below.
        if (columns == 0 || delta == 0 || old_width <= 0)
            return;
        for (int c = 0; c < columns; ++c) {
            // The remainder of a growing width goes to the first columns, one point each: 7 points
            // over two columns are shared as 4 and 3.
            const int share = delta / columns + (c < delta % columns ? 1 : 0);
            // A column never goes under the minimum: one at 110 with a share of -20 stops at 102,
            // not 90. The columns can then be wider together than the viewport, which is when the
            // horizontal scroll bar appears.
            header->resizeSection(c, std::max(kMinimumColumnWidth, header->sectionSize(c) + share));
        }
    }
};

} // namespace

SpreadsheetActionPairsLayout::SpreadsheetActionPairsLayout(const NamePairs& pairs, QObject* parent)
    : platform::Layout(parent), pairs_(pairs) {}

// The root has to stay a QDialog, because window() casts view() back to that type without a check.
QWidget* SpreadsheetActionPairsLayout::make_root() {
    auto* dialog = new QDialog();
    dialog->setObjectName(QStringLiteral("spreadsheet_pairs_sheet"));
    dialog->setSizeGripEnabled(true);
    return dialog;
}

QDialog* SpreadsheetActionPairsLayout::window() {
    return static_cast<QDialog*>(view());
}

void SpreadsheetActionPairsLayout::layout() {
    QWidget* root = view();
    root->resize(WIDTH, HEIGHT);
    // The root is given its size twice, once as a Qt widget and once as a platform frame, before
    // any element is placed against it.
    platform::set_frame(root, QRectF(0, 0, WIDTH, HEIGHT));
    // The user's resizes of the sheet reach its elements through their resizing rules.
    platform::follow_qt_size(root);
    auto* container =
        add<ContainerView>(QStringLiteral("container"), [this] { container_style(); });
    within(container, [this] {
        auto* table = add<PairsTable>(QStringLiteral("pairs_table"), [this] {
            // The table is its own scroll view: full width, down to the bar.
            set_resizing_mask(ViewWidthSizable | ViewHeightSizable);
            // With a height of 370 this spans y 35 to 370, 335 points. The frame has to be set
            // before pairs_table_style(), which derives the column widths from it.
            set_frame(0, top_and_bottom_bar_height(), WIDTH, HEIGHT - top_and_bottom_bar_height());
            pairs_table_style();
        });
        table->setFrameShape(QFrame::NoFrame);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        add<QFrame>(QStringLiteral("bottom_separator"), [this] { bottom_separator_style(); });
        add<QPushButton>(QStringLiteral("confirm_button"), [this] { confirm_button_style(); });
    });
}

void SpreadsheetActionPairsLayout::container_style() {
    set_resizing_mask(ViewWidthSizable | ViewHeightSizable);
    set_size(platform::Length::percent(100), platform::Length::percent(100));
    auto* container = static_cast<ContainerView*>(current());
    // The colour is looked up inside the lambda rather than once outside it, so a rerun after a
    // change of appearance picks up the new one.
    Theme::follow(container, [container] {
        container->set_background_color(Theme::sheet_background_color());
    });
}

void SpreadsheetActionPairsLayout::pairs_table_style() {
    auto* table = static_cast<QTableView*>(current());
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed positions keep the columns on screen in the order of columns().
    table->horizontalHeader()->setSectionsMovable(false);
    table->setFocusPolicy(Qt::StrongFocus);
    table->setAttribute(Qt::WA_MacShowFocusRect, false);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
    // A stretched last section would take whatever width is left over instead of the one set by
    // its divider.
    table->horizontalHeader()->setStretchLastSection(false);
    // Half of the table's width each, less the allowance of a file row's height.
    const double width = (platform::frame(table).width() - Constants::FILES_ROW_HEIGHT) / 2;
    insert_table_column(QStringLiteral("name"), platform::localized("Current Name"), width, false,
                        false);
    insert_table_column(QStringLiteral("newName"), platform::localized("New Name"), width, false,
                        false);
}

// Only records the description, with the width raised to the minimum; the header's sections
// themselves come from the table's model. Nothing is looked up first, so inserting an identifier
// twice lists it twice.
void SpreadsheetActionPairsLayout::insert_table_column(const QString& identifier,
                                                       const QString& title, double width,
                                                       bool editable, bool hidden) {
    columns_.append(
        {identifier, title, std::max<double>(kMinimumColumnWidth, width), editable, hidden});
    if (auto* table = qobject_cast<QTableView*>(current()))
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void SpreadsheetActionPairsLayout::bottom_separator_style() {
    // At full width on the bar's upper edge; it stays at the bottom and follows the width.
    set_resizing_mask(ViewWidthSizable | ViewMaxYMargin);
    // Lies at y 35, one point high, on the lowest point of the table's frame.
    set_frame(0, top_and_bottom_bar_height(), WIDTH, 1);
    separator_style(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.4f));
}

// Text and font come before size_to_fit(), since the fitted height depends on both. The fitted
// width is dropped for the fixed 100 points.
void SpreadsheetActionPairsLayout::confirm_button_style() {
    // Stays at the bottom right.
    set_resizing_mask(ViewMinXMargin | ViewMaxYMargin);
    regular_font();
    auto* button = static_cast<QPushButton*>(current());
    button->setObjectName(QStringLiteral("confirm_button"));
    button->setText(platform::localized("OK"));
    size_to_fit();
    // At least 3 points stay free above and below. A button 24 high sits at y 5.5; one 40 high is
    // cut to 29 and sits at y 3. Its x is 370 - 4 - 100 = 266.
    const double height =
        std::min<double>(platform::frame(button).height(), top_and_bottom_bar_height() - 6);
    set_frame(WIDTH - 4 - button_width(), (top_and_bottom_bar_height() - height) / 2,
              button_width(), height);
}

QTableView* SpreadsheetActionPairsLayout::pairs_table() {
    // Called for its effect: the elements exist only once the view has been built, so the lookup
    // by identifier must come after it.
    view();
    return get_view_as<QTableView>(QStringLiteral("pairs_table"));
}

QPushButton* SpreadsheetActionPairsLayout::confirm_button() {
    view();
    return get_view_as<QPushButton>(QStringLiteral("confirm_button"));
}

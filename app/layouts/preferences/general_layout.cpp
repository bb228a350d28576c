/*
 * Builds the General pane top down as rows of caption, control and explanatory text, and hands
 * some of the controls to callers. layout() names each element and gives it a style function; the
 * style sets the look, then the size, then the position, which it often reads from the frame of an
 * element added before. The edition flag decides the pane's height, whether the rename row exists
 * and how far up the logging row sits. Settings go through bindings to the shared defaults
 * controller or the logger, so no copy of them is kept here.
 */
#include "app/layouts/preferences/general_layout.h"

#include "app/core/vt_logger.h"
#include "app/lib/app_mode.h"
#include "app/lib/constants.h"
#include "app/views/truncating_label.h"
#include "platform/bindings.h"
#include "platform/localized_string.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using platform::localized;

namespace Preferences {

namespace {

// The arrangement, as points from the pane's top-left corner. Each control's top is level with
// its caption's (the push button centred on its check box), whatever the natural heights.
constexpr double kLabelX = 24;
// 179: the captions are 150 points wide and so end at 174, with a gap of 5 before the controls.
constexpr double kControlX = kLabelX + 150 + 5;
constexpr double kAddingFilesTop = 24;
// Rows begin at 24, 103 and 182; without the rename row, logging takes 103. The 48-point text
// under the radio buttons starts at 126 and ends at 174, which leaves 8 points before the next
// row.
constexpr double kRowStep = 79;

// This is a shared instance: callers bind to it and must not delete it.
QObject* defaults_controller() {
    return &platform::UserDefaultsController::shared();
}

// The defaults controller is addressed by key path, so a key K is bound as values.K.
QString values(const QString& key) {
    return QStringLiteral("values.") + key;
}

} // namespace

GeneralLayout::GeneralLayout(bool store_edition) : store_edition_(store_edition) {}
GeneralLayout::GeneralLayout() : GeneralLayout(AppMode::mac_app_store()) {}

// view() is called for its effect, not its result: the lookup by name needs the pane to be built
// already. The accessors below follow the same pattern, and their names must match those given in
// layout().
QWidget* GeneralLayout::adding_files_checkbox() {
    view();
    return get_view(QStringLiteral("adding_files_checkbox"));
}

QLabel* GeneralLayout::logging_detail_text() {
    view();
    return get_view_as<QLabel>(QStringLiteral("logging_detail_text"));
}

QAbstractButton* GeneralLayout::logging_path_button() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("logging_path_button"));
}

QAbstractButton* GeneralLayout::logging_show_in_finder_button() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("logging_show_in_finder_button"));
}

QWidget* GeneralLayout::rename_with_radio_buttons() {
    view();
    return get_view(QStringLiteral("rename_with_radio_buttons"));
}

QWidget* GeneralLayout::logging_checkbox() {
    view();
    return get_view(QStringLiteral("logging_checkbox"));
}

// The order of the add calls is part of the geometry, since a style may read only the frames of
// elements named above it: a check box is levelled with its caption, the path text hangs from the
// check box, and the folder button is placed from the path text. The tab loop comes last because
// it looks the controls up by name.
void GeneralLayout::layout() {
    QWidget* root = platform::Layout::view();
    root->setObjectName(QStringLiteral("general_pane"));
    pane_root_style(root, store_edition_ ? STORE_HEIGHT : HEIGHT);
    add<QLabel>(QStringLiteral("adding_files_label"), [this] { adding_files_label_style(); });
    add<QCheckBox>(QStringLiteral("adding_files_checkbox"),
                   [this] { adding_files_checkbox_style(); });
    add<QLabel>(QStringLiteral("adding_files_detail_text"),
                [this] { adding_files_detail_text_style(); });
    // logging_label_style() and setup_next_key_views() test the same flag. The three must agree,
    // or the rows and the tab loop no longer fit the elements that exist.
    if (!store_edition_) {
        add<QLabel>(QStringLiteral("rename_with_label"), [this] { rename_with_label_style(); });
        add<QWidget>(QStringLiteral("rename_with_radio_buttons"),
                     [this] { rename_with_radio_buttons_style(); });
        add<QLabel>(QStringLiteral("rename_with_detail_text"),
                    [this] { rename_with_detail_text_style(); });
    }
    add<QLabel>(QStringLiteral("logging_label"), [this] { logging_label_style(); });
    add<QCheckBox>(QStringLiteral("logging_checkbox"), [this] { logging_checkbox_style(); });
    add<QPushButton>(QStringLiteral("logging_path_button"),
                     [this] { logging_path_button_style(); });
    add<TruncatingLabel>(QStringLiteral("logging_detail_text"),
                         [this] { logging_detail_text_style(); });
    add<QToolButton>(QStringLiteral("logging_show_in_finder_button"),
                     [this] { logging_show_in_finder_button_style(); });
    setup_next_key_views();
}

void GeneralLayout::adding_files_label_style() {
    label_style(localized("Adding files:"));
    place_at(kLabelX, kAddingFilesTop);
}

void GeneralLayout::adding_files_checkbox_style() {
    checkbox_style(localized("Clear file list before adding new files"));
    place_level_with(QStringLiteral("adding_files_label"), kControlX);
    bind_to_object(defaults_controller(), values(Constants::PrefsAutoClearList));
}

void GeneralLayout::adding_files_detail_text_style() {
    detail_text_field_style(
        localized("Press the Shift key while adding files to temporarily invert this feature."));
    // Measured from the box's real top, not the row's, because levelling can put the box slightly
    // above or below 24.
    place_at(kControlX,
             platform::frame(get_view(QStringLiteral("adding_files_checkbox"))).top() + 24);
}

void GeneralLayout::rename_with_label_style() {
    label_style(localized("Rename with:"));
    place_at(kLabelX, kAddingFilesTop + kRowStep);
}

void GeneralLayout::rename_with_radio_buttons_style() {
    // Two radio cells side by side, exactly one chosen; their position is the technique.
    QWidget* matrix = current();
    pinned_to_top();
    // The matrix is the parent of the group and of both cells, so they are destroyed with it.
    auto* group = new QButtonGroup(matrix);
    group->setExclusive(true);
    const QString titles[] = {localized("System"), localized("File manager")};
    // Cells of 100 points, or wider where a title needs it, so no title is cut.
    int x = 0;
    // The index is both the cell's place in the row and its id in the group: 0 for the system, 1
    // for the file manager. The setting is bound to that index, so swapping the cells would change
    // what a stored choice means.
    for (int i = 0; i < 2; ++i) {
        auto* cell = new QRadioButton(titles[i], matrix);
        cell->setObjectName(i == 0 ? QStringLiteral("system_radio")
                                   : QStringLiteral("finder_radio"));
        cell->setFont(QApplication::font());
        cell->setFocusPolicy(Qt::StrongFocus);
        // With hints of 80 and 130 the widths are 100 and 134, so the second cell starts at 100
        // and x ends at 234.
        const int width = std::max(100, cell->sizeHint().width() + 4);
        cell->setGeometry(x, 0, width, 24);
        x += width;
        group->addButton(cell, i);
    }
    // The matrix has to cover both cells or the second would be clipped: 234 in that example,
    // while two cells of 100 still get 225. The size is set before the levelling below, which uses
    // the height.
    platform::set_frame_size(matrix, QSizeF(std::max(225, x), 24));
    place_level_with(QStringLiteral("rename_with_label"), kControlX);
    bind_index_to_object(defaults_controller(), values(Constants::PrefsRenameTechnique));
}

void GeneralLayout::rename_with_detail_text_style() {
    detail_text_field_style(localized("Renaming via the system is considerably faster; via the "
                                      "file manager, each item is renamed through GIO, as the "
                                      "file manager renames it itself."));
    place_at(kControlX, kAddingFilesTop + kRowStep + 23);
}

void GeneralLayout::logging_label_style() {
    label_style(localized("Logging:"));
    place_at(kLabelX, kAddingFilesTop + kRowStep * (store_edition_ ? 1 : 2));
}

void GeneralLayout::logging_checkbox_style() {
    checkbox_style(localized("Write Log File"));
    place_level_with(QStringLiteral("logging_label"), kControlX);
    // Bound to the logger itself, not to the defaults. The path and folder buttons take their
    // enabled state from the same property, so they follow this box.
    bind_to_object(&VTLogger::sharedLogger(), QStringLiteral("enabled"));
}

void GeneralLayout::logging_path_button_style() {
    auto* button = qobject_cast<QPushButton*>(current());
    button->setText(localized("Select\u2026"));
    regular_font();
    button->setFocusPolicy(Qt::StrongFocus);
    pinned_to_top();
    // Taken after the text and font are set, since both change the hint. Only the height is used;
    // the width is fixed at 125.
    const QSize hint = button->sizeHint();
    platform::set_frame_size(button, QSizeF(125, hint.height()));
    const QRectF box = platform::frame(get_view(QStringLiteral("logging_checkbox")));
    // place_at() takes a top, so half the button's height comes off the box's middle: a middle of
    // 190 and a height of 30 give 175.
    place_at(box.right() + 18, box.center().y() - hint.height() / 2.0);
    bind_enabled_to_object(&VTLogger::sharedLogger(), QStringLiteral("enabled"));
}

void GeneralLayout::logging_detail_text_style() {
    // A placeholder that gives the label a line to measure; it stands until a caller sets the text
    // through logging_detail_text().
    detail_text_field_style(QStringLiteral("Path: <PATH>"));
    auto* label = qobject_cast<QLabel*>(current());
    // One line; a long path loses characters in its middle.
    label->setWordWrap(false);
    // Replaces the 48 points of the detail style with the height of one line, so wrapping has to
    // be off before the hint is taken.
    platform::set_frame_size(label, QSizeF(300, label->sizeHint().height()));
    const QRectF box = platform::frame(get_view(QStringLiteral("logging_checkbox")));
    place_at(kControlX, box.top() + 24);
}

void GeneralLayout::logging_show_in_finder_button_style() {
    auto* button = qobject_cast<QToolButton*>(current());
    button->setIcon(template_image(QString(), QStringLiteral("reveal")));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setToolTip(localized("Show in Folder"));
    // The button shows only an icon, so without a name assistive technology would have no text to
    // read.
    button->setAccessibleName(button->toolTip());
    button->setFocusPolicy(Qt::StrongFocus);
    pinned_to_top();
    platform::set_frame_size(button, QSizeF(20, 20));
    const QRectF path = platform::frame(get_view(QStringLiteral("logging_detail_text")));
    // The button's right edge meets the left edge of the path text: 179 - 20 = 159.
    place_at(path.left() - 20, path.top() - 2);
    bind_enabled_to_object(&VTLogger::sharedLogger(), QStringLiteral("enabled"));
}

// Chains the stops in overlapping pairs, four stops in the store edition and six otherwise. Each
// pair starts with the widget that ended the pair before, which is what makes them one sequence.
void GeneralLayout::setup_next_key_views() {
    QList<QWidget*> loop{get_view(QStringLiteral("adding_files_checkbox"))};
    // The matrix pointer is dereferenced below, so this branch may run only when layout() has
    // added the matrix.
    if (!store_edition_) {
        // Into the pair: the chosen cell takes the focus.
        for (QRadioButton* cell :
             get_view(QStringLiteral("rename_with_radio_buttons"))->findChildren<QRadioButton*>())
            loop.append(cell);
    }
    loop << get_view(QStringLiteral("logging_checkbox"))
         << get_view(QStringLiteral("logging_path_button"))
         << get_view(QStringLiteral("logging_show_in_finder_button"));
    for (int i = 0; i + 1 < loop.size(); ++i)
        QWidget::setTabOrder(loop[i], loop[i + 1]);
}

} // namespace Preferences

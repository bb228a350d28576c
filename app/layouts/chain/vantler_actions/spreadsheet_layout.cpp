#include "app/layouts/chain/vantler_actions/spreadsheet_layout.h"

#include "app/layouts/chain/vantler_actions/random_numbers_layout.h"
#include "app/models/vantler_actions/spreadsheet_action.h"
#include "app/views/spreadsheet_action_pairs.h"
#include "platform/csv_reader.h"
#include "platform/focus_frame.h"
#include "platform/localized_string.h"
#include "platform/regular_file.h"
#include "platform/view_geometry.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

using platform::localized;

namespace {
constexpr unsigned kPinnedTopLeft = platform::ViewMaxXMargin | platform::ViewMinYMargin;
} // namespace

void SpreadsheetLayout::layout() {
    add<QPushButton>(QStringLiteral("open_file_button"), [this] { open_file_button_style(); });
    add<QCheckBox>(QStringLiteral("skip_headers_checkbox"),
                   [this] { skip_headers_checkbox_style(); });
    add<QPushButton>(QStringLiteral("show_rows_button"), [this] { show_rows_button_style(); });
}

void SpreadsheetLayout::place_from_top_left(double x, double y) {
    QWidget* e = current_element();
    QRectF f = platform::frame(e);
    const QWidget* form = platform::superview(e);
    const double height = form ? platform::frame(form).height() : 0;
    f.moveLeft(x);
    // Frames measure y upwards from the form's bottom edge.
    f.moveTop(height - y - f.height());
    platform::set_frame(e, f);
}

void SpreadsheetLayout::open_file_button_style() {
    QWidget* e = current_element();
    platform::set_autoresizing_mask(e, kPinnedTopLeft);
    platform::set_frame_size(e, QSizeF(106, 26));
    place_from_top_left(20, 0);
    push_button_style();
    auto* button = static_cast<QPushButton*>(e);
    button->setText(localized("Choose File…"));
    QObject::connect(button, &QPushButton::clicked, this, [this] { open_file(); });
}

void SpreadsheetLayout::skip_headers_checkbox_style() {
    QWidget* e = current_element();
    platform::set_autoresizing_mask(e, kPinnedTopLeft);
    place_from_top_left(135, 21.5);
    // The title reads the same in every language.
    checkbox_style(QStringLiteral("Skip Headers"));
    // Sizing to the title keeps the top edge where it was placed.
    place_from_top_left(135, 21.5);
    bind_to_object(bound_action(), QStringLiteral("skip_headers"));
}

void SpreadsheetLayout::show_rows_button_style() {
    QWidget* e = current_element();
    platform::set_autoresizing_mask(e, kPinnedTopLeft);
    small_font();
    auto* button = static_cast<QPushButton*>(e);
    button->setAutoDefault(false);
    // Only its title shows.
    button->setFlat(true);
    platform::set_frame_size(e, QSizeF(106, 26));
    // Right under "Choose File…", clear of its frame.
    place_from_top_left(20, 26);
    button->setText(localized("Details…"));
    // A flat button draws no focus of its own.
    platform::show_focus_frame(button);
    // Without a file there are no rows to show.
    auto* spreadsheet = dynamic_cast<SpreadsheetAction*>(action().get());
    button->setEnabled(spreadsheet && !spreadsheet->pairs().toMap().isEmpty());
    QObject::connect(button, &QPushButton::clicked, this, [this] { show_pairs(); });
}

QString SpreadsheetLayout::desktop_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QFileInfo info(desktop);
    if (!desktop.isEmpty() && info.isDir())
        return info.canonicalFilePath();
    return QFileInfo(QDir::homePath()).canonicalFilePath();
}

void SpreadsheetLayout::open_file() {
    if (panel_)
        return;
    auto* panel = new QFileDialog(view()->window());
    panel->setObjectName(QStringLiteral("open_panel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // Opens on the Desktop every time, whichever folder was used last.
    panel->setDirectory(desktop_folder());
    // The extension in any letter case; folders are entered, never chosen. The pattern that
    // matches every case is hidden: the list shows the plain one.
    panel->setOption(QFileDialog::HideNameFilterDetails);
    panel->setNameFilter(localized("Spreadsheets (*.csv) (*.[cC][sS][vV])"));
    panel_ = panel;
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList chosen = panel->selectedFiles();
        file_chosen(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.constLast()
                                                                     : QString());
    });
    panel->open();
}

void SpreadsheetLayout::file_chosen(const QString& path) {
    if (path.isEmpty())
        return;
    auto* spreadsheet = dynamic_cast<SpreadsheetAction*>(action().get());
    if (!spreadsheet)
        return;
    QString reason;
    // A name typed into the panel is taken whatever its extension; only a csv file is a
    // spreadsheet. A folder, a pipe, a device or a file that cannot be read is no list of names.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        reason = localized("Only files with the extension “csv” can be chosen.");
    if (!reason.isEmpty() ||
        !platform::is_readable_regular_file(path, platform::CsvReader::kMaxFileBytes, &reason)) {
        auto* alert = new QMessageBox(view()->window());
        alert->setObjectName(QStringLiteral("spreadsheet_refused_alert"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->setIcon(QMessageBox::Warning);
        alert->setText(platform::format_with_objects(
            localized("The file “%@” cannot be used as a spreadsheet."),
            {QFileInfo(path).fileName()}));
        alert->setInformativeText(reason);
        alert->open();
        return;
    }
    const QString before = spreadsheet->path();
    spreadsheet->set_path(path);
    // A malformed file renames nothing: it is refused, saying where it goes wrong, and the
    // pairs read before stay.
    spreadsheet->name_pairs();
    if (const QString problem = spreadsheet->read_problem(); !problem.isEmpty()) {
        spreadsheet->set_path(before);
        auto* alert = new QMessageBox(view()->window());
        alert->setObjectName(QStringLiteral("spreadsheet_unreadable_alert"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->setIcon(QMessageBox::Warning);
        alert->setText(platform::format_with_objects(localized("The file “%@” could not be read."),
                                                     {QFileInfo(path).fileName()}));
        alert->setInformativeText(platform::format_with_objects(
            localized("It is not a comma-separated list of names: %@."), {problem}));
        alert->open();
        return;
    }
    show_rows_button()->setEnabled(!spreadsheet->name_pairs().isEmpty());
    post_notification(RandomNumbersLayout::RandomNumbersLayoutRefreshedNotification,
                      static_cast<QObject*>(this));
}

void SpreadsheetLayout::show_pairs() {
    auto* spreadsheet = dynamic_cast<SpreadsheetAction*>(action().get());
    const NamePairs pairs = spreadsheet ? spreadsheet->name_pairs() : NamePairs();
    (new SpreadsheetActionPairs(pairs))->show(view()->window());
}

QPushButton* SpreadsheetLayout::open_file_button() {
    return element<QPushButton>(QStringLiteral("open_file_button"));
}
QCheckBox* SpreadsheetLayout::skip_headers_checkbox() {
    return element<QCheckBox>(QStringLiteral("skip_headers_checkbox"));
}
QPushButton* SpreadsheetLayout::show_rows_button() {
    return element<QPushButton>(QStringLiteral("show_rows_button"));
}

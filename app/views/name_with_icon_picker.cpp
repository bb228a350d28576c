/*
 * Builds a small form sheet in code and runs it once for a picker object. The picker fills the
 * sheet from its options, opens it without blocking, and funnels OK, Cancel, Escape and closing
 * into the dialog's finished signal, which leads to sheet_ended(). There the callback is called on
 * confirmation and the picker schedules its own deletion, its destructor then disposing of the
 * sheet. A picker therefore has to be created with new and prompted once.
 */
#include "app/views/name_with_icon_picker.h"

#include "app/kit/container_view.h"
#include "app/kit/layout_helpers.h"
#include "app/kit/theme.h"
#include "app/models/vantlerlet.h"
#include "platform/localized_string.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::localized;

namespace {

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    // A frame without a shape draws nothing itself; the line is visible only because its
    // background is filled with the Window colour set below.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    QColor c = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.4f);
    p.setColor(QPalette::Window, c);
    line->setPalette(p);
    return line;
}

QLabel* form_label(const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(width);
    return label;
}

// Returned by reference, so the same function serves to read and to assign the pointer. It owns
// nothing: sheet_ended() and the destructor clear it, but only if it still names their own picker,
// since a newer one may have replaced it.
NameWithIconPicker*& newest_open() {
    static NameWithIconPicker* picker = nullptr;
    return picker;
}

} // namespace

NameWithIconPickerLayout::NameWithIconPickerLayout(const QList<IconRecord>& icons, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("name_with_icon_picker"));
    setWindowModality(Qt::WindowModal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new ContainerView(this);
    container->setObjectName(QStringLiteral("container"));
    Theme::follow(container, [container] {
        container->set_background_color(Theme::sheet_background_color());
    });
    outer->addWidget(container);

    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar holds the title.
    auto* top_bar = new QWidget(container);
    // The bar's 34 and the separator's 1 make up the full 35.
    top_bar->setMinimumHeight(top_and_bottom_bar_height - 1);
    auto* top_row = new QHBoxLayout(top_bar);
    top_row->setContentsMargins(label_x, 0, label_x, 0);
    title_label_ = new QLabel(localized("New Vantlerlet"), top_bar);
    title_label_->setObjectName(QStringLiteral("title_label"));
    top_row->addWidget(title_label_);
    column->addWidget(top_bar);
    auto* top_separator = separator(container);
    top_separator->setObjectName(QStringLiteral("top_separator"));
    column->addWidget(top_separator);

    // The two labelled rows: icon, then name.
    auto* form = new QGridLayout();
    // The top margin comes to 37 - 35 + 8 = 10, because title_spacing is measured from above the
    // bar while the form begins below it. The gap between the rows is 38 - 28 = 10.
    form->setContentsMargins(label_x, title_spacing - top_and_bottom_bar_height + 8, 10, 8);
    form->setHorizontalSpacing(label_to_field_spacing);
    form->setVerticalSpacing(row_spacing - 28);
    auto* icon_label = form_label(localized("Icon:"), label_width, container);
    icon_label->setObjectName(QStringLiteral("icon_label"));
    icon_pop_up_button_ = new QComboBox(container);
    icon_pop_up_button_->setObjectName(QStringLiteral("icon_pop_up_button"));
    icon_pop_up_button_->setFixedWidth(field_width);
    icon_pop_up_button_->setIconSize(QSize(16, 16));
    // The icon name travels as the item's data: prompt() finds the item by it and sheet_ended()
    // reads it back, so the visible title can be translated or repeated without harm.
    for (const IconRecord& record : icons)
        icon_pop_up_button_->addItem(vantlerlet_icon_named(record.icon_name), record.title,
                                     record.icon_name);
    auto* name_label = form_label(localized("Name:"), label_width, container);
    name_label->setObjectName(QStringLiteral("name_label"));
    name_field_ = new QLineEdit(container);
    name_field_->setObjectName(QStringLiteral("name_field"));
    name_field_->setFixedWidth(field_width);
    form->addWidget(icon_label, 0, 0);
    form->addWidget(icon_pop_up_button_, 0, 1, Qt::AlignLeft);
    form->addWidget(name_label, 1, 0);
    form->addWidget(name_field_, 1, 1, Qt::AlignLeft);
    column->addLayout(form);
    column->addStretch(1);

    auto* bottom_separator = separator(container);
    bottom_separator->setObjectName(QStringLiteral("bottom_separator"));
    column->addWidget(bottom_separator);
    // The bottom bar holds Cancel and OK, OK in the corner.
    auto* bottom_bar = new QWidget(container);
    bottom_bar->setMinimumHeight(top_and_bottom_bar_height - 1);
    auto* buttons = new QHBoxLayout(bottom_bar);
    buttons->setContentsMargins(label_x, 4, 4 + 8, 4);
    buttons->addStretch(1);
    cancel_button_ = new QPushButton(localized("Cancel"), bottom_bar);
    cancel_button_->setObjectName(QStringLiteral("cancel_button"));
    // Buttons in a dialog are auto-default, so a focused Cancel would take the Enter key. With
    // this off, Enter keeps going to OK.
    cancel_button_->setAutoDefault(false);
    cancel_button_->setMinimumWidth(button_width);
    confirm_button_ = new QPushButton(localized("OK"), bottom_bar);
    confirm_button_->setObjectName(QStringLiteral("confirm_button"));
    confirm_button_->setDefault(true);
    confirm_button_->setMinimumWidth(button_width);
    buttons->addWidget(cancel_button_);
    buttons->addWidget(confirm_button_);
    column->addWidget(bottom_bar);

    setFixedWidth(WIDTH);
    setMinimumHeight(HEIGHT);
}

// Only a null string is replaced. An empty one that is not null stays, so a caller can open the
// sheet with an empty name field.
NameWithIconPicker::NameWithIconPicker(Options options) : options_(std::move(options)) {
    if (options_.title.isNull())
        options_.title = localized("New Vantlerlet");
    if (options_.name.isNull())
        options_.name = localized("New Vantlerlet");
}

// Also covers a picker deleted while its sheet is still open. The sheet is a child of the given
// window and may have been destroyed with it, in which case the guarded pointer is already null.
NameWithIconPicker::~NameWithIconPicker() {
    if (newest_open() == this)
        newest_open() = nullptr;
    if (sheet_layout_)
        sheet_layout_->deleteLater();
}

NameWithIconPicker* NameWithIconPicker::open_picker() {
    return newest_open();
}

// Qt's Accepted is 1 and becomes 0; its Rejected is 0 and becomes 1. Passing a result on
// untranslated would swap OK and Cancel.
int NameWithIconPicker::return_code_for(int dialog_result) {
    return dialog_result == QDialog::Accepted ? CONFIRM_PRESSED : CANCEL_PRESSED;
}

void NameWithIconPicker::prompt(Callback callback) {
    callback_ = std::move(callback);
    sheet_layout_ = new NameWithIconPickerLayout(options_.available_icons, options_.window);
    NameWithIconPickerLayout* sheet = sheet_layout_;
    sheet->setWindowTitle(options_.title);
    sheet->title_label()->setText(options_.title);
    sheet->name_field()->setText(options_.name);
    // An icon that is not offered (one from an imported file) selects no item; OK then keeps it.
    sheet->icon_pop_up_button()->setCurrentIndex(
        sheet->icon_pop_up_button()->findData(options_.icon_name));
    connect(sheet->confirm_button(), &QPushButton::clicked, this, &NameWithIconPicker::confirm);
    connect(sheet->cancel_button(), &QPushButton::clicked, this, &NameWithIconPicker::cancel);
    // One connection serves every way of ending the sheet; the two buttons merely call accept() or
    // reject(), which bring the dialog here.
    connect(sheet, &QDialog::finished, this,
            [this](int result) { sheet_ended(return_code_for(result)); });
    newest_open() = this;
    sheet->open();
    // With the whole name selected, the first key typed replaces the suggested name.
    sheet->name_field()->setFocus();
    sheet->name_field()->selectAll();
}

void NameWithIconPicker::confirm() {
    if (sheet_layout_)
        sheet_layout_->accept();
}

void NameWithIconPicker::cancel() {
    if (sheet_layout_)
        sheet_layout_->reject();
}

// The first ending wins: ended_ keeps a repeated signal from calling the callback or scheduling
// the deletion again. The newest-open pointer is cleared before the callback, so open_picker() no
// longer returns this picker while the callback runs, and the callback may open another.
void NameWithIconPicker::sheet_ended(int code) {
    if (ended_)
        return;
    ended_ = true;
    if (newest_open() == this)
        newest_open() = nullptr;
    if (code == CONFIRM_PRESSED && sheet_layout_) {
        QComboBox* pop_up = sheet_layout_->icon_pop_up_button();
        // Both values are copied out of the widgets before the callback runs, so they do not
        // depend on what it does to the sheet or its window.
        const QString name = sheet_layout_->name_field()->text();
        const QString icon =
            pop_up->currentIndex() >= 0 ? pop_up->currentData().toString() : options_.icon_name;
        if (callback_)
            callback_(name, icon);
    }
    // Deletion waits for the event loop, because this code is still running inside a signal of the
    // sheet.
    deleteLater();
}

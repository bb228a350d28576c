/*
 * Builds the info panel's widgets and gives its controller narrow access to them. Three state
 * views fill the same space, and the count of selected files decides which one is visible. Rows
 * are placed by reading the frames of rows already placed, so the order of the calls in layout()
 * is part of the geometry. Most views are found again by the string identifiers they were added
 * under, so an identifier must change in both places. The two preview widgets are found by object
 * name inside the preview stack instead.
 */
#include "app/layouts/files/info_panel_layout.h"

#include "app/kit/container_view.h"
#include "app/kit/theme.h"
#include "app/views/files_pane_resources.h"
#include "app/views/info_panel_views.h"
#include "app/views/truncating_label.h"
#include "platform/focus_frame.h"
#include "platform/localized_string.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>

using platform::localized;

namespace {

constexpr unsigned kSizable = platform::ViewWidthSizable | platform::ViewHeightSizable;

// Must match the identifiers that attribute_row() and name_row() make, which are the row's name
// plus "_field": "kind" gives "kind_field". The empty string at the end is reached only by a value
// outside the listed ones.
QString field_id(InfoPanel::Field field) {
    switch (field) {
    case InfoPanel::Field::current_name:
        return QStringLiteral("current_name_field");
    case InfoPanel::Field::new_name:
        return QStringLiteral("new_name_field");
    case InfoPanel::Field::kind:
        return QStringLiteral("kind_field");
    case InfoPanel::Field::size:
        return QStringLiteral("size_field");
    case InfoPanel::Field::path:
        return QStringLiteral("path_field");
    case InfoPanel::Field::created:
        return QStringLiteral("created_field");
    case InfoPanel::Field::modified:
        return QStringLiteral("modified_field");
    }
    return QString();
}

// 17 points where the desktop's regular size is 13.
QFont large_font() {
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1 and is left as it is. A regular size of 13
    // gives 17, and one of 10 gives about 13.1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 17.0 / 13.0);
    return font;
}

// One point under the regular size.
QFont general_font() {
    QFont font = QApplication::font();
    // The test keeps the size passed on above zero, which setPointSizeF() requires. A font set in
    // pixels, reporting -1, keeps its size.
    if (font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 1);
    return font;
}

// The panel's grey for titles and messages, made to read on the panel's ground in either look.
void title_colour(QLabel* label) {
    // The colours are read inside the callback, so each run takes the theme's present ones. Only
    // one role of the label's palette is replaced.
    Theme::follow(label, [label] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText,
                   Theme::readable_text_color(Theme::info_panel_label_color(),
                                              Theme::control_background_color()));
        label->setPalette(p);
    });
}

// The image shown until the first preview: the drop zone's picture.
QImage placeholder_image() {
    // The ":/" path names a Qt resource, so the resources are loaded before the icon is read from
    // them.
    load_files_pane_resources();
    return QIcon(QStringLiteral(":/images/drag_area.svg")).pixmap(QSize(400, 400)).toImage();
}

} // namespace

QWidget* InfoPanelLayout::make_root() {
    auto* root = new ContainerView();
    root->setObjectName(QStringLiteral("info_panel"));
    Theme::follow(root, [root] { root->set_background_color(Theme::control_background_color()); });
    return root;
}

// Each container is sized before its rows are added, because the rows read the frame of their
// container or of the title beside them.
void InfoPanelLayout::layout() {
    auto* file_view = add<InfoPanelFileView>(QStringLiteral("file_selected_view"),
                                             [this] { state_view_style(); });
    within(file_view, [this] {
        add<QStackedWidget>(QStringLiteral("file_preview_tab_view"),
                            [this] { file_preview_tab_view_style(); });
        add<QWidget>(QStringLiteral("general_container"), [this] {
            // Flipped, so y grows downwards from the top edge. The row arithmetic counts on this:
            // a larger top lies lower.
            platform::set_flipped(current(), true);
            set_size(InfoPanelFileView::LABEL_AREA_MIN_WIDTH,
                     InfoPanelFileView::GENERAL_CONTAINER_OPEN_HEIGHT);
        });
        within(get_view(QStringLiteral("general_container")), [this] {
            add<QWidget>(QStringLiteral("resizable_container"), [this] {
                platform::set_flipped(current(), true);
                set_resizing_mask(kSizable);
                set_size(platform::Length::percent(100), platform::Length::percent(100));
            });
            within(get_view(QStringLiteral("resizable_container")), [this] {
                // Each row names the title label of the row above, which must already exist. The
                // first passes an empty string and so starts at the fixed top. To insert a row,
                // change the label named by the row that follows it too.
                attribute_row(QStringLiteral("kind"), QStringLiteral("Kind"), QString());
                attribute_row(QStringLiteral("size"), QStringLiteral("Size"),
                              QStringLiteral("kind_label"));
                attribute_row(QStringLiteral("path"), QStringLiteral("Path"),
                              QStringLiteral("size_label"));
                attribute_row(QStringLiteral("created"), QStringLiteral("Created"),
                              QStringLiteral("path_label"));
                attribute_row(QStringLiteral("modified"), QStringLiteral("Modified"),
                              QStringLiteral("created_label"));
            });
        });
        add<QWidget>(QStringLiteral("main_label_container"), [this] {
            platform::set_flipped(current(), true);
            set_size(InfoPanelFileView::LABEL_AREA_MIN_WIDTH,
                     InfoPanelFileView::MAIN_LABEL_CONTAINER_HEIGHT);
        });
        within(get_view(QStringLiteral("main_label_container")), [this] {
            // Built from the bottom up: "New" is measured from the band's lower edge and "Current"
            // from the top of "New", so "New" has to come first.
            name_row(QStringLiteral("new_name"), localized("New"), QString());
            name_row(QStringLiteral("current_name"), localized("Current"),
                     QStringLiteral("new_name_label"));
        });
    });
    // Comes after the blocks above because the three parts are looked up by the identifiers given
    // there.
    file_view->set_parts(get_view(QStringLiteral("file_preview_tab_view")),
                         get_view(QStringLiteral("main_label_container")),
                         get_view(QStringLiteral("general_container")));

    add<QWidget>(QStringLiteral("no_file_selected_view"), [this] { state_view_style(); });
    within(get_view(QStringLiteral("no_file_selected_view")), [this] {
        add<QLabel>(QStringLiteral("no_file_selected_label"),
                    [this] { big_centered_label(localized("No file selected")); });
    });
    add<QWidget>(QStringLiteral("multiple_files_selected_view"), [this] { state_view_style(); });
    within(get_view(QStringLiteral("multiple_files_selected_view")), [this] {
        add<QLabel>(QStringLiteral("multiple_files_selected_label"),
                    [this] { big_centered_label(localized("Multiple files selected")); });
    });
}

// Shared by the three state views. Each takes the whole panel and stretches with it, so they lie
// on one another and visibility alone decides what is seen.
void InfoPanelLayout::state_view_style() {
    set_resizing_mask(kSizable);
    set_size(platform::Length::percent(100), platform::Length::percent(100));
}

// Makes the two preview pages directly as children of the stack, not through add(). They therefore
// have object names but no layout identifiers.
void InfoPanelLayout::file_preview_tab_view_style() {
    auto* tabs = static_cast<QStackedWidget*>(current());
    tabs->setAutoFillBackground(false);
    // Text: a scrolling, selectable, unchangeable view of the file's start.
    auto* text = new QPlainTextEdit(tabs);
    text->setObjectName(QStringLiteral("file_preview_text_view"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFrameStyle(QFrame::Box | QFrame::Plain);
    text->setLineWidth(1);
    // Tab reaches it, to scroll and copy with the keyboard.
    text->setTabChangesFocus(true);
    platform::show_focus_frame(text);
    text->setAccessibleName(platform::localized("Preview"));
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Theme::follow(text, [text] {
        QPalette p = text->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        // A plain QFrame box is drawn in the WindowText colour, so this colours the border. The
        // text itself uses the Text role and is not affected.
        p.setColor(QPalette::WindowText, Theme::border_color());
        text->setPalette(p);
    });
    // Image: the thumbnail, or the drop zone's picture until there is one.
    auto* image = new PreviewImageView(tabs);
    image->setObjectName(QStringLiteral("file_preview_image_view"));
    image->set_image(placeholder_image());
    // The order of these two calls sets the page numbers that select_preview_tab() takes and
    // selected_preview_tab() returns: text is 0, image is 1.
    tabs->addWidget(text);
    tabs->addWidget(image);
    tabs->setCurrentIndex(0);
    set_resizing_mask(kSizable);
}

// The value beside a row's title: on the title's line, from just right of it to the band's edge,
// stretching with the band; `vertical_mask` keeps it with the edge its title keeps.
void InfoPanelLayout::value_field(const QString& identifier, const QString& label_id,
                                  const QFont& font, unsigned vertical_mask) {
    add<TruncatingLabel>(identifier, [this, label_id, font, vertical_mask] {
        auto* field = static_cast<QLabel*>(current());
        field->setFont(font);
        label_properties();
        // Tab reaches the value, to read or copy it; its title names it.
        field->setFocusPolicy(Qt::TabFocus);
        platform::show_focus_frame(field);
        if (auto* title = qobject_cast<QLabel*>(get_view(label_id)))
            title->setBuddy(field);
        field->setText(QStringLiteral("test_name"));
        field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The title must have its frame by now, which is why both row methods add the title before
        // they call value_field().
        const QRectF title = platform::frame(get_view(label_id));
        const double band = platform::frame(platform::superview(field)).width();
        // In a band 300 wide the field gets 300 - (103 + 22 + 16) = 159. It starts at the title's
        // right edge, 125, plus the spacing, so the remaining 16 cover both that spacing and the
        // right margin.
        platform::set_frame(field, QRectF(title.right() + label_to_field_spacing(), title.top(),
                                          band - VALUE_FIELD_DEDUCTION, title.height()));
        set_resizing_mask(platform::ViewWidthSizable | vertical_mask);
    });
}

// Adds one line of details, title and value, counted from the top of the container. The title's
// identifier, name plus "_label", is what the next row passes as `above`.
void InfoPanelLayout::attribute_row(const QString& name, const QString& title,
                                    const QString& above) {
    // The titles are the same words in every language.
    const QString label_id = name + QStringLiteral("_label");
    add<QLabel>(label_id, [this, title, above] {
        auto* label = static_cast<QLabel*>(current());
        label_style(title);
        label->setFont(general_font());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFocusPolicy(Qt::NoFocus);
        title_colour(label);
        // Read only after the title and font are set, since both decide the hint.
        const double height = label->sizeHint().height();
        // Spacing runs from top to top, whatever the labels' heights. With a spacing of 19 the
        // five rows start at 5, 24, 43, 62 and 81.
        const double top =
            above.isEmpty() ? 5 : platform::frame(get_view(above)).top() + row_spacing();
        platform::set_frame(label, QRectF(label_x(), top, FIELD_LABEL_WIDTH, height));
        // The margins to the right and below are the flexible ones, so the title keeps its
        // distance from the left and top edges when the container is resized.
        set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMaxYMargin);
    });
    value_field(name + QStringLiteral("_field"), label_id, general_font(),
                platform::ViewMaxYMargin);
}

// Adds one large name line, counted from the bottom of its band. Unlike attribute_row(), it
// expects a title that is already translated, and its third argument names the row below.
void InfoPanelLayout::name_row(const QString& name, const QString& title, const QString& below) {
    const QString label_id = name + QStringLiteral("_label");
    add<QLabel>(label_id, [this, title, below] {
        auto* label = static_cast<QLabel*>(current());
        label->setFont(large_font());
        label_properties();
        label->setFocusPolicy(Qt::NoFocus);
        label->setText(title);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title_colour(label);
        const double height = label->sizeHint().height();
        const double band_height = platform::frame(platform::superview(label)).height();
        // "New" 15 points above the band's bottom edge; "Current" right above it.
        const double bottom =
            below.isEmpty() ? band_height - 15 : platform::frame(get_view(below)).top() - 1;
        // With a band 60 high and labels 20 high, "New" ends at 45 and starts at 25, and "Current"
        // ends at 24 and starts at 4.
        platform::set_frame(
            label, QRectF(FIELD_LABEL_X_OFFSET, bottom - height, FIELD_LABEL_WIDTH, height));
        // Here the margin above is the flexible one, so both name rows keep their distance from
        // the band's bottom edge.
        set_resizing_mask(platform::ViewMaxXMargin | platform::ViewMinYMargin);
    });
    value_field(name + QStringLiteral("_field"), label_id, large_font(), platform::ViewMinYMargin);
}

// Styles the label being added as a message in the middle of its state view. It works on
// current(), so it must be called from an add() callback.
void InfoPanelLayout::big_centered_label(const QString& text) {
    auto* label = static_cast<QLabel*>(current());
    label_properties();
    label->setFocusPolicy(Qt::TabFocus);
    platform::show_focus_frame(label);
    label->setText(text);
    label->setFont(large_font());
    title_colour(label);
    // Text and font come first because the hint depends on them. The size is taken once: a longer
    // text set later would not widen the label.
    const QSize hint = label->sizeHint();
    const QRectF parent = platform::frame(platform::superview(label));
    platform::set_frame(label,
                        QRectF((parent.width() - hint.width()) / 2,
                               (parent.height() - hint.height()) / 2, hint.width(), hint.height()));
    // All four margins are flexible and the size is not, so the label stays centred as the view
    // changes size.
    set_resizing_mask(platform::ViewMinXMargin | platform::ViewMaxXMargin |
                      platform::ViewMinYMargin | platform::ViewMaxYMargin);
}

// --- the panel as its controller sees it ------------------------------------------------------

QStackedWidget* InfoPanelLayout::file_preview_tab_view() const {
    return get_view_as<QStackedWidget>(QStringLiteral("file_preview_tab_view"));
}

// findChild() answers null when no child has this type and name, so the name must stay the same as
// the one set in file_preview_tab_view_style().
QPlainTextEdit* InfoPanelLayout::file_preview_text_view() const {
    return file_preview_tab_view()->findChild<QPlainTextEdit*>(
        QStringLiteral("file_preview_text_view"));
}

PreviewImageView* InfoPanelLayout::file_preview_image_view() const {
    return file_preview_tab_view()->findChild<PreviewImageView*>(
        QStringLiteral("file_preview_image_view"));
}

QLabel* InfoPanelLayout::field(Field field) const {
    return get_view_as<QLabel>(field_id(field));
}

QWidget* InfoPanelLayout::file_selected_view() const {
    return get_view(QStringLiteral("file_selected_view"));
}

QWidget* InfoPanelLayout::no_file_selected_view() const {
    return get_view(QStringLiteral("no_file_selected_view"));
}

QWidget* InfoPanelLayout::multiple_files_selected_view() const {
    return get_view(QStringLiteral("multiple_files_selected_view"));
}

// The three conditions leave exactly one view visible for any count: 0 shows the "no file"
// message, 1 the file view, and 2 or more the "multiple files" message.
void InfoPanelLayout::show_file_selected(std::size_t count) {
    platform::set_hidden(file_selected_view(), count != 1);
    platform::set_hidden(no_file_selected_view(), count != 0);
    platform::set_hidden(multiple_files_selected_view(), count <= 1);
}

void InfoPanelLayout::select_preview_tab(int index) {
    file_preview_tab_view()->setCurrentIndex(index);
}

int InfoPanelLayout::selected_preview_tab() const {
    return file_preview_tab_view()->currentIndex();
}

// Fills the text page without bringing it forward. The same goes for set_preview_image(), so the
// caller also picks the page with select_preview_tab().
void InfoPanelLayout::set_preview_text(const QString& text) {
    file_preview_text_view()->setPlainText(text);
}

void InfoPanelLayout::set_preview_image(const QImage& image) {
    file_preview_image_view()->set_image(image);
}

QSize InfoPanelLayout::preview_image_pixel_size() const {
    return file_preview_image_view()->pixel_size_asked();
}

// The handler is passed on to the image view and the panel keeps none. Whatever it captures must
// stay valid for as long as the image view may call it.
void InfoPanelLayout::set_preview_grown_handler(std::function<void()> handler) {
    file_preview_image_view()->set_grown_handler(std::move(handler));
}

// When the lookup gives no label, the text is dropped silently.
void InfoPanelLayout::set_field(Field which, const QString& text) {
    if (QLabel* label = field(which))
        label->setText(text);
}

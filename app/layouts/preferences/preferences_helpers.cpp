/*
 * Sets the look, size and place of whichever element is being styled at the moment. Apart from the
 * pane's root, which is passed in, the public helpers take no widget: they ask platform::Layout
 * for the current element, so they belong inside a style function. The text styles set font and
 * text first and measure afterwards, and the placing functions keep the size they find, so a pane
 * calls a style first and a placement second.
 */
#include "app/layouts/preferences/preferences_helpers.h"

#include "platform/view_layout.h"

#include <QCheckBox>
#include <QLabel>

#include <stdexcept>

namespace Preferences {

namespace {

QWidget* current() { return platform::Layout::required_current_element(); }

void fit_height_keeping_width(QWidget* w, double width) {
    const QSize hint = w->sizeHint();
    platform::set_frame_size(w, QSizeF(width, hint.height()));
}

} // namespace

void Helpers::pinned_to_top() {
    // Only margins are flexible here, so a resize of the parent shifts the element but does not
    // stretch it.
    platform::set_autoresizing_mask(current(), platform::ViewMinXMargin | platform::ViewMaxXMargin |
                                                   platform::ViewMinYMargin);
}

void Helpers::place_at(double x, double top) {
    QWidget* e = current();
    const QRectF f = platform::frame(e);
    platform::set_frame(e, QRectF(x, top, f.width(), f.height()));
}

// The size must be final before this call, since half the height goes into the result: a caption
// 16 high at 24 has its middle at 32, so a box 20 high starts at 22. Throws when there is no
// current layout or the caption's lookup gives null.
void Helpers::place_level_with(const QString& caption, double x) {
    QWidget* e = current();
    platform::Layout* layout = platform::Layout::current_layout();
    QWidget* reference = layout ? layout->get_view(caption) : nullptr;
    if (!reference)
        throw std::logic_error("This should not be happening");
    const QRectF c = platform::frame(reference);
    const QRectF f = platform::frame(e);
    platform::set_frame(e, QRectF(x, c.center().y() - f.height() / 2, f.width(), f.height()));
}

void Helpers::pane_root_style(QWidget* root, int height) {
    platform::set_flipped(root, true);
    platform::set_frame(root, QRectF(0, 0, WIDTH, height));
    platform::set_autoresizing_mask(root, platform::ViewMinXMargin | platform::ViewMaxXMargin |
                                              platform::ViewMinYMargin);
    root->setFixedSize(WIDTH, height);
}

void Helpers::label_style(const QString& text, Qt::Alignment alignment) {
    pinned_to_top();
    auto* label = qobject_cast<QLabel*>(current());
    if (!label)
        return;
    label->setAlignment(alignment | Qt::AlignTop);
    regular_font();
    label_properties();
    // Selectable with the mouse, but not a stop of the keyboard loop.
    label->setFocusPolicy(Qt::ClickFocus);
    label->setText(text);
    label->setWordWrap(false);
    // Comes last because font, text and wrapping all affect the height in the size hint.
    fit_height_keeping_width(label, 150);
}

void Helpers::left_aligned_label_style(const QString& text) {
    label_style(text, Qt::AlignLeft);
}

void Helpers::detail_text_field_style(const QString& text) {
    pinned_to_top();
    // Supplies the shared set-up, whose font, alignment, wrapping and size are then replaced, so
    // the lines below must stay after it.
    label_style(text);
    small_font();
    auto* label = qobject_cast<QLabel*>(current());
    if (!label)
        return;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    platform::set_frame_size(label, QSizeF(300, 48));
}

void Helpers::checkbox_style(const QString& title) {
    pinned_to_top();
    auto* box = qobject_cast<QCheckBox*>(current());
    if (!box)
        return;
    regular_font();
    box->setText(title);
    box->setFocusPolicy(Qt::StrongFocus);
    const QSize hint = box->sizeHint();
    platform::set_frame_size(box, QSizeF(hint.width(), hint.height()));
}

} // namespace Preferences

/*
 * Holds a field's content as a row of items: a text item is edited character by character, and any
 * other item is one undivided unit, drawn as chip or plain text. Caret, selection and drop place
 * are positions counted in units. The delegate turns typed text into objects and says how objects
 * look. Keys, input method, clipboard and drops change items_ through small helpers that neither
 * lay out nor announce, and edited() does both. relayout() turns items_ into fragments_, the
 * placed pieces that painting, hit testing and caret read, so it must run before those see changed
 * items.
 */
#include "platform/token_field.h"

#include "platform/focus_frame.h"

#include "platform/accessibility.h"
#include "platform/readable_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialIterable>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Room inside a bordered field, around its content.
constexpr qreal kBorderedMarginX = 4;
constexpr qreal kBorderedMarginY = 3;
// Room around the chips of a field without a border: their outline is not clipped, and two such
// fields side by side keep their chips apart.
constexpr qreal kPlainMarginX = 3;
constexpr qreal kPlainMarginY = 1;
// chip_width adds this padding and draw_chip takes it off again, so both must use the same values
// or titles get elided.
constexpr qreal kChipPaddingX = 7;
constexpr qreal kChipPaddingY = 2;
// Between a chip and what follows it on its line, and between lines.
constexpr qreal kChipGap = 3;
constexpr qreal kLineGap = 3;
// Added to the width of a chip that has a menu; draw_chip keeps the title out of this strip and
// draws the chevron in it.
constexpr qreal kIndicatorWidth = 13;

// One runner is shared by all fields. While it is empty, start_drag runs the drag itself.
TokenField::DragRunner& drag_runner() {
    static TokenField::DragRunner runner;
    return runner;
}

// Weighted mean of each channel: at 0.22, a channel of 1.0 in a over 0.5 in b gives 0.22 + 0.39 =
// 0.61. The result is opaque whatever the alpha of a and b, so a clear ground has to be replaced
// before it is mixed.
QColor mix(const QColor& a, const QColor& b, qreal amount_of_a) {
    const qreal t = std::clamp<qreal>(amount_of_a, 0, 1);
    return QColor::fromRgbF(float(a.redF() * t + b.redF() * (1 - t)),
                            float(a.greenF() * t + b.greenF() * (1 - t)),
                            float(a.blueF() * t + b.blueF() * (1 - t)), 1.0f);
}

// True when a cut at index i would fall between the two halves of a surrogate pair. It answers
// false at 0 and at or past the end, so callers may ask about the index after the last character
// without a check of their own.
bool is_low_surrogate_at(const QString& s, int i) {
    return i > 0 && i < s.size() && s.at(i).isLowSurrogate() && s.at(i - 1).isHighSurrogate();
}

// The line breaks, tabs and other control characters of typed or pasted text end the text
// being typed, as a tokenizing character does.
bool is_break(QChar c) {
    // The line and paragraph separators are not in the control category, so they are named on
    // their own.
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

TokenFieldDelegate& default_delegate() {
    static TokenFieldDelegate d;
    return d;
}

} // namespace

// --- default answers ------------------------------------------------------------------------

QString TokenFieldDelegate::displayStringForRepresentedObject(TokenField&, const QVariant& object) {
    return object.toString();
}

QVariant TokenFieldDelegate::representedObjectForEditingString(TokenField&,
                                                               const QString& editing_string) {
    return editing_string;
}

// An override that returns nullopt or an empty string keeps a plain item from being edited as
// text; make_item then treats it as one unit.
std::optional<QString> TokenFieldDelegate::editingStringForRepresentedObject(TokenField&,
                                                                             const QVariant& o) {
    return o.toString();
}

TokenStyle TokenFieldDelegate::styleForRepresentedObject(TokenField&, const QVariant&) {
    return DefaultTokenStyle;
}

bool TokenFieldDelegate::hasMenuForRepresentedObject(TokenField&, const QVariant&) {
    return false;
}

QMenu* TokenFieldDelegate::menuForRepresentedObject(TokenField&, const QVariant&) {
    return nullptr;
}

// False tells the field to put plain text into the data itself; true means that the delegate has
// filled it.
bool TokenFieldDelegate::writeRepresentedObjects(TokenField&, const QVariantList&, QMimeData&) {
    return false;
}

// Without an answer, paste and drop read the data's plain text as if it were typed.
std::optional<QVariantList> TokenFieldDelegate::readFromPasteboard(TokenField&, const QMimeData&) {
    return std::nullopt;
}

// --- the field ------------------------------------------------------------------------------

TokenField::TokenField(QWidget* parent) : QWidget(parent) {
    install_accessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    // The height follows sizeHint, which is one line high, so in a layout that keeps to it further
    // lines are reached by scrolling.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TokenField::~TokenField() {
    // From here answering() gives the default answers, so nothing that runs while the menu is
    // being deleted reaches the delegate.
    delegate_ = nullptr;
    if (open_menu_)
        delete open_menu_.data();
}

// Returns the runner it replaces, so that a caller can put it back afterwards.
TokenField::DragRunner TokenField::set_drag_runner(DragRunner runner) {
    DragRunner previous = std::move(drag_runner());
    drag_runner() = std::move(runner);
    return previous;
}

// The field does not own the delegate. Items already made keep the display, style and menu flag
// that the former delegate gave them; the new one is asked for items made from now on.
void TokenField::set_delegate(TokenFieldDelegate* delegate) {
    delegate_ = delegate;
}

TokenFieldDelegate& TokenField::answering() const {
    return delegate_ ? *delegate_ : default_delegate();
}

// Asks the delegate once and stores the answers, so layout and painting do not call it. A plain
// object with the editing string "abc" becomes a text of three units; a plain object without one,
// or with an empty one, is one unit; an object of another style is a chip even when it has an
// editing string. The const_cast is there because the delegate takes a non-const field.
TokenField::Item TokenField::make_item(const QVariant& object) const {
    auto& self = const_cast<TokenField&>(*this);
    TokenFieldDelegate& d = answering();
    Item item;
    item.object = object;
    item.display = d.displayStringForRepresentedObject(self, object);
    item.plain = d.styleForRepresentedObject(self, object) == PlainTextTokenStyle;
    const std::optional<QString> editing = d.editingStringForRepresentedObject(self, object);
    // Plain text that can be edited as text is edited in place, character by character.
    item.is_text = item.plain && editing && !editing->isEmpty();
    // A text item is never empty: it would take up no position, and the caret could not be placed
    // in it. remove_range keeps to the same rule by dropping emptied texts.
    item.text = item.is_text ? *editing : QString();
    item.has_menu = !item.is_text && d.hasMenuForRepresentedObject(self, object);
    return item;
}

// Must follow each change of a text item's text, or objects() would report the object of the old
// text. The style is not asked again here, so the item stays text while it is typed;
// end_text_being_typed does that.
void TokenField::reask_text_item(Item& item) const {
    item.object =
        answering().representedObjectForEditingString(const_cast<TokenField&>(*this), item.text);
    item.display = item.text;
}

QVariantList TokenField::objects() const {
    QVariantList list;
    list.reserve(qsizetype(items_.size()));
    for (const Item& item : items_)
        list.append(item.object);
    return list;
}

QString TokenField::display_string(int index) const {
    if (index < 0 || index >= token_count())
        return {};
    const Item& item = items_[size_t(index)];
    // For a text item made from an object, the delegate's display string may differ from the
    // editing string, and the editing string is what the field shows.
    return item.is_text ? item.text : item.display;
}

bool TokenField::is_text(int index) const {
    return index >= 0 && index < token_count() && items_[size_t(index)].is_text;
}

// A string is split at tokenizing characters, while the entries of a list are taken as they are:
// with a comma as tokenizing character "a,b" gives two items, but a list holding "a,b" gives one.
// A value that is neither a string nor a sequence, an invalid one included, empties the field.
void TokenField::set_object_value(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        set_string_value(value.toString());
        return;
    }
    QVariantList list;
    if (value.typeId() == QMetaType::QVariantList) {
        list = value.toList();
    } else if (value.isValid() && value.canConvert<QSequentialIterable>()) {
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        for (const QVariant& v : iterable)
            list.append(v);
    }
    // An equal list leaves caret, selection and scrolling alone and emits nothing, so a binding
    // that writes back the value it has just been told about stops here.
    if (list == objects())
        return;
    std::vector<Item> items;
    items.reserve(size_t(list.size()));
    for (const QVariant& object : list)
        items.push_back(make_item(object));
    set_items(std::move(items));
}

void TokenField::set_string_value(const QString& text) {
    std::vector<Item> items;
    QString chunk;
    // Turns the collected characters into an item. Empty chunks are dropped, so "a,,b" split at
    // commas gives two items and a trailing comma adds none.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        items.push_back(make_item(
            answering().representedObjectForEditingString(const_cast<TokenField&>(*this), chunk)));
        chunk.clear();
    };
    for (QChar c : text) {
        if (tokenizing_characters_.contains(c) || is_break(c))
            flush();
        else
            chunk.append(c);
    }
    flush();
    set_items(std::move(items));
}

// Replaces the whole content from code. The caret keeps its number as far as the new content
// reaches, and the signal comes last, when positions and layout fit the new items. Unlike
// edited(), it does not emit object_value_edited, which is how receivers tell a user's edit from a
// value that was set.
void TokenField::set_items(std::vector<Item> items) {
    items_ = std::move(items);
    const int count = position_count();
    cursor_ = std::clamp(cursor_, 0, count);
    anchor_ = std::clamp(anchor_, 0, count);
    start_new_text_ = false;
    relayout();
    updateGeometry();
    update();
    Q_EMIT object_value_changed();
}

void TokenField::set_editable(bool editable) {
    editable_ = editable;
    setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    update();
}

void TokenField::set_selectable(bool selectable) {
    selectable_ = selectable;
    // An empty selection is anchor_ equal to cursor_, so this drops the selection and leaves the
    // caret where it is.
    if (!selectable)
        anchor_ = cursor_;
    update();
}

void TokenField::set_bordered(bool bordered) {
    bordered_ = bordered;
    relayout();
    updateGeometry();
    update();
}

// --- positions ------------------------------------------------------------------------------

int TokenField::position_count() const {
    // Valid positions run from 0 to this sum, both included: a chip, the text "ab" and another
    // chip have 1 + 2 + 1 = 4 units, hence the positions 0 to 4.
    int n = 0;
    for (const Item& item : items_)
        n += item.units();
    return n;
}

// An index equal to token_count() gives the end of the content, which insert_objects needs when it
// has inserted after the last item.
int TokenField::item_start(int index) const {
    int n = 0;
    for (int i = 0; i < index && i < token_count(); ++i)
        n += items_[size_t(i)].units();
    return n;
}

// A position between two items belongs to the later one. For a chip followed by "ab", position 1
// is offset 0 of the text, 2 is offset 1, and 3 is the place after the last item with offset 0. An
// offset above 0 therefore means strictly inside a text, which is how the callers decide whether a
// text has to be cut.
TokenField::Place TokenField::place_of(int position) const {
    int start = 0;
    for (int i = 0; i < token_count(); ++i) {
        const int units = items_[size_t(i)].units();
        if (position < start + units)
            return {i, position - start};
        start += units;
    }
    return {token_count(), 0};
}

// Extending moves cursor_ and leaves anchor_ behind; in a field that is not selectable the two
// stay together.
void TokenField::set_cursor_position(int position, bool extend_selection) {
    position = std::clamp(position, 0, position_count());
    cursor_ = position;
    if (!extend_selection || !selectable_)
        anchor_ = position;
    // Once the caret was moved, typing next to a text joins that text again instead of starting a
    // new one.
    start_new_text_ = false;
    restart_blink();
    ensure_caret_visible();
    update();
}

// Leaves the caret after the token, so that a following Shift+Right grows the selection. Without
// selection allowed, just the caret moves there.
void TokenField::select_token(int index) {
    if (index < 0 || index >= token_count())
        return;
    const int start = item_start(index);
    anchor_ = selectable_ ? start : start + items_[size_t(index)].units();
    cursor_ = start + items_[size_t(index)].units();
    update();
}

void TokenField::select_all() {
    if (!selectable_)
        return;
    anchor_ = 0;
    cursor_ = position_count();
    update();
}

// An item counts as soon as one of its units is selected, so a partly selected text is in the
// list. Both ranges are half-open: an item that ends where the selection starts is not.
QList<int> TokenField::selected_token_indices() const {
    QList<int> indices;
    if (!has_selection())
        return indices;
    const int from = selection_start();
    const int to = selection_end();
    int start = 0;
    for (int i = 0; i < token_count(); ++i) {
        const int end = start + items_[size_t(i)].units();
        if (end > from && start < to)
            indices.append(i);
        start = end;
    }
    return indices;
}

// Gives the objects in the half-open range from..to. A text that is cut by the range yields a new
// object for the part: for "hello" at positions 1 to 6 and the range 3 to 10, mid(2, 3) gives
// "llo", which the delegate turns into an object.
QVariantList TokenField::objects_between(int from, int to) const {
    QVariantList list;
    int start = 0;
    for (const Item& item : items_) {
        const int end = start + item.units();
        if (end > from && start < to) {
            if (item.is_text && (from > start || to < end)) {
                // Part of a text: the object of the part.
                const QString part = item.text.mid(std::max(from, start) - start,
                                                   std::min(to, end) - std::max(from, start));
                list.append(answering().representedObjectForEditingString(
                    const_cast<TokenField&>(*this), part));
            } else {
                list.append(item.object);
            }
        }
        start = end;
    }
    return list;
}

// Looks at the unit that is crossed: the one after the caret going forward, the one before it
// going back. With a surrogate pair at offsets 0 and 1, a step forward from 0 lands on 2 and a
// step back from 2 on 0. At either end of the content the clamp keeps the position where it is.
int TokenField::step(int position, bool forward) const {
    const Place p = place_of(forward ? position : position - 1);
    int next = forward ? position + 1 : position - 1;
    // A character outside the basic plane is one step.
    if (p.item < token_count() && items_[size_t(p.item)].is_text) {
        const QString& text = items_[size_t(p.item)].text;
        const int offset = forward ? p.offset + 1 : p.offset;
        if (is_low_surrogate_at(text, offset))
            next += forward ? 1 : -1;
    }
    return std::clamp(next, 0, position_count());
}

// --- editing --------------------------------------------------------------------------------

void TokenField::edited() {
    // Closes an edit once items_ and the caret are settled. The layout comes first because
    // ensure_caret_visible reads the new fragments and the new content height.
    relayout();
    updateGeometry();
    ensure_caret_visible();
    restart_blink();
    update();
    // A slot of either signal may delete the field, so members are touched afterwards only while
    // this pointer still holds.
    QPointer<TokenField> self(this);
    announcing_edit_ = true;
    Q_EMIT object_value_changed();
    if (self)
        Q_EMIT object_value_edited();
    if (self)
        announcing_edit_ = false;
}

// Takes out the half-open range and puts the caret at its start. From "abc", a chip and "de", the
// range 1 to 5 leaves "a" and "e": the first text loses two characters, the chip goes as a whole,
// and the second text loses one. The remaining texts stay separate items. Layout and signals are
// left to the caller.
void TokenField::remove_range(int from, int to) {
    std::vector<Item> kept;
    int start = 0;
    for (Item& item : items_) {
        const int end = start + item.units();
        if (end <= from || start >= to) {
            kept.push_back(std::move(item));
        } else if (item.is_text) {
            const int a = std::max(from, start) - start;
            const int b = std::min(to, end) - start;
            item.text.remove(a, b - a);
            if (!item.text.isEmpty()) {
                reask_text_item(item);
                kept.push_back(std::move(item));
            }
        }
        start = end;
    }
    items_ = std::move(kept);
    cursor_ = anchor_ = std::clamp(from, 0, position_count());
}

// Tells whether there was something to delete, so that Backspace and Delete can fall back to the
// unit beside the caret.
bool TokenField::delete_selection() {
    if (!has_selection())
        return false;
    remove_range(selection_start(), selection_end());
    return true;
}

void TokenField::delete_backward() {
    if (!delete_selection()) {
        if (cursor_ == 0)
            return;
        // step() makes the range one chip or one whole character, so a surrogate pair is not left
        // halved.
        remove_range(step(cursor_, false), cursor_);
    }
    start_new_text_ = false;
    edited();
}

void TokenField::delete_forward() {
    if (!delete_selection()) {
        if (cursor_ >= position_count())
            return;
        remove_range(cursor_, step(cursor_, true));
    }
    start_new_text_ = false;
    edited();
}

// Picks the item that takes the characters: the text the caret is inside of, else the text that
// ends at the caret, else the text that begins there, else a new text item. start_new_text_ rules
// out the two neighbours: after "ab" was ended by a tokenizing character, a typed "c" becomes an
// item of its own and not "abc".
void TokenField::insert_chunk(const QString& chunk) {
    if (chunk.isEmpty())
        return;
    const Place p = place_of(cursor_);
    const int n = token_count();
    auto into = [&](int index, int offset) {
        Item& item = items_[size_t(index)];
        item.text.insert(offset, chunk);
        reask_text_item(item);
    };
    if (p.item < n && items_[size_t(p.item)].is_text && p.offset > 0) {
        into(p.item, p.offset);
    } else if (!start_new_text_ && p.item > 0 && items_[size_t(p.item - 1)].is_text) {
        into(p.item - 1, items_[size_t(p.item - 1)].units());
    } else if (!start_new_text_ && p.item < n && items_[size_t(p.item)].is_text) {
        into(p.item, 0);
    } else {
        Item item;
        item.is_text = true;
        item.plain = true;
        item.text = chunk;
        reask_text_item(item);
        // The offset is 0 whenever this branch is reached, so inserting before p.item places the
        // new text exactly at the caret.
        items_.insert(items_.begin() + p.item, std::move(item));
    }
    cursor_ += int(chunk.size());
    anchor_ = cursor_;
    start_new_text_ = false;
}

// Typed, pasted and committed text passes through here. With a comma as tokenizing character
// "ab,cd" inserts "ab", ends it, and inserts "cd", which stays open for more typing. The selection
// goes first, and edited() runs once at the end, so receivers see one change for the whole text.
void TokenField::insert_typed_text(const QString& text) {
    if (!editable_ || text.isEmpty())
        return;
    delete_selection();
    QString chunk;
    for (QChar c : text) {
        if (tokenizing_characters_.contains(c) || is_break(c)) {
            insert_chunk(chunk);
            chunk.clear();
            end_text_being_typed();
        } else {
            chunk.append(c);
        }
    }
    insert_chunk(chunk);
    edited();
}

// Cuts the text at the caret and asks the delegate again about the texts of the field, not just
// the one at the caret.
void TokenField::end_text_being_typed() {
    const Place p = place_of(cursor_);
    if (p.item < token_count() && items_[size_t(p.item)].is_text && p.offset > 0) {
        // The text is cut in two at the caret.
        Item rest = items_[size_t(p.item)];
        // Both halves are non-empty, since the offset lies strictly inside the text, and both need
        // their object anew because the old one stood for the whole.
        rest.text = rest.text.mid(p.offset);
        items_[size_t(p.item)].text.truncate(p.offset);
        reask_text_item(items_[size_t(p.item)]);
        reask_text_item(rest);
        items_.insert(items_.begin() + p.item + 1, std::move(rest));
    }
    // Text that the delegate makes into something other than plain text becomes a chip now.
    for (Item& item : items_) {
        if (!item.is_text)
            continue;
        // The style is asked here and not at each key, so a word does not turn into a chip halfway
        // through typing. An item that is still text is left as it was.
        Item fresh = make_item(item.object);
        if (!fresh.is_text)
            item = std::move(fresh);
    }
    cursor_ = anchor_ = std::clamp(cursor_, 0, position_count());
    // What is typed next begins an item of its own, even right after a text.
    start_new_text_ = true;
}

void TokenField::finish_editing(bool announce) {
    const QVariantList before = objects();
    end_text_being_typed();
    if (objects() != before)
        edited();
    if (announce)
        Q_EMIT editing_finished();
}

// Replaces the selection by items made from the objects and leaves the caret after the last of
// them. With the caret in the middle of "abcd", a chip gives "ab", the chip and "cd": the chip
// goes in at index 1, at ends as 2, and the caret stands at 2 + 1 = 3. The caller has to call
// edited() afterwards.
void TokenField::insert_objects(const QVariantList& objects) {
    delete_selection();
    const Place p = place_of(cursor_);
    int at = p.item;
    if (p.item < token_count() && items_[size_t(p.item)].is_text && p.offset > 0) {
        Item rest = items_[size_t(p.item)];
        rest.text = rest.text.mid(p.offset);
        items_[size_t(p.item)].text.truncate(p.offset);
        reask_text_item(items_[size_t(p.item)]);
        reask_text_item(rest);
        items_.insert(items_.begin() + p.item + 1, std::move(rest));
        at = p.item + 1;
    }
    for (const QVariant& object : objects)
        items_.insert(items_.begin() + at++, make_item(object));
    cursor_ = anchor_ = item_start(at);
    start_new_text_ = true;
}

// With a target, Return, Enter or Space in this field puts its tokens into the target, as long as
// this field is not editable. Such a field shows no caret, so the focus frame marks where the keys
// go.
void TokenField::set_palette_target(TokenField* target) {
    palette_target_ = target;
    if (target) {
        setFocusPolicy(Qt::StrongFocus);
        if (!focus_frame_of(this))
            show_focus_frame(this);
    } else {
        delete focus_frame_of(this);
    }
}

bool TokenField::insert_into_palette_target() {
    if (!palette_target_ || items_.empty() || !palette_target_->is_editable() ||
        !palette_target_->isEnabled())
        return false;
    // What a drag of these tokens carries, read as a drop on the target reads it.
    QMimeData data;
    const QVariantList offered = objects();
    if (!answering().writeRepresentedObjects(*this, offered, data)) {
        QStringList texts;
        for (int i = 0; i < token_count(); ++i)
            texts << display_string(i);
        data.setText(texts.join(QString()));
    }
    const std::optional<QVariantList> read =
        palette_target_->answering().readFromPasteboard(*palette_target_, data);
    // When the target's delegate does not read the data, the objects themselves are handed over
    // and not their text, which a real drop would type in.
    palette_target_->insert_represented_objects(read.value_or(offered));
    return true;
}

void TokenField::insert_represented_objects(const QVariantList& objects) {
    if (!editable_ || objects.isEmpty())
        return;
    insert_objects(objects);
    edited();
}

void TokenField::replace_with_typed_text(int from, int to, const QString& text) {
    if (!editable_)
        return;
    set_cursor_position(from);
    set_cursor_position(to, true);
    // insert_typed_text returns at once on empty text, so a plain removal is done here, and it is
    // announced only when something was removed.
    if (!text.isEmpty()) {
        insert_typed_text(text);
    } else if (delete_selection()) {
        start_new_text_ = false;
        edited();
    }
}

// The caller owns the result; copy() and start_drag() release it to the clipboard and to the drag,
// which take it over. Without a selection the data is empty but not null.
std::unique_ptr<QMimeData> TokenField::mime_data_for_selection() const {
    auto data = std::make_unique<QMimeData>();
    if (!has_selection())
        return data;
    const QVariantList chosen = objects_between(selection_start(), selection_end());
    if (!answering().writeRepresentedObjects(const_cast<TokenField&>(*this), chosen, *data)) {
        // What the tokens show, for any program that takes text.
        QStringList texts;
        int start = 0;
        for (const Item& item : items_) {
            const int end = start + item.units();
            if (end > selection_start() && start < selection_end())
                texts.append(item.is_text ? item.text : item.display);
            start = end;
        }
        data->setText(texts.join(QString()));
    }
    return data;
}

void TokenField::copy() const {
    if (!selectable_ || !has_selection())
        return;
    QApplication::clipboard()->setMimeData(mime_data_for_selection().release());
}

void TokenField::cut() {
    if (!editable_ || !has_selection())
        return;
    // The copy has to be taken before the deletion, which clears the selection it reads.
    copy();
    delete_selection();
    edited();
}

void TokenField::delete_selected() {
    if (!editable_ || !delete_selection())
        return;
    start_new_text_ = false;
    edited();
}

void TokenField::paste() {
    if (!editable_)
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // The delegate's answer wins over the text, and an empty list counts as an answer.
    // insert_objects does not announce the change, so edited() follows it, whereas
    // insert_typed_text calls edited() itself.
    if (std::optional<QVariantList> read = answering().readFromPasteboard(*this, *data)) {
        insert_objects(*read);
        edited();
    } else if (data->hasText()) {
        insert_typed_text(data->text());
    }
}

// --- menus ----------------------------------------------------------------------------------

bool TokenField::has_menu(int index) const {
    return index >= 0 && index < token_count() && items_[size_t(index)].has_menu;
}

QMenu* TokenField::open_menu_for_token(int index) {
    if (!has_menu(index))
        return nullptr;
    // Holds the token's index just while the delegate builds the menu, and is -1 otherwise.
    menu_token_ = index;
    QMenu* menu = answering().menuForRepresentedObject(*this, items_[size_t(index)].object);
    menu_token_ = -1;
    if (!menu)
        return nullptr;
    // The menu opened earlier deletes itself on closing, so one menu at a time hangs on the field.
    if (open_menu_)
        open_menu_->close();
    // The menu's items may keep the token's place; the field keeps the menu until it closes.
    menu->setParent(this, menu->windowFlags());
    // The window flags were passed along with the parent because setParent would otherwise reset
    // them and the menu would become a child inside the field. With this attribute the menu goes
    // away when it closes; the destructor deletes one that is still open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    open_menu_ = menu;
    select_token(index);
    const QRect chip = token_rect(index);
    // popup() returns at once, so the caller goes on while the menu is open.
    menu->popup(mapToGlobal(chip.bottomLeft() + QPoint(0, 2)));
    return menu;
}

// --- geometry -------------------------------------------------------------------------------

QRectF TokenField::content_rect() const {
    const qreal mx = bordered_ ? kBorderedMarginX : kPlainMarginX;
    const qreal my = bordered_ ? kBorderedMarginY : kPlainMarginY;
    return QRectF(rect()).adjusted(mx, my, -mx, -my);
}

qreal TokenField::chip_height() const {
    return std::ceil(QFontMetricsF(font()).height() + 2 * kChipPaddingY);
}

// A title 40.3 wide takes 55 as a chip (40.3 + 14, rounded up), 68 with a menu and 41 as plain
// text. Rounding up leaves the title room for its full advance.
qreal TokenField::chip_width(const Item& item) const {
    const qreal text = QFontMetricsF(font()).horizontalAdvance(item.display);
    if (item.plain)
        return std::ceil(text);
    return std::ceil(text + 2 * kChipPaddingX + (item.has_menu ? kIndicatorWidth : 0));
}

void TokenField::relayout() {
    // Depends on the items, the font, the widget's size and the border, and has to run again when
    // one of them changes. An undivided item gives one fragment with the range 0 to 1; a text
    // gives one fragment for each line it reaches, with offsets into its text. The rectangles
    // leave scrolling out.
    fragments_.clear();
    const QFontMetricsF fm(font());
    const QRectF area = content_rect();
    const qreal h = chip_height();
    // At least one pixel of width is kept, so a field narrower than its margins does not produce
    // chips of negative width.
    const qreal right = std::max(area.right(), area.left() + 1);
    qreal x = area.left();
    qreal y = area.top();
    int line = 0;
    const auto new_line = [&] {
        x = area.left();
        y += h + kLineGap;
        ++line;
    };
    for (int i = 0; i < token_count(); ++i) {
        const Item& item = items_[size_t(i)];
        if (!item.is_text) {
            // A chip after text keeps a little room from it, as it does from what follows it.
            if (!item.plain && i > 0 && items_[size_t(i - 1)].is_text && x > area.left())
                x += kChipGap;
            const qreal w = chip_width(item);
            // A chip that does not fit moves to the next line, unless it already begins a line;
            // then it stays and is cut to the line's width, and draw_chip elides its title.
            if (x + w > right && x > area.left())
                new_line();
            fragments_.push_back({i, 0, 1, QRectF(x, y, std::min(w, right - x), h), line});
            x += w + (item.plain ? 0 : kChipGap);
            continue;
        }
        const QString& text = item.text;
        int start = 0;
        while (start < text.size()) {
            // As many characters as fit on the line, broken after a space where one is.
            int end = start;
            qreal width = 0;
            while (end < text.size()) {
                int next = end + 1;
                if (is_low_surrogate_at(text, next))
                    ++next;
                // The piece is measured as a whole from its start and not as a sum of single
                // characters, so that kerning and ligatures count as they will when drawn.
                const qreal w = fm.horizontalAdvance(text.mid(start, next - start));
                if (x + w > right)
                    break;
                end = next;
                width = w;
            }
            if (end == start) {
                // Nothing fits behind what is already on the line, so the same text is tried again
                // on a fresh one. At the start of a line a retry would loop for ever, hence the
                // forced character below.
                if (x > area.left()) {
                    new_line();
                    continue;
                }
                // Not even one character fits an empty line: it stands there alone.
                end = start + (is_low_surrogate_at(text, start + 1) ? 2 : 1);
                width = fm.horizontalAdvance(text.mid(start, end - start));
            } else if (end < text.size()) {
                const int space = int(text.lastIndexOf(QLatin1Char(' '), end - 1));
                // When "hello big wo" of "hello big world" fits, end is 12 and the last space is
                // at 9, so the line ends at 10 and "world" moves down whole. The break at a space
                // is taken only for a piece that begins at the left edge; behind another item the
                // text breaks at the character that no longer fits.
                if (space >= start && space + 1 < end && x == area.left()) {
                    end = space + 1;
                    width = fm.horizontalAdvance(text.mid(start, end - start));
                }
            }
            fragments_.push_back({i, start, end, QRectF(x, y, width, h), line});
            x += width;
            start = end;
            if (start < text.size())
                new_line();
        }
    }
    // Measured from the top of the first line to the bottom of the last: three lines of height 20
    // need 3 * 20 + 2 * 3 = 66. An empty field counts as one line.
    content_height_ = (fragments_.empty() ? h : y + h - area.top());
    // A single line in a field without a border stands in the middle of its height.
    if (!bordered_ && line == 0) {
        const qreal shift = std::max<qreal>(0, (area.height() - h) / 2);
        for (Fragment& f : fragments_)
            f.rect.translate(0, shift);
    }
    const qreal max_scroll = std::max<qreal>(0, content_height_ - area.height());
    // The content may have become shorter or the field taller, so the old offset is brought back
    // into range.
    scroll_ = std::clamp(scroll_, qreal(0), max_scroll);
}

// In widget coordinates, with scrolling taken off. For a text on several lines this is its piece
// on the first of them; an index without a fragment gives a null rectangle.
QRect TokenField::token_rect(int index) const {
    for (const Fragment& f : fragments_)
        if (f.item == index)
            return f.rect.translated(0, -scroll_).toAlignedRect();
    return {};
}

QRect TokenField::menu_indicator_rect(int index) const {
    if (!has_menu(index))
        return {};
    const QRect chip = token_rect(index);
    // The strip that takes the click is two pixels wider than the room kept for the chevron and as
    // high as the chip.
    return QRect(chip.right() - int(kIndicatorWidth) - 2, chip.top(), int(kIndicatorWidth) + 2,
                 chip.height());
}

QRect TokenField::caret_rect(int position) const {
    const qreal h = chip_height();
    qreal x = content_rect().left();
    qreal y = content_rect().top();
    // The caret stands before the unit at `position`; at the end of a piece, after its last one
    // (a later piece that starts there wins, so the caret after a line's end is on the next line).
    for (const Fragment& f : fragments_) {
        const int start = item_start(f.item);
        const int from = start + f.from;
        const int to = start + f.to;
        const Item& item = items_[size_t(f.item)];
        if (position >= from && position < to) {
            // Inside a text the caret stands after the measured characters before it. Before an
            // undivided item it moves back into the gap, by 3 / 2 + 0.5 = 2 pixels, except at the
            // very start of the content, where there is no gap.
            x = item.is_text ? f.rect.left() + QFontMetricsF(font()).horizontalAdvance(
                                                   item.text.mid(f.from, position - from))
                             : f.rect.left() - (from > 0 ? kChipGap / 2 + 0.5 : 0);
            y = f.rect.top();
            break;
        }
        if (position == to) {
            x = f.rect.right() + (item.is_text || item.plain ? 0 : kChipGap / 2);
            y = f.rect.top();
        }
    }
    return QRectF(std::floor(x), y - scroll_, 1, h).toAlignedRect();
}

int TokenField::position_at(const QPoint& point) const {
    if (fragments_.empty())
        return 0;
    // The point comes in widget coordinates and the fragments leave scrolling out, so the offset
    // is added first.
    const QPointF p(point.x(), point.y() + scroll_);
    // The line under the point, or the nearest one.
    int line = fragments_.back().line;
    for (const Fragment& f : fragments_) {
        // The space between two lines is shared half and half. A point above the content falls on
        // the first line, and one below it keeps the last line chosen above.
        if (p.y() < f.rect.bottom() + kLineGap / 2) {
            line = f.line;
            break;
        }
    }
    const Fragment* last = nullptr;
    for (const Fragment& f : fragments_) {
        if (f.line != line)
            continue;
        const int start = item_start(f.item);
        // Fragments of a line are visited from left to right, so a point left of this one lies in
        // the gap before it and goes to its start.
        if (p.x() < f.rect.left())
            return start + f.from;
        last = &f;
        if (p.x() > f.rect.right())
            continue;
        const Item& item = items_[size_t(f.item)];
        // The nearer side of an undivided item wins: its left half gives the position before it,
        // its right half the one after.
        if (!item.is_text)
            return p.x() < f.rect.center().x() ? start : start + 1;
        const QFontMetricsF fm(font());
        qreal previous = f.rect.left();
        for (int k = f.from; k < f.to; ++k) {
            if (is_low_surrogate_at(item.text, k + 1))
                continue;
            const qreal edge =
                f.rect.left() + fm.horizontalAdvance(item.text.mid(f.from, k + 1 - f.from));
            // The nearer edge of a character wins. With a piece starting at 10 and character edges
            // at 20 and 28, x = 14 lies before the middle 15 and gives the first offset, 16 lies
            // before 24 and gives the second, and 25 the end. Low surrogates are stepped back
            // over, so the caret does not land inside a pair.
            if (p.x() < (previous + edge) / 2)
                return start + (k > f.from && is_low_surrogate_at(item.text, k) ? k - 1 : k);
            previous = edge;
        }
        return start + f.to;
    }
    return last ? item_start(last->item) + last->to : position_count();
}

// Plain items that are not edited as text count as well as chips; text and bare ground give -1.
int TokenField::chip_at(const QPoint& point) const {
    const QPointF p(point.x(), point.y() + scroll_);
    for (const Fragment& f : fragments_)
        if (!items_[size_t(f.item)].is_text && f.rect.contains(p))
            return f.item;
    return -1;
}

// Asks position_at for a point far outside the field at the caret's height, so Home and End follow
// the same rules as a click beyond the line.
int TokenField::line_edge(int position, bool end) const {
    const QRect caret = caret_rect(position);
    const int y = caret.center().y();
    return position_at(QPoint(end ? width() + 1000 : -1000, y));
}

int TokenField::vertical_neighbour(int position, bool down) const {
    const QRect caret = caret_rect(position);
    const int y = down ? caret.bottom() + int(kLineGap) + caret.height() / 2 + 1
                       : caret.top() - int(kLineGap) - caret.height() / 2 - 1;
    if (y < content_rect().top() - scroll_)
        return 0;
    if (y > content_rect().top() + content_height_ - scroll_)
        return position_count();
    return position_at(QPoint(caret.x(), y));
}

void TokenField::ensure_caret_visible() {
    const QRectF area = content_rect();
    const QRect caret = caret_rect(cursor_);
    // caret_rect has scrolling taken off; adding it back gives the place in the content. The field
    // then scrolls as little as needed: with a content area from 3 to 23 and a caret 20 high at
    // 26, scroll_ becomes 46 - 23 = 23.
    const qreal top = caret.top() + scroll_;
    if (top < area.top() + scroll_)
        scroll_ = top - area.top();
    else if (top + caret.height() > area.bottom() + scroll_)
        scroll_ = top + caret.height() - area.bottom();
    const qreal max_scroll = std::max<qreal>(0, content_height_ - area.height());
    scroll_ = std::clamp(scroll_, qreal(0), max_scroll);
}

// Adds up the item widths as for a single line and gives the height of one line, however many
// lines the layout has wrapped to.
QSize TokenField::sizeHint() const {
    const qreal mx = bordered_ ? kBorderedMarginX : kPlainMarginX;
    const qreal my = bordered_ ? kBorderedMarginY : kPlainMarginY;
    qreal w = 0;
    for (const Item& item : items_) {
        if (item.is_text)
            w += QFontMetricsF(font()).horizontalAdvance(item.text);
        else
            w += chip_width(item) + (item.plain ? 0 : kChipGap);
    }
    // The gap behind the last chip separates it from nothing, so it is not asked for.
    if (!items_.empty() && !items_.back().is_text && !items_.back().plain)
        w -= kChipGap;
    return QSize(int(std::ceil(std::max<qreal>(w, 8) + 2 * mx)),
                 int(std::ceil(chip_height() + 2 * my)));
}

// Does not depend on the content's width, so a layout may make the field narrow; the items then
// wrap.
QSize TokenField::minimumSizeHint() const {
    return QSize(16, sizeHint().height());
}

// --- painting -------------------------------------------------------------------------------

void TokenField::draw_chip(QPainter& painter, const Fragment& fragment, const Item& item,
                           bool selected) const {
    const QPalette& pal = palette();
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp and
    // within the fragment.
    const QRectF r = fragment.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The tint is taken against the field's ground; a field on a clear ground tints against the
    // application's.
    const QPalette::ColorRole role = bordered_ ? QPalette::Base : QPalette::Window;
    QColor ground = pal.color(role);
    // mix() ignores alpha, so a see-through colour would be blended as if it were solid.
    if (ground.alpha() < 255)
        ground = QApplication::palette(this).color(role);
    const QColor accent = pal.color(QPalette::Highlight);
    QColor fill = mix(accent, ground, 0.22);
    QColor edge = mix(accent, ground, 0.6);
    QColor text = pal.color(QPalette::Text);
    if (selected) {
        // Deep enough for the selected text to read on it.
        fill = readable_ground_for(accent, pal.color(QPalette::HighlightedText));
        edge = fill.darker(115);
        text = pal.color(QPalette::HighlightedText);
    }
    // Comes after the selection colours, so a selected chip fades too when the field is disabled.
    if (!isEnabled()) {
        fill = mix(fill, ground, 0.5);
        text = pal.color(QPalette::Disabled, QPalette::Text);
    }
    // The chip's title reads on its tint in either look.
    text = readable_on(text, fill);
    const qreal radius = std::min<qreal>(r.height() / 2, 8);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawPath(path);
    QRectF text_rect = fragment.rect.adjusted(kChipPaddingX, 0, -kChipPaddingX, 0);
    if (item.has_menu) {
        text_rect.setRight(text_rect.right() - kIndicatorWidth);
        // A small chevron: the token has a menu.
        const qreal cx = fragment.rect.right() - kChipPaddingX - kIndicatorWidth / 2 + 2;
        const qreal cy = fragment.rect.center().y();
        QPainterPath chevron;
        chevron.moveTo(cx - 3, cy - 1.5);
        chevron.lineTo(cx, cy + 1.5);
        chevron.lineTo(cx + 3, cy - 1.5);
        painter.setPen(QPen(text, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
    }
    painter.setPen(text);
    // Takes effect when relayout cut the chip to the line's width. The extra pixel keeps a title
    // that just fits from being elided through rounding.
    const QString shown =
        QFontMetricsF(font()).elidedText(item.display, Qt::ElideRight, text_rect.width() + 1);
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

QColor TokenField::selection_ground() const {
    return readable_ground_for(palette().color(QPalette::Highlight),
                               palette().color(QPalette::HighlightedText));
}

void TokenField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (bordered_) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        if (!editable_)
            frame.state |= QStyle::State_ReadOnly;
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    }
    const QRectF area = content_rect();
    // The clip is set before the painter is moved, so it stays with the widget while the content
    // scrolls beneath it.
    painter.setClipRect(bordered_ ? area.adjusted(-2, -1, 2, 1) : QRectF(rect()));
    painter.translate(0, -scroll_);
    const QPalette& pal = palette();
    const int sel_from = selection_start();
    const int sel_to = selection_end();
    const QFontMetricsF fm(font());
    for (const Fragment& f : fragments_) {
        const Item& item = items_[size_t(f.item)];
        const int start = item_start(f.item);
        if (!item.is_text) {
            const bool selected = start < sel_to && start + 1 > sel_from;
            if (item.plain) {
                if (selected)
                    painter.fillRect(f.rect, selection_ground());
                painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
                painter.drawText(f.rect, Qt::AlignLeft | Qt::AlignVCenter, item.display);
            } else {
                draw_chip(painter, f, item, selected);
            }
            continue;
        }
        const QString piece = item.text.mid(f.from, f.to - f.from);
        painter.setPen(
            pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(f.rect, Qt::AlignLeft | Qt::AlignVCenter, piece);
        // Limits the selection to this piece. With the item starting at 1, a piece from 4 to 9 and
        // the selection 3 to 7, a is 4 and b is 6, so two characters are marked. Without an
        // overlap, or without a selection, a equals b and nothing is drawn over the piece.
        const int a = std::clamp(sel_from - start, f.from, f.to);
        const int b = std::clamp(sel_to - start, f.from, f.to);
        if (a < b) {
            const qreal x0 =
                f.rect.left() + fm.horizontalAdvance(item.text.mid(f.from, a - f.from));
            const qreal x1 =
                f.rect.left() + fm.horizontalAdvance(item.text.mid(f.from, b - f.from));
            const QRectF band(x0, f.rect.top(), x1 - x0, f.rect.height());
            painter.fillRect(band, selection_ground());
            painter.setPen(pal.color(QPalette::HighlightedText));
            painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, item.text.mid(a, b - a));
        }
    }
    // caret_rect already takes scroll_ off, so the painter goes back first; otherwise caret and
    // drop mark would be shifted twice.
    painter.translate(0, scroll_);
    // While something is dragged over the field, the mark of the drop place is shown instead of
    // the caret.
    if (drop_position_ >= 0) {
        painter.fillRect(QRectF(caret_rect(drop_position_)).adjusted(-0.5, 0, 0.5, 0),
                         pal.color(QPalette::Highlight));
    } else if (editable_ && hasFocus() && caret_shown_ && !has_selection()) {
        painter.fillRect(caret_rect(cursor_), pal.color(QPalette::Text));
    }
}

void TokenField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Line breaks depend on the width and the scroll range on the height.
    relayout();
}

void TokenField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        relayout();
        updateGeometry();
    }
    update();
}

void TokenField::restart_blink() {
    // The caret shows at once after a move or an edit, so it does not vanish while the user is
    // typing.
    caret_shown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a whole cycle, so half of it is one phase: 1000 ms switches the caret
    // every 500 ms. At 0 the timer stays off and the caret remains visible.
    if (hasFocus() && editable_ && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void TokenField::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    caret_shown_ = !caret_shown_;
    update(caret_rect(cursor_).adjusted(-1, 0, 1, 0));
}

// --- keyboard -------------------------------------------------------------------------------

bool TokenField::event(QEvent* event) {
    // The keys the field edits with are its own, before any shortcut of the window's menus: the
    // standard edit keys, and plain keys (a letter, a space, an arrow, Backspace).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag do not make a key a shortcut: Shift+Left and digits from the
        // keypad still belong to the field.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool edit_key =
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) ||
            (editable_ && (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)));
        const bool plain_key =
            mods == Qt::NoModifier &&
            ((editable_ && !key->text().isEmpty() && key->text().at(0).isPrint()) ||
             key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
             key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home ||
             key->key() == Qt::Key_End ||
             (editable_ && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)));
        if (edit_key || plain_key) {
            event->accept();
            return true;
        }
    }
    // Tab and Backtab move the focus (the field keeps no tabs of its own); the text being
    // typed ends first.
    if (event->type() == QEvent::KeyPress) {
        // The base class turns Tab into a focus change before keyPressEvent could see it, so the
        // text is ended here. The end of editing is not announced, because focusOutEvent does that
        // when the focus really leaves.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editable_)
            finish_editing(false);
    }
    return QWidget::event(event);
}

void TokenField::keyPressEvent(QKeyEvent* event) {
    // The order of the branches matters: what stands before the test of editable_ also works in a
    // field that just shows tokens, what follows it edits. Alt+Down has to be tested before plain
    // Down, which would otherwise move the caret.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        select_all();
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const bool forward = event->key() == Qt::Key_Right;
        // Without Shift, an arrow first collapses a selection to the edge it points at and takes
        // no further step.
        if (has_selection() && !shift)
            set_cursor_position(forward ? selection_end() : selection_start());
        else
            set_cursor_position(step(cursor_, forward), shift);
    } else if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        const bool end = event->key() == Qt::Key_End;
        set_cursor_position(control ? (end ? position_count() : 0) : line_edge(cursor_, end),
                            shift);
    } else if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
               event->key() == Qt::Key_Menu) {
        // The selected token's menu, or that of the token before the caret.
        const QList<int> chosen = selected_token_indices();
        // With several tokens selected, the one before the caret is taken. An index of -1 has no
        // menu, so the key is ignored and goes on to the parent.
        const int index = chosen.size() == 1 ? chosen.front()
                          : cursor_ > 0      ? place_of(cursor_ - 1).item
                                             : -1;
        if (!open_menu_for_token(index))
            event->ignore();
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        set_cursor_position(vertical_neighbour(cursor_, event->key() == Qt::Key_Down), shift);
    } else if (!editable_ && palette_target_ &&
               (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                event->key() == Qt::Key_Space) &&
               !control) {
        // When nothing could be handed over, the key is left to the parent, which may have a
        // default button for it.
        if (!insert_into_palette_target())
            event->ignore();
    } else if (!editable_) {
        event->ignore();
    } else if (event->key() == Qt::Key_Backspace) {
        delete_backward();
    } else if (event->key() == Qt::Key_Delete) {
        delete_forward();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish_editing(true);
    } else if (!event->text().isEmpty() && !control && !(event->modifiers() & Qt::MetaModifier) &&
               event->text().at(0).isPrint()) {
        insert_typed_text(event->text());
    } else {
        event->ignore();
    }
}

void TokenField::inputMethodEvent(QInputMethodEvent* event) {
    if (!editable_) {
        event->ignore();
        return;
    }
    // Committed text takes the way of typed text, so a tokenizing character in it ends a token as
    // well.
    if (!event->commitString().isEmpty())
        insert_typed_text(event->commitString());
    event->accept();
}

QVariant TokenField::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return editable_;
    case Qt::ImCursorRectangle:
        return caret_rect(cursor_);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// --- mouse ----------------------------------------------------------------------------------

void TokenField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const int chip = chip_at(at);
    // A press on the indicator just opens the menu; it does not begin a selection or a drag.
    if (chip >= 0 && menu_indicator_rect(chip).contains(at)) {
        open_menu_for_token(chip);
        return;
    }
    press_point_ = at;
    pressed_chip_ = chip;
    drag_candidate_ = false;
    mouse_selecting_ = false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (chip >= 0) {
        const int start = item_start(chip);
        const bool inside =
            has_selection() && start >= selection_start() && start < selection_end();
        if (shift) {
            // The selection is stretched over the whole chip: from a caret at 1, a chip starting
            // at 3 moves it to 4; from a caret at 5, it moves to 3.
            set_cursor_position(start >= cursor_ ? start + 1 : start, true);
        } else if (inside) {
            // The selection may be dragged; a click without a drag selects this chip alone.
            drag_candidate_ = true;
        } else {
            select_token(chip);
            drag_candidate_ = true;
        }
    } else {
        // On text or bare ground a press places the caret, and moving the mouse afterwards
        // selects, if the field allows it.
        set_cursor_position(position_at(at), shift);
        mouse_selecting_ = selectable_;
    }
    update();
}

void TokenField::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    if (drag_candidate_) {
        if ((at - press_point_).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag runs, because the drag has its own event loop: further moves
            // must not start a second one, nor a release count as a click.
            drag_candidate_ = false;
            start_drag();
        }
        return;
    }
    if (mouse_selecting_)
        set_cursor_position(position_at(at), true);
}

void TokenField::mouseReleaseEvent(QMouseEvent* event) {
    // The press did not become a drag, so it was a click, and a larger selection shrinks to the
    // chip that was pressed.
    if (event->button() == Qt::LeftButton && drag_candidate_ && pressed_chip_ >= 0)
        select_token(pressed_chip_);
    drag_candidate_ = false;
    mouse_selecting_ = false;
    pressed_chip_ = -1;
}

void TokenField::mouseDoubleClickEvent(QMouseEvent* event) {
    const Place p = place_of(position_at(event->position().toPoint()));
    if (p.item < token_count() && items_[size_t(p.item)].is_text)
        select_token(p.item);
    else
        mousePressEvent(event);
}

void TokenField::contextMenuEvent(QContextMenuEvent* event) {
    const int chip = chip_at(event->pos());
    if (chip >= 0 && open_menu_for_token(chip))
        return;
    event->ignore();
}

void TokenField::wheelEvent(QWheelEvent* event) {
    const qreal max_scroll = std::max<qreal>(0, content_height_ - content_rect().height());
    if (max_scroll <= 0) {
        // When everything fits, the event goes on to the parent, so a surrounding scroll area
        // keeps scrolling under the pointer.
        event->ignore();
        return;
    }
    // The delta comes in eighths of a degree: a usual notch of 120 moves the content by 15 pixels.
    scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 8.0, qreal(0), max_scroll);
    update();
}

void TokenField::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    restart_blink();
    update();
}

void TokenField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    blink_.stop();
    update();
    // A menu of the field takes the focus for a moment; that is no end of editing.
    if (event->reason() == Qt::PopupFocusReason || !editable_)
        return;
    finish_editing(true);
}

// --- drag and drop --------------------------------------------------------------------------

void TokenField::start_drag() {
    if (!selectable_ || !has_selection())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime_data_for_selection().release());
    // The picture of the dragged chips.
    const QList<int> chosen = selected_token_indices();
    QRect area;
    for (int index : chosen)
        area = area.united(token_rect(index));
    if (!area.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        // The pixmap is made in device pixels and told its ratio, so the picture is sharp on a
        // dense screen while area and hot spot stay in widget units.
        QPixmap picture(area.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // Leaving out the flag for the window background keeps the ground around the chips
        // transparent.
        render(&picture, QPoint(), QRegion(area), RenderFlags(QWidget::DrawChildren));
        drag->setPixmap(picture);
        drag->setHotSpot(press_point_ - area.topLeft());
    }
    // Tells the drag and drop handlers that the tokens come from this very field. It has to be in
    // place before the drag runs, since the drop arrives during it, and is cleared right after.
    dragged_range_ = std::make_pair(selection_start(), selection_end());
    const Qt::DropActions allowed =
        editable_ ? (Qt::CopyAction | Qt::MoveAction) : Qt::DropActions(Qt::CopyAction);
    if (drag_runner())
        drag_runner()(*drag);
    else
        drag->exec(allowed, Qt::CopyAction);
    dragged_range_.reset();
    drag->deleteLater();
    // A field that only offers its tokens lets go of the one it gave.
    if (!editable_) {
        anchor_ = cursor_;
        update();
    }
}

// Data without text is refused, so a delegate that writes a format of its own has to add text for
// its tokens to be accepted here.
bool TokenField::accepts_drop(const QMimeData* data) const {
    return editable_ && data && data->hasText();
}

void TokenField::dragEnterEvent(QDragEnterEvent* event) {
    if (!accepts_drop(event->mimeData())) {
        event->ignore();
        return;
    }
    // Tokens dragged inside the field move; from anywhere else they are copied.
    event->setDropAction(dragged_range_ ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void TokenField::dragMoveEvent(QDragMoveEvent* event) {
    if (!accepts_drop(event->mimeData())) {
        event->ignore();
        return;
    }
    drop_position_ = position_at(event->position().toPoint());
    event->setDropAction(dragged_range_ ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    update();
}

void TokenField::dragLeaveEvent(QDragLeaveEvent*) {
    // -1 stands for no drop mark.
    drop_position_ = -1;
    update();
}

void TokenField::dropEvent(QDropEvent* event) {
    drop_position_ = -1;
    const QMimeData* data = event->mimeData();
    if (!accepts_drop(data)) {
        event->ignore();
        update();
        return;
    }
    int at = position_at(event->position().toPoint());
    // The delegate reads the data while the dragged tokens are still in the field, before
    // remove_range takes them out.
    const std::optional<QVariantList> read = answering().readFromPasteboard(*this, *data);
    // Only one drag runs at a time: while this field's own drag runs, the drop is its tokens.
    if (dragged_range_) {
        const auto [from, to] = *dragged_range_;
        if (at >= from && at <= to) {
            // Dropped where it came from.
            event->setDropAction(Qt::MoveAction);
            event->accept();
            update();
            return;
        }
        remove_range(from, to);
        // The drop place was measured with the dragged tokens still there. Moving the range 2 to 4
        // to position 6 removes two units before it, so the tokens go in at 4; a place before the
        // range stays valid.
        if (at > to)
            at -= to - from;
        event->setDropAction(Qt::MoveAction);
    } else {
        event->setDropAction(Qt::CopyAction);
    }
    // remove_range has set the caret to where the tokens were, so it is moved to the drop place,
    // without a selection that the insertion would replace.
    anchor_ = cursor_ = std::clamp(at, 0, position_count());
    start_new_text_ = true;
    if (read)
        insert_objects(*read);
    else
        insert_typed_text(data->text());
    event->accept();
    // insert_typed_text has announced its edit already; a second call here would emit the signals
    // twice.
    if (read)
        edited();
    setFocus(Qt::MouseFocusReason);
}

} // namespace platform

#pragma once
// A token field: a text field whose content is a list of represented objects. An object is shown
// as a rounded chip, or as plain text among the chips, as its delegate says; text typed into the
// field becomes objects through the delegate, tokens are dragged in, out and inside the field,
// copied and pasted (the delegate writes and reads the pasteboard), and a chip can carry a menu
// that opens from its indicator.
//
// Positions count a chip as one and each UTF-16 unit of text as one, so the caret moves over a
// chip in one step, Backspace and Delete remove a chip whole, and a selection may hold chips and
// text alike. Text the user types is an object at once (the delegate makes it from the text at
// every keystroke), so the field's value follows the typing; a tokenizing character, Return or
// leaving the field ends the text being typed, and the next text starts a new object.
#include <QBasicTimer>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDrag;
class QMenu;
class QMimeData;

namespace platform {

class TokenField;

enum TokenStyle : unsigned {
    DefaultTokenStyle = 0,   // a rounded chip
    PlainTextTokenStyle = 1, // drawn as text among the chips
};

// What a token field asks about its objects. Each answer has a default, used for a field without
// a delegate: an object shows and edits as its text, is a chip without a menu, and travels on the
// pasteboard as the plain text of the objects.
class TokenFieldDelegate {
public:
    virtual ~TokenFieldDelegate() = default;

    virtual QString displayStringForRepresentedObject(TokenField& field, const QVariant& object);
    virtual QVariant representedObjectForEditingString(TokenField& field,
                                                       const QString& editing_string);
    // The text the object is edited as; nothing when it cannot be edited as text.
    virtual std::optional<QString> editingStringForRepresentedObject(TokenField& field,
                                                                     const QVariant& object);
    virtual TokenStyle styleForRepresentedObject(TokenField& field, const QVariant& object);
    virtual bool hasMenuForRepresentedObject(TokenField& field, const QVariant& object);
    // A new menu for the object; the field owns it. Asked only after hasMenu… said yes.
    virtual QMenu* menuForRepresentedObject(TokenField& field, const QVariant& object);
    // Writes the objects onto an empty pasteboard; false lets the field write their text.
    virtual bool writeRepresentedObjects(TokenField& field, const QVariantList& objects,
                                         QMimeData& pasteboard);
    // The objects the pasteboard holds; nothing lets the field read its text as typed text.
    virtual std::optional<QVariantList> readFromPasteboard(TokenField& field,
                                                           const QMimeData& pasteboard);
};

class TokenField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(
        QVariant objectValue READ object_value WRITE set_object_value NOTIFY object_value_changed)
public:
    explicit TokenField(QWidget* parent = nullptr);
    ~TokenField() override;

    // Not owned; whoever sets it clears it before it goes away.
    TokenFieldDelegate* delegate() const { return delegate_; }
    void set_delegate(TokenFieldDelegate* delegate);

    // The represented objects, in order.
    QVariantList objects() const;
    QVariant object_value() const { return objects(); }
    // Shows a list of represented objects (any list a QVariant holds); a text is read as if it
    // were typed. Setting the objects already shown changes nothing, so the caret stays.
    void set_object_value(const QVariant& value);
    void set_string_value(const QString& text);
    int token_count() const { return int(items_.size()); }
    // What the token at `index` shows.
    QString display_string(int index) const;
    // Whether the token at `index` is shown as editable text among the chips.
    bool is_text(int index) const;

    bool is_editable() const { return editable_; }
    void set_editable(bool editable);
    bool is_selectable() const { return selectable_; }
    void set_selectable(bool selectable);
    bool is_bordered() const { return bordered_; }
    void set_bordered(bool bordered);
    // Typing one of these ends the text being typed; the character itself is not kept.
    QString tokenizing_characters() const { return tokenizing_characters_; }
    void set_tokenizing_characters(const QString& characters) {
        tokenizing_characters_ = characters;
    }

    // The caret and the selection, in positions (see above); the selection runs between the
    // anchor and the caret.
    int position_count() const;
    int cursor_position() const { return cursor_; }
    int selection_start() const { return std::min(anchor_, cursor_); }
    int selection_end() const { return std::max(anchor_, cursor_); }
    bool has_selection() const { return anchor_ != cursor_; }
    void set_cursor_position(int position, bool extend_selection = false);
    void select_token(int index);
    void select_all();
    // The tokens the selection touches.
    QList<int> selected_token_indices() const;

    // A palette: a field that is not editable and offers its tokens to `target`. It takes the
    // focus from Tab as well as from a click (a frame shows it), and Return, Enter or Space puts
    // its tokens in at the target's caret, as a drag onto the caret would (the objects go
    // through the pasteboard answers of both delegates). nullptr ends it.
    void set_palette_target(TokenField* target);
    TokenField* palette_target() const { return palette_target_; }
    // What Return does on a palette; false when it offers nothing or has no target.
    bool insert_into_palette_target();

    // Edits as the user makes them, each announced as an edit: the objects put in at the caret
    // (over the selection), and the positions [from, to) replaced by text read as if typed.
    void insert_represented_objects(const QVariantList& objects);
    void replace_with_typed_text(int from, int to, const QString& text);

    void copy() const;
    void cut();
    void paste();
    // Removes the selection, as Edit ▸ Delete does.
    void delete_selected();

    // The token whose menu the delegate is being asked for (-1 otherwise), so that what the menu
    // does can find the token by its place.
    int menu_token_index() const { return menu_token_; }
    bool has_menu(int index) const;
    // Opens the menu of the token at `index` under its chip; nullptr when it has none. The menu
    // goes away when it closes.
    QMenu* open_menu_for_token(int index);

    // Where the token at `index` is drawn (its first piece), and its menu indicator (empty when
    // it has none), in the field's coordinates.
    QRect token_rect(int index) const;
    QRect menu_indicator_rect(int index) const;
    // The caret's rectangle before `position`.
    QRect caret_rect(int position) const;
    int position_at(const QPoint& point) const;

    // What a drag or a copy of the selection carries: the delegate writes the objects.
    std::unique_ptr<QMimeData> mime_data_for_selection() const;

    // Runs the drag a mouse gesture starts, in place of QDrag::exec, so tests see what is
    // dragged; the previous runner is answered. Without one the platform's drag runs.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static DragRunner set_drag_runner(DragRunner runner);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // True while an edit of the user's is being announced (object_value_changed, then
    // object_value_edited), so a listener of the first can tell an edit from a program's change.
    bool announcing_edit() const { return announcing_edit_; }

Q_SIGNALS:
    // The shown objects changed, by the user or by a program.
    void object_value_changed();
    // The user changed them: at every keystroke, drop, paste and deletion.
    void object_value_edited();
    // The user ended editing: Return, or the focus left the field.
    void editing_finished();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Item {
        QVariant object;
        QString display;
        // Typed text, or the text a plain-style token is edited as.
        QString text;
        bool is_text = false;
        bool plain = false;
        bool has_menu = false;
        int units() const { return is_text ? int(text.size()) : 1; }
    };
    struct Fragment {
        int item = 0;
        int from = 0; // units of the item, [from, to)
        int to = 0;
        QRectF rect;
        int line = 0;
    };
    struct Place {
        int item = 0;
        int offset = 0;
    };

    TokenFieldDelegate& answering() const;
    // Under selected text and chips: the selection colour, deep enough for the text to read.
    QColor selection_ground() const;
    Item make_item(const QVariant& object) const;
    void reask_text_item(Item& item) const;
    int item_start(int index) const;
    Place place_of(int position) const;
    QVariantList objects_between(int from, int to) const;

    // Edits as the user makes them; each announces the change.
    void insert_typed_text(const QString& text);
    void insert_chunk(const QString& chunk);
    void insert_objects(const QVariantList& objects);
    void remove_range(int from, int to);
    bool delete_selection();
    void delete_backward();
    void delete_forward();
    void end_text_being_typed();
    // Ends the text being typed (announcing what that changed) and, when asked, the editing.
    void finish_editing(bool announce);
    void edited();
    void set_items(std::vector<Item> items);

    void relayout();
    void ensure_caret_visible();
    void start_drag();
    bool accepts_drop(const QMimeData* data) const;
    int chip_at(const QPoint& point) const;
    int step(int position, bool forward) const;
    int line_edge(int position, bool end) const;
    int vertical_neighbour(int position, bool down) const;
    QRectF content_rect() const;
    qreal chip_height() const;
    qreal chip_width(const Item& item) const;
    void restart_blink();
    void draw_chip(QPainter& painter, const Fragment& fragment, const Item& item,
                   bool selected) const;

    TokenFieldDelegate* delegate_ = nullptr;
    std::vector<Item> items_;
    std::vector<Fragment> fragments_;
    qreal content_height_ = 0;
    qreal scroll_ = 0;
    int anchor_ = 0;
    int cursor_ = 0;
    // After a tokenizing character the next typed text starts an object of its own.
    bool start_new_text_ = false;
    bool editable_ = true;
    bool selectable_ = true;
    bool bordered_ = true;
    QString tokenizing_characters_ = QStringLiteral(",");
    int menu_token_ = -1;
    QPointer<QMenu> open_menu_;
    bool announcing_edit_ = false;
    QPointer<TokenField> palette_target_;

    bool caret_shown_ = false;
    QBasicTimer blink_;
    // A press on a selected chip may start a drag; a press elsewhere selects.
    QPoint press_point_;
    bool drag_candidate_ = false;
    int pressed_chip_ = -1;
    bool mouse_selecting_ = false;
    // While the field's own tokens are dragged: their range, to move them on a drop here.
    std::optional<std::pair<int, int>> dragged_range_;
    int drop_position_ = -1;
};

} // namespace platform

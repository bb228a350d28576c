/*
 * Describes the program's own controls to assistive technology through Qt's accessibility layer. A
 * factory, registered once, is handed an object and a class name and answers with an interface
 * wrapped around the widget, or with null to let Qt go on looking. The interfaces keep no state of
 * their own: they read the widget at each call and act through its public methods, so what is
 * reported cannot lag behind what is shown. A plain view takes part only through a role stored on
 * it as a dynamic property, which the factory reads back.
 */
#include "platform/accessibility.h"

#include "platform/pop_up_button.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/token_field.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QToolButton>

#include <QPointer>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Carries a view's role, as an int, from set_accessible_role() to make_interface(); both sides
// must use the same key.
const char* const kRoleProperty = "platform_accessible_role";

// Looks only among the widget's siblings, so a buddy label with another parent is not found. The
// first match in child order wins, and a widget without a parent yields an empty string.
QString label_text_for(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return {};
    for (QObject* o : parent->children())
        if (auto* label = qobject_cast<QLabel*>(o); label && label->buddy() == widget) {
            QString text = label->text();
            // The ampersand marks the label's shortcut letter and is not meant to be read:
            // "&Width" becomes "Width".
            text.remove(QLatin1Char('&'));
            return text;
        }
    return {};
}

// Shared base for the controls below except a single segment, and the whole interface of a view
// that was merely given a role. Subclasses add children and actions; names and values are settled
// here.
class ProgramControl : public QAccessibleWidget {
public:
    ProgramControl(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    // Name and value are answered from the widget; other kinds of text, and a name that is still
    // empty after the fallbacks, are left to QAccessibleWidget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = accessible_name_of(widget());
            if (!name.isEmpty())
                return name;
            // A token shown as a label (one to drag into a format) is named by what it shows.
            if (role() == QAccessible::StaticText)
                return value();
        }
        if (t == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(t);
    }

protected:
    // Chooses by the widget's real class, so subclasses need not override it. A widget of another
    // class, such as a view with a given role, has an empty value.
    QString value() const {
        if (auto* pop_up = qobject_cast<const PopUpButton*>(widget()))
            return pop_up->title_of_selected_item();
        if (auto* tokens = qobject_cast<const TokenField*>(widget())) {
            QString text;
            // Pieces are joined with no separator. TokenFieldControl counts its offsets in this
            // very string, so anything added between tokens here would put offset_of() and
            // position_of() out of step with it.
            for (int i = 0; i < tokens->token_count(); ++i)
                text += tokens->display_string(i);
            return text;
        }
        if (auto* control = qobject_cast<const SegmentedControl*>(widget()))
            return control->accessible_label(control->selected_segment());
        if (auto* stepper = qobject_cast<const Stepper*>(widget()))
            return QString::number(stepper->value());
        return {};
    }
};

// A pop-up button as a combo box: its value the chosen item, Press and ShowMenu open its menu,
// and the menu's items are its child.
class PopUpControl : public ProgramControl {
public:
    explicit PopUpControl(PopUpButton* w) : ProgramControl(w, QAccessible::ComboBox) {}

    // The control's own actions come first, followed by those every widget interface offers.
    QStringList actionNames() const override {
        return QStringList{pressAction(), showMenuAction()} + ProgramControl::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction() && name != showMenuAction()) {
            ProgramControl::doAction(name);
            return;
        }
        // The menu runs a loop of its own; the caller (a bus message) is answered first.
        QPointer<PopUpButton> pop_up(button());
        // The button is also the context of the queued call, so Qt drops the call if the button is
        // destroyed before the event loop gets to it. Whether it is enabled is decided now, not
        // when the menu opens.
        if (pop_up && pop_up->isEnabled())
            QMetaObject::invokeMethod(
                pop_up, [pop_up] { pop_up->pop_up_menu(); }, Qt::QueuedConnection);
    }
    int childCount() const override { return button()->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && button()->menu()
                   ? QAccessible::queryAccessibleInterface(button()->menu())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compared by the object behind the interface. A null child, a button without a menu and a
        // foreign object all give -1.
        return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
    }

private:
    // The unchecked cast holds because the constructor accepts nothing but a PopUpButton.
    PopUpButton* button() const { return static_cast<PopUpButton*>(widget()); }
};

// A segment: one of N choices (a radio button) in a control that keeps a selection, a push
// button in a momentary one. Pressing or toggling it chooses it as a click does.
class SegmentControl : public QAccessibleWidget {
public:
    explicit SegmentControl(SegmentButton* w)
        : QAccessibleWidget(w, w->isCheckable() ? QAccessible::RadioButton
                                                : QAccessible::PushButton) {}

    // Asked of the button each time, since the role handed to the base in the constructor would
    // stay fixed if the button became checkable later.
    QAccessible::Role role() const override {
        return button()->isCheckable() ? QAccessible::RadioButton : QAccessible::PushButton;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // Falls back to the button's own caption only; unlike ProgramControl, it consults
            // neither a buddy label nor the tool tip.
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        QStringList names{pressAction()};
        // Toggling is offered only where there is a checked state to report, in line with state().
        if (button()->isCheckable())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction()) {
            // A chosen segment stays chosen, as a click on it leaves it.
            if (button()->isEnabled() && !(button()->isCheckable() && button()->isChecked()))
                button()->click();
            // Returns even when nothing was clicked, so that a press on a disabled or already
            // chosen segment is not passed on to the base class.
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    SegmentButton* button() const { return static_cast<SegmentButton*>(widget()); }
};

// A segmented control as a group of its segments, and nothing else it holds (its focus frame).
class SegmentedGroupControl : public ProgramControl {
public:
    explicit SegmentedGroupControl(SegmentedControl* w)
        : ProgramControl(w, QAccessible::Grouping) {}

    // Children are counted by segment, not by child widget, so a child's index is its segment's
    // index in child() and indexOfChild() alike.
    int childCount() const override { return control()->segment_count(); }
    QAccessibleInterface* child(int index) const override {
        QToolButton* button = control()->button(index);
        return button ? QAccessible::queryAccessibleInterface(button) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The test of `child` sits in the loop condition, so a null child skips the loop and gives
        // -1.
        for (int i = 0; child && i < control()->segment_count(); ++i)
            if (child->object() == control()->button(i))
                return i;
        return -1;
    }

private:
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }
};

// A stepper as a spin box whose number can be read and set.
class StepperControl : public ProgramControl, public QAccessibleValueInterface {
public:
    explicit StepperControl(Stepper* w) : ProgramControl(w, QAccessible::SpinBox) {}

    // The value interface is a second base class whose address differs from the object's own. The
    // cast must come before the conversion to void*, or the caller would read the wrong part of
    // the object.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return ProgramControl::interface_cast(t);
    }
    QVariant currentValue() const override { return stepper()->value(); }
    void setCurrentValue(const QVariant& value) override {
        // A disabled stepper ignores the request. A variant that cannot be converted to a number
        // arrives as 0.
        if (stepper()->isEnabled())
            stepper()->edit_value(value.toLongLong());
    }
    QVariant maximumValue() const override { return stepper()->max_value(); }
    QVariant minimumValue() const override { return stepper()->min_value(); }
    QVariant minimumStepSize() const override { return stepper()->increment(); }
    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + ProgramControl::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == increaseAction() || name == decreaseAction()) {
            // Both actions share one call, whose argument is true for an increase and false for a
            // decrease.
            if (stepper()->isEnabled())
                stepper()->step(name == increaseAction());
            return;
        }
        ProgramControl::doAction(name);
    }

private:
    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }
};

// A token field's content as text: each chip reads as what it shows, typed text as itself.
// Offsets count characters of that text; the field's own positions count a chip as one.
class TokenFieldControl : public ProgramControl,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    TokenFieldControl(TokenField* w, QAccessible::Role role) : ProgramControl(w, role) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        // Editability is checked at each request, so a field that turns read-only stops offering
        // the editing interface while its text can still be read.
        if (t == QAccessible::EditableTextInterface && field()->is_editable())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return ProgramControl::interface_cast(t);
    }

    // A palette's token is pressed into its target.
    QStringList actionNames() const override {
        // Press is listed only while the field has a palette target; doAction() tests the same
        // condition, so an action that is offered is also handled.
        QStringList names = ProgramControl::actionNames();
        if (field()->palette_target())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && field()->palette_target()) {
            field()->insert_into_palette_target();
            return;
        }
        ProgramControl::doAction(name);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // There is at most one selection, with index 0; other indexes leave the empty range set
        // above.
        if (index == 0 && field()->has_selection()) {
            *start = offset_of(field()->selection_start());
            *end = offset_of(field()->selection_end());
        }
    }
    int selectionCount() const override { return field()->has_selection() ? 1 : 0; }
    // With a single selection available, adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { field()->set_cursor_position(field()->cursor_position()); }
    void setSelection(int, int start, int end) override {
        // The first call sets the fixed end and the second extends from it, so the cursor finishes
        // at `end`. Swapping them would leave it at the other side.
        field()->set_cursor_position(position_of(start));
        field()->set_cursor_position(position_of(end), true);
    }
    int cursorPosition() const override { return offset_of(field()->cursor_position()); }
    void setCursorPosition(int offset) override {
        field()->set_cursor_position(position_of(offset));
    }
    // A negative `end` means the end of the text. For "Page 12", text(5, -1) gives "12", and
    // text(9, 12) gives an empty string because both bounds are drawn back to 7. `start` is
    // clamped first since it is the lower bound for `end`.
    QString text(int start, int end) const override {
        const QString all = value();
        start = std::clamp(start, 0, int(all.size()));
        end = std::clamp(end < 0 ? int(all.size()) : end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(value().size()); }
    // Gives the caret's rectangle in screen coordinates. Offsets within a chip share the caret
    // place after it.
    QRect characterRect(int offset) const override {
        const QRect r = field()->caret_rect(position_of(offset));
        return QRect(field()->mapToGlobal(r.topLeft()), r.size());
    }
    // The reverse of characterRect(): the point comes in screen coordinates and must be mapped
    // into the field before it is looked up.
    int offsetAtPoint(const QPoint& point) const override {
        return offset_of(field()->position_at(field()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
    using ProgramControl::text;

    // QAccessibleEditableTextInterface: the new text is read as if it were typed, at the place
    // it is put.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (!field()->is_editable() || !field()->isEnabled())
            return;
        // Here, unlike in text(), a negative `end` is raised to `start`, so the range is empty
        // instead of reaching to the end of the text.
        const int count = characterCount();
        start = std::clamp(start, 0, count);
        end = std::clamp(end, start, count);
        // A chip is replaced whole when any of its text is.
        field()->replace_with_typed_text(position_of(start, true), position_of(end), text);
    }

private:
    TokenField* field() const { return static_cast<TokenField*>(widget()); }
    // Where the field's position `position` falls in the text, and back.
    int offset_of(int position) const {
        int offset = 0;
        for (int i = 0; i < field()->token_count() && position > 0; ++i) {
            const int length = int(field()->display_string(i).size());
            const int units = field()->is_text(i) ? length : 1;
            const int taken = std::min(position, units);
            offset += field()->is_text(i) ? taken : (taken == units ? length : 0);
            position -= taken;
        }
        return offset;
    }
    // An offset inside a chip's text stands for the place after the chip, or before it when
    // `before_chip` is set.
    int position_of(int offset, bool before_chip = false) const {
        // With the same "ab", "Page", "c", offset 6 gives position 3. Offset 4 lies inside the
        // chip and gives 3, or 2 with `before_chip`.
        int position = 0;
        for (int i = 0; i < field()->token_count() && offset > 0; ++i) {
            const int length = int(field()->display_string(i).size());
            if (field()->is_text(i)) {
                const int taken = std::min(offset, length);
                position += taken;
                offset -= taken;
            } else {
                // Strictly less: an offset exactly at the chip's end counts as after it even with
                // `before_chip`, so a range that starts there leaves the chip alone.
                if (offset < length && before_chip)
                    break;
                position += 1;
                // Taking the smaller of the two brings an offset inside the chip down to exactly
                // zero, which ends the loop.
                offset -= std::min(offset, length);
            }
        }
        return position;
    }
};

// Qt calls this with the object's class name and then with those of its base classes until an
// interface is returned, and it takes ownership of that interface. The name is therefore a class
// the object really has, which is what the static casts rely on.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return nullptr;
    if (class_name == QLatin1String("platform::PopUpButton"))
        return new PopUpControl(static_cast<PopUpButton*>(w));
    if (class_name == QLatin1String("platform::TokenField")) {
        // Settles the role once, when the interface is made. A field that gets StaticText is also
        // named by its content in ProgramControl::text() if it has no other name.
        const bool editable = static_cast<TokenField*>(w)->is_editable();
        return new TokenFieldControl(static_cast<TokenField*>(w), editable
                                                                      ? QAccessible::EditableText
                                                                      : QAccessible::StaticText);
    }
    if (class_name == QLatin1String("platform::Stepper"))
        return new StepperControl(static_cast<Stepper*>(w));
    if (class_name == QLatin1String("platform::SegmentButton"))
        return new SegmentControl(static_cast<SegmentButton*>(w));
    if (class_name == QLatin1String("platform::SegmentedControl"))
        return new SegmentedGroupControl(static_cast<SegmentedControl*>(w));
    // The role a view was given, asked for by its own class's name only (its bases' names come
    // afterwards and would answer as the plain widget).
    const QVariant role = w->property(kRoleProperty);
    // An unset property is an invalid variant, so views without a role fall through to null and
    // Qt's own handling. The classes matched above never get this far, so a role set on one of
    // them has no effect.
    if (role.isValid() && class_name == QLatin1String(w->metaObject()->className()))
        return new ProgramControl(w, QAccessible::Role(role.toInt()));
    return nullptr;
}

} // namespace

void install_accessibility() {
    // Callers may come repeatedly, as set_accessible_role() does, or from several threads; the
    // factory is still registered once.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(make_interface); });
}

void set_accessible_role(QWidget* view, QAccessible::Role role) {
    // Registering here means that giving a view a role is enough by itself. Qt caches the
    // interface it makes for an object, so the role should be set before the view is first asked
    // about.
    install_accessibility();
    view->setProperty(kRoleProperty, int(role));
}

QString accessible_name_of(const QWidget* widget) {
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    // Each source is consulted only if the one before it was empty. The tool tip comes last and is
    // returned as it is, so the result may still be empty.
    const QString label = label_text_for(widget);
    if (!label.isEmpty())
        return label;
    return widget->toolTip();
}

} // namespace platform

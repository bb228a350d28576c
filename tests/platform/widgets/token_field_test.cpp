// The token field as a person uses it: chips among typed text, the caret and Backspace over
// chips, tokenizing, copy and paste through the delegate's pasteboard form, dragging tokens out
// of a palette, into a field and inside it, a token's menu, and the binding of its objects.
#include "platform/bindings.h"
#include "platform/token_field.h"
#include "support/contrast.h"
#include "support/interface/dark_palette.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A token of the tests: a literal is typed text; any other is a field with a name.
struct Tok {
    // The text of a literal, or the title a chip shows.
    QString value;
    bool literal = false;
    bool menu = false;
};
using TokPtr = std::shared_ptr<Tok>;

} // namespace

// The macro specialises a template of Qt's at global scope, so the unnamed namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(TokPtr)

namespace {

// Makes a new shared Tok at each call, so two calls with the same value give different pointers.
// The tests rely on that to tell the same object from an equal one.
QVariant obj(const QString& value, bool literal = false, bool menu = false) {
    return QVariant::fromValue(std::make_shared<Tok>(Tok{value, literal, menu}));
}
// Gives a null pointer for a variant that holds another type, and the callers dereference it
// unchecked, so pass only variants made by obj().
TokPtr tok(const QVariant& v) {
    return v.value<TokPtr>();
}
// Marks clipboard text written by the delegate below; without it the text is not read as records.
const QString kRecordPrefix = QStringLiteral("records:");

// Answers as the program's editors do: literals are plain text edited as text, fields are chips;
// tokens travel as records in the plain text.
class Delegate : public platform::TokenFieldDelegate {
public:
    QString displayStringForRepresentedObject(platform::TokenField&, const QVariant& o) override {
        return tok(o)->value;
    }
    // Text typed by the user always becomes a literal here, so typing alone never makes a chip.
    QVariant representedObjectForEditingString(platform::TokenField&, const QString& s) override {
        return obj(s, true);
    }
    std::optional<QString> editingStringForRepresentedObject(platform::TokenField&,
                                                             const QVariant& o) override {
        // A field has no editing string: nullopt keeps it a chip, while a literal hands its value
        // back to be edited as text.
        if (!tok(o)->literal)
            return std::nullopt;
        return tok(o)->value;
    }
    platform::TokenStyle styleForRepresentedObject(platform::TokenField&,
                                                   const QVariant& o) override {
        return tok(o)->literal ? platform::PlainTextTokenStyle : platform::DefaultTokenStyle;
    }
    bool hasMenuForRepresentedObject(platform::TokenField&, const QVariant& o) override {
        return tok(o)->menu;
    }
    QMenu* menuForRepresentedObject(platform::TokenField& field, const QVariant& o) override {
        // Read while the field is asking, so a test can check afterwards which token the field
        // named for this request.
        asked_menu_at = field.menu_token_index();
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("short ") + tok(o)->value);
        return menu;
    }
    // Writes one record per object, a kind letter and then the value, with bars between them: the
    // field Year and a literal space become "records:FYear|L ". A value must hold no bar itself,
    // or reading would split it in two.
    bool writeRepresentedObjects(platform::TokenField&, const QVariantList& objects,
                                 QMimeData& pasteboard) override {
        QStringList records;
        for (const QVariant& o : objects)
            records << (tok(o)->literal ? QStringLiteral("L") : QStringLiteral("F")) +
                           tok(o)->value;
        pasteboard.setText(kRecordPrefix + records.join(QLatin1Char('|')));
        return true;
    }
    std::optional<QVariantList> readFromPasteboard(platform::TokenField&,
                                                   const QMimeData& pasteboard) override {
        const QString text = pasteboard.text();
        // Text without the prefix is declined with nullopt rather than an empty list, and the
        // field then takes it as typed text.
        if (!text.startsWith(kRecordPrefix))
            return std::nullopt;
        QVariantList objects;
        // "FYear" gives the value "Year" and, as it does not start with L, a field. The menu flag
        // is not part of a record, so a token read back has no menu, and each one is a new object.
        for (const QString& r : text.mid(kRecordPrefix.size()).split(QLatin1Char('|')))
            objects << obj(r.mid(1), r.startsWith(QLatin1Char('L')));
        return objects;
    }
    // Stays -1 until a menu is asked for, which no token index can equal.
    int asked_menu_at = -1;
};

// The objects as text: fields in brackets, literals as they read.
QString shown(const platform::TokenField& field) {
    // A chip Width followed by the literal " x " reads "[Width] x ". Neighbouring literals run
    // together, so tests that care where one ends check token_count() as well.
    QString s;
    for (const QVariant& o : field.objects())
        s += tok(o)->literal ? tok(o)->value : QLatin1Char('[') + tok(o)->value + QLatin1Char(']');
    return s;
}

struct Fixture {
    // The delegate is set before a test hands over objects, since it supplies their titles and
    // styles. The size is fixed so that positions and line breaks do not hang on a size hint.
    Fixture() {
        field.set_delegate(&delegate);
        field.resize(300, 100);
        field.show();
        field.activateWindow();
        field.setFocus();
    }
    // Declared before the field, and so destroyed after it: the field holds a pointer to this
    // delegate for its whole life.
    Delegate delegate;
    platform::TokenField field;
};

// Clicks at the position's caret, so the caret lands there.
void click_at_position(platform::TokenField& field, int position) {
    // The rectangle is asked for at the moment of the click, because earlier edits may have moved
    // the caret's place.
    QTest::mouseClick(&field, Qt::LeftButton, {}, field.caret_rect(position).center());
}

TEST(TokenField, ShowsChipsAmongTypedTextAndTypingMakesObjectsAtEveryKey) {
    Fixture f;
    f.field.set_object_value(QVariantList{obj("Width"), obj(" x ", true), obj("Height")});
    EXPECT_EQ(f.field.token_count(), 3);
    // Width takes 1 position, " x " takes 3 and Height 1, which makes 5.
    EXPECT_EQ(f.field.position_count(), 5) << "a chip is one position, a character one";
    EXPECT_FALSE(f.field.is_text(0));
    EXPECT_TRUE(f.field.is_text(1));
    EXPECT_EQ(f.field.display_string(2), QStringLiteral("Height"));
    EXPECT_LT(f.field.token_rect(0).right(), f.field.token_rect(2).left()) << "drawn in order";

    QSignalSpy edited(&f.field, &platform::TokenField::object_value_edited);
    // With the caret behind the last chip there is no text to extend, so the first key makes a
    // fourth object and the next two keys grow it.
    f.field.set_cursor_position(f.field.position_count());
    QTest::keyClicks(&f.field, QStringLiteral(" px"));
    EXPECT_EQ(edited.size(), 3) << "one change per key";
    EXPECT_EQ(shown(f.field), QStringLiteral("[Width] x [Height] px"));
    EXPECT_EQ(f.field.token_count(), 4) << "text after a chip is an object of its own";
    // Position 1 is behind the Width chip and 2 behind the space after it, so the hyphen lands
    // between that space and the x.
    click_at_position(f.field, 2);
    QTest::keyClicks(&f.field, QStringLiteral("-"));
    EXPECT_EQ(shown(f.field), QStringLiteral("[Width] -x [Height] px"))
        << "typing inside text goes into that text";
    EXPECT_EQ(f.field.token_count(), 4);
    // In front of the first chip there is no text either, so what is typed here must become text
    // before it.
    QTest::keyClick(&f.field, Qt::Key_Home);
    QTest::keyClicks(&f.field, QStringLiteral("IMG "));
    EXPECT_EQ(shown(f.field), QStringLiteral("IMG [Width] -x [Height] px"));
}

TEST(TokenField, TheCaretBackspaceAndDeleteTreatAChipAsOneAndSelectionsMixBoth) {
    Fixture f;
    f.field.set_object_value(QVariantList{obj("Artist"), obj(" - ", true), obj("Title")});
    f.field.set_cursor_position(f.field.position_count());
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(shown(f.field), QStringLiteral("[Artist] - ")) << "the chip goes whole";
    // After the Backspace the caret is at 4, behind "- ". Two steps left bring it to 2, just
    // before the hyphen, which Delete removes, leaving the two spaces.
    QTest::keyClick(&f.field, Qt::Key_Left);
    QTest::keyClick(&f.field, Qt::Key_Left);
    QTest::keyClick(&f.field, Qt::Key_Delete);
    EXPECT_EQ(shown(f.field), QStringLiteral("[Artist]  "));
    // From position 0 Delete takes the Artist chip in one stroke, as Backspace took Title from the
    // other side.
    QTest::keyClick(&f.field, Qt::Key_Home);
    QTest::keyClick(&f.field, Qt::Key_Delete);
    EXPECT_EQ(shown(f.field), QStringLiteral("  "));

    // Shift and the arrows select over chips and text; typing replaces the selection.
    f.field.set_object_value(QVariantList{obj("Year"), obj("/", true), obj("Month")});
    // Starting at 0, two shifted steps cover the chip and the slash, so tokens 0 and 1 are
    // selected. The Y replaces both, and the hyphen is then plain typing behind it.
    f.field.set_cursor_position(0);
    QTest::keyClick(&f.field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&f.field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.field.selected_token_indices(), (QList<int>{0, 1}));
    QTest::keyClicks(&f.field, QStringLiteral("Y-"));
    EXPECT_EQ(shown(f.field), QStringLiteral("Y-[Month]"));
    QTest::keyClick(&f.field, Qt::Key_Right);
    QTest::keyClick(&f.field, Qt::Key_End);
    EXPECT_EQ(f.field.cursor_position(), f.field.position_count());
    // Selecting everything and deleting must leave no empty text object behind, hence the checks
    // of both tokens and positions.
    QTest::keyClick(&f.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(f.field.token_count(), 0);
    EXPECT_EQ(f.field.position_count(), 0);

    // A character beyond the basic plane is one step and one deletion.
    QTest::keyClicks(&f.field, QStringLiteral("a"));
    // The character arrives as committed input method text, in one piece, instead of as key
    // presses.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral(u"\U0001F600"));
    QApplication::sendEvent(&f.field, &composed);
    QTest::keyClicks(&f.field, QStringLiteral("b"));
    // Positions count UTF-16 units: 1 for a, 2 for the surrogate pair and 1 for b.
    EXPECT_EQ(f.field.position_count(), 4);
    // Left passes b, from 4 to 3. Backspace must then take both halves of the pair, since removing
    // one would leave a broken character between a and b.
    QTest::keyClick(&f.field, Qt::Key_Left);
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(shown(f.field), QStringLiteral("ab"));
}

TEST(TokenField, ATokenizingCharacterOrReturnEndsTheTextBeingTyped) {
    Fixture f;
    // The comma ends "ab", so "cd" starts a second object. shown() joins the two, and only the
    // count tells them apart.
    QTest::keyClicks(&f.field, QStringLiteral("ab,cd"));
    EXPECT_EQ(f.field.token_count(), 2);
    EXPECT_EQ(shown(f.field), QStringLiteral("abcd")) << "the comma itself is not kept";
    QSignalSpy finished(&f.field, &platform::TokenField::editing_finished);
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_EQ(finished.size(), 1);
    QTest::keyClicks(&f.field, QStringLiteral("e"));
    EXPECT_EQ(f.field.token_count(), 3) << "after Return the next text is a new object";
    // Return inside a text cuts it in two.
    f.field.set_cursor_position(1);
    // Position 1 lies between a and b, so the texts are now "a", "b", "cd" and "e": one more
    // object, with the same characters in the same order.
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_EQ(f.field.token_count(), 4);
    EXPECT_EQ(shown(f.field), QStringLiteral("abcde"));
    // Pasted lines end texts too.
    f.field.set_object_value(QVariantList());
    // The clipboard text has no record prefix, so the delegate declines it and the field itself
    // splits it at the line break.
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    f.field.paste();
    EXPECT_EQ(f.field.token_count(), 2);
    EXPECT_EQ(shown(f.field), QStringLiteral("onetwo"));
}

TEST(TokenField, CopyAndPasteGoThroughTheDelegatesPasteboardForm) {
    Fixture f;
    const QVariant year = obj("Year");
    f.field.set_object_value(QVariantList{year, obj(" ", true)});
    f.field.select_token(0);
    QTest::keyClick(&f.field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kRecordPrefix + QStringLiteral("FYear"));
    // Moving the caret also drops the selection; otherwise the paste would replace the chip that
    // was just copied.
    f.field.set_cursor_position(f.field.position_count());
    QTest::keyClick(&f.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(f.field), QStringLiteral("[Year] [Year]"));
    // The pasted token is at index 2, behind Year and the space. The delegate built it anew from
    // its record, so its pointer differs though its value is equal.
    EXPECT_NE(tok(f.field.objects()[2]), tok(year)) << "a pasted token is a new object";

    // Part of a text is copied as the object of that part.
    f.field.set_object_value(QVariantList{obj("hello", true)});
    // The second call extends the selection from 1 to 3, which covers "el" of "hello". No existing
    // object has that value, so one is made for the copy and written as a literal record.
    f.field.set_cursor_position(1);
    f.field.set_cursor_position(3, true);
    f.field.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), kRecordPrefix + QStringLiteral("Lel"));
    // Cutting removes what was copied.
    f.field.cut();
    EXPECT_EQ(shown(f.field), QStringLiteral("hlo"));

    // Text of another program is pasted as typed text.
    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    f.field.set_cursor_position(f.field.position_count());
    // The delegate answers nullopt for this text, and it joins the literal in front of the caret.
    f.field.paste();
    EXPECT_EQ(shown(f.field), QStringLiteral("hlofrom elsewhere"));

    // A field that cannot be edited copies but takes nothing.
    f.field.set_editable(false);
    // Everything is selected first, so a cut, a Backspace or a paste that got through would show
    // in the text.
    f.field.select_all();
    QTest::keyClick(&f.field, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    f.field.paste();
    EXPECT_EQ(shown(f.field), QStringLiteral("hlofrom elsewhere"));
}

// Delivers a drag to `target` at `at` as the platform would: enter, move, drop.
Qt::DropAction deliver(QDrag& drag, QWidget* target, QPoint at) {
    // Qt creates drag events as ignored, so a target that does nothing with this one counts as
    // refusing, and neither the move nor the drop is sent.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    // The drop offers just the action the target settled on during the move, so the result tells a
    // copy from a move.
    QDropEvent drop(at, move.dropAction(), drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Presses on the chip and moves far enough to start a drag.
void drag_chip(platform::TokenField& field, int index) {
    const QPoint at = field.token_rect(index).center();
    QTest::mousePress(&field, Qt::LeftButton, {}, at);
    // Built by hand so that the move carries the left button as held. The 4 pixels beyond Qt's
    // drag distance make sure the threshold is passed.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 4, 0),
                     field.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&field, &move);
    // The drag has already run inside the move event; the release ends the press so that it does
    // not carry over into the next action.
    QTest::mouseRelease(&field, Qt::LeftButton, {}, at);
}

TEST(TokenField, TokensAreDraggedFromAPaletteIntoAFieldAndMovedInsideIt) {
    Fixture f;
    Delegate palette_delegate;
    platform::TokenField palette;
    palette.set_delegate(&palette_delegate);
    // Not being editable is what makes this field a palette: its tokens can be dragged out but
    // nothing dropped in, and a drag from it copies.
    palette.set_editable(false);
    palette.set_bordered(false);
    const QVariant day = obj("Day");
    palette.set_object_value(QVariantList{day});
    palette.resize(palette.sizeHint());
    palette.show();
    f.field.set_object_value(QVariantList{obj("Year"), obj("/", true), obj("Month")});

    std::vector<Qt::DropAction> results;
    QWidget* target = &f.field;
    // A point 40 pixels to the right of the last caret is past the content, so a drop there goes
    // to the end.
    QPoint drop_at = f.field.caret_rect(f.field.position_count()).center() + QPoint(40, 0);
    // The runner stands in for the platform's drag loop, which would wait for a real mouse. It
    // captures by reference, so assigning target or drop_at below redirects the next drag.
    const auto previous = platform::TokenField::set_drag_runner([&](QDrag& drag) {
        results.push_back(deliver(drag, target, drop_at));
        return results.back();
    });
    drag_chip(palette, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], Qt::CopyAction);
    EXPECT_EQ(shown(f.field), QStringLiteral("[Year]/[Month][Day]")) << "dropped at the end";
    EXPECT_EQ(shown(palette), QStringLiteral("[Day]")) << "the palette keeps its token";
    EXPECT_FALSE(palette.has_selection()) << "and lets go of it";
    EXPECT_EQ(tok(palette.objects()[0]), tok(day));
    EXPECT_NE(tok(f.field.objects()[3]), tok(day)) << "the dropped token is a new one";

    // A palette takes no drop.
    target = &palette;
    // The refused drag must also leave Year in the field, as the move after it starts from that
    // chip.
    drop_at = QPoint(2, 2);
    f.field.select_token(0);
    drag_chip(f.field, 0);
    EXPECT_EQ(results.back(), Qt::IgnoreAction);
    EXPECT_EQ(shown(palette), QStringLiteral("[Day]"));

    // Inside the field a token moves: Year goes to the end.
    target = &f.field;
    // The caret rectangle is asked for again because the dropped Day has moved the end of the
    // content.
    drop_at = f.field.caret_rect(f.field.position_count()).center() + QPoint(40, 0);
    drag_chip(f.field, 0);
    EXPECT_EQ(results.back(), Qt::MoveAction);
    EXPECT_EQ(shown(f.field), QStringLiteral("/[Month][Day][Year]"));
    // Dropped where it came from, nothing changes.
    drop_at = f.field.token_rect(3).center();
    // Year is now token 3, so it is dropped on its own centre. Removing and inserting it must
    // cancel out, with no loss and no second copy.
    drag_chip(f.field, 3);
    EXPECT_EQ(shown(f.field), QStringLiteral("/[Month][Day][Year]"));
    // The runner is shared by the whole class and this one refers to local variables, so the
    // former one goes back before they end.
    platform::TokenField::set_drag_runner(previous);
}

TEST(TokenField, AChipWithAMenuOpensItFromItsIndicator) {
    Fixture f;
    f.field.set_object_value(QVariantList{obj("a", true), obj("Year", false, true), obj("Day")});
    EXPECT_TRUE(f.field.has_menu(1));
    EXPECT_FALSE(f.field.has_menu(2));
    EXPECT_TRUE(f.field.menu_indicator_rect(2).isEmpty());
    // Token 1 is the one object made with a menu; Day, without one, has an empty indicator
    // rectangle.
    const QRect indicator = f.field.menu_indicator_rect(1);
    ASSERT_FALSE(indicator.isEmpty());
    EXPECT_TRUE(f.field.token_rect(1).contains(indicator.center()));
    QTest::mouseClick(&f.field, Qt::LeftButton, {}, indicator.center());
    EXPECT_EQ(f.delegate.asked_menu_at, 1) << "the delegate knows which token asks";
    // The click returns with the menu still open, so it can be examined here and closed by hand
    // before the keyboard opens another.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(static_cast<QMenu*>(popup)->actions().size(), 1);
    EXPECT_EQ(static_cast<QMenu*>(popup)->actions()[0]->text(), QStringLiteral("short Year"));
    popup->close();
    // From the keyboard: Alt+Down on the selected chip.
    f.delegate.asked_menu_at = -1;
    // The recorded index was reset to -1, so finding 1 again proves that the key asked the
    // delegate anew.
    f.field.select_token(1);
    QTest::keyClick(&f.field, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f.delegate.asked_menu_at, 1);
    if (QWidget* p = QApplication::activePopupWidget())
        p->close();
    // A click on a chip without a menu selects it.
    QTest::mouseClick(&f.field, Qt::LeftButton, {}, f.field.token_rect(2).center());
    EXPECT_EQ(f.field.selected_token_indices(), QList<int>{2});
}

// A bindable object with a notifying property. It counts writes, which shows when the binding
// passes an edit on.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant tokens READ tokens WRITE set_tokens NOTIFY tokens_changed)
public:
    QVariant tokens() const { return tokens_; }
    // Counts and signals even when the value is the one already held; the caret check below
    // depends on that signal to reach the field.
    void set_tokens(const QVariant& v) {
        ++writes;
        tokens_ = v;
        Q_EMIT tokens_changed();
    }
    int writes = 0;
Q_SIGNALS:
    void tokens_changed();

private:
    QVariant tokens_;
};

TEST(TokenField, ABoundFieldWritesAtEveryEditAndShowsTheModelsList) {
    for (const bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        Fixture f;
        Model model;
        const QVariant first = obj("Filename");
        model.set_tokens(QVariantList{first});
        ASSERT_TRUE(platform::bind(&f.field,
                                   continuous ? platform::BindingKind::ContinuousValue
                                              : platform::BindingKind::Value,
                                   &model, QStringLiteral("tokens")));
        EXPECT_EQ(shown(f.field), QStringLiteral("[Filename]"));
        // Giving the model its first list counted as a write, so counting starts afresh before the
        // typing.
        model.writes = 0;
        f.field.set_cursor_position(1);
        QTest::keyClicks(&f.field, QStringLiteral("_1"));
        // Two keys make two writes with the continuous kind. The other kind holds them back until
        // Return and then writes once, while Return adds no third write to the continuous one.
        EXPECT_EQ(model.writes, continuous ? 2 : 0);
        QTest::keyClick(&f.field, Qt::Key_Return);
        EXPECT_EQ(model.writes, continuous ? 2 : 1) << "Return ends the editing";
        const QVariantList written = model.tokens().toList();
        ASSERT_EQ(written.size(), 2);
        // Compares pointers: the untouched chip must come back as the very object the model
        // supplied, since its owner may know it by identity.
        EXPECT_EQ(tok(written[0]), tok(first)) << "the same objects, not copies";
        EXPECT_EQ(tok(written[1])->value, QStringLiteral("_1"));
        // What the model is given shows; the caret stays when the list is the one shown.
        f.field.set_cursor_position(2);
        // Position 2 lies between "_" and "1". The same list is set again and signalled, and
        // rebuilding the field for it would lose that place.
        model.set_tokens(model.tokens());
        EXPECT_EQ(f.field.cursor_position(), 2);
        model.set_tokens(QVariantList{obj("Title")});
        EXPECT_EQ(shown(f.field), QStringLiteral("[Title]"));
    }
}

TEST(TokenField, LongContentWrapsIntoLinesAndStaysInsideTheField) {
    Fixture f;
    // Narrower than the fixture's 300 pixels, to force the eight pairs of chip and text onto
    // several lines.
    f.field.resize(160, 100);
    QVariantList objects;
    for (int i = 0; i < 8; ++i)
        objects << obj(QStringLiteral("Token %1").arg(i)) << obj(" and some text ", true);
    f.field.set_object_value(objects);
    const QRect first = f.field.token_rect(0);
    // Chips have the even indices of 16 tokens, so 14 is the last one, Token 7.
    const QRect last = f.field.token_rect(14);
    EXPECT_GT(last.top(), first.top()) << "later tokens stand on later lines";
    for (int i = 0; i < f.field.token_count(); ++i)
        EXPECT_LE(f.field.token_rect(i).right(), f.field.width()) << i;
    // Down and Up move between lines; End reaches the end of the last line.
    f.field.set_cursor_position(0);
    // Compares the caret's top with the first line's, as the exact position reached depends on the
    // font.
    QTest::keyClick(&f.field, Qt::Key_Down);
    EXPECT_GT(f.field.caret_rect(f.field.cursor_position()).top(), first.top());
    QTest::keyClick(&f.field, Qt::Key_Up);
    EXPECT_EQ(f.field.cursor_position(), 0);
    QTest::keyClick(&f.field, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.field.cursor_position(), f.field.position_count());
    // A click lands the caret where it is drawn, on any line.
    for (const int position : {3, 20, f.field.position_count() - 2}) {
        // A chip and its 15 characters of text take 16 positions, 128 in total, so 3, 20 and 126
        // lie in the first, second and last text.
        click_at_position(f.field, position);
        EXPECT_EQ(f.field.cursor_position(), position);
    }
}

} // namespace

namespace {

// The title of every chip reads on the chip in the light look and the dark, chosen or not, also
// where the desktop's selection colour is light enough that white on it would not.
TEST(TokenField, ChipTitlesReadOnTheirChipsInEitherLook) {
    QPalette light;
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6)); // white on it: 3.6:1
    light.setColor(QPalette::HighlightedText, Qt::white);
    for (const QPalette& look : {light, test_look::dark_palette()}) {
        for (bool chosen : {false, true}) {
            // A new fixture for each combination, so no selection or palette is left over from the
            // one before.
            Fixture f;
            f.field.setPalette(look);
            f.field.set_object_value(QVariantList{obj(QStringLiteral("Year")),
                                                  obj(QStringLiteral("-"), true),
                                                  obj(QStringLiteral("Month"))});
            if (chosen)
                f.field.select_all();
            test_env::spin_events();
            const QImage shot = f.field.grab().toImage();
            // Index 1 is the plain hyphen, which has no chip of its own to be read on.
            for (int index : {0, 2}) {
                const QRect chip = f.field.token_rect(index);
                // token_rect() is in logical pixels and the image in device pixels: at a scale of
                // 2, a point at x 10 is read at 20.
                const qreal scale = shot.devicePixelRatio();
                // The chip's fill, inside its rounded edge, left of its title.
                const QColor fill =
                    shot.pixelColor(int((chip.left() + 3) * scale), int(chip.center().y() * scale));
                // The rectangle is drawn in by 6 at the sides and 2 above and below, so that the
                // chip's edge or the field around it cannot supply the contrast in place of the
                // title. 4.5:1 is the WCAG minimum for text of normal size.
                EXPECT_GE(look::strongest_contrast(shot, chip.adjusted(6, 2, -6, -2), fill), 4.5)
                    << (chosen ? "chosen" : "not chosen") << " chip " << index << " on "
                    << fill.name().toStdString();
            }
        }
    }
}

} // namespace

#include "token_field_test.moc"

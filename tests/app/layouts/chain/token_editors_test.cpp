// The date and time, image and music editors as a person uses them: formats composed in the
// token field by dragging tokens from the palette, typing text, switching a date token to
// another form of its field and copying and pasting tokens; each step lands in the action's
// tag_fields and in the new name. The token answers of each editor, the variant menu, the
// default formats, and the palettes.
#include "app/layouts/chain/vantler_actions/date_time_layout.h"
#include "app/layouts/chain/vantler_actions/date_time_menu.h"
#include "app/layouts/chain/vantler_actions/image_layout.h"
#include "app/layouts/chain/vantler_actions/music_layout.h"
#include "app/layouts/chain/vantler_actions/numbers_layout.h"
#include "app/layouts/chain/vantler_actions/spreadsheet_layout.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/token_action.h"
#include "editor_fixtures.h"
#include "platform/focus_frame.h"
#include "platform/menu_validation.h"
#include "platform/pop_up_button.h"
#include "platform/stepper.h"
#include "support/interface/marking_translator.h"
#include "support/loaded_files.h"
#include "support/media_fixtures.h"
#include "support/scoped_time_zone.h"
#include "support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

using editor_fixtures::Host;

// The identifier alone decides which action the factory makes. Having the action before any editor
// exists lets a test set its properties first, such as date_value 99, and then hand it to a Host.
VantlerActionLayout::VantlerActionPtr action_of(const char* identifier) {
    return VantlerActionLayout::VantlerActionPtr(
        VantlerActionFactory::action_for_identifier(QString::fromLatin1(identifier)));
}

// A missing list and an empty one both come back empty here; format_of is the helper that tells
// them apart. The list holds the action's own token objects, so comparing its entries checks
// identity and not just equal values.
TokenList tokens_of(const VantlerAction& action) {
    return TokenAction::token_list(action.property("tag_fields")).value_or(TokenList());
}

// The action's format as text: fields in brackets by value, literals as they read.
QString format_of(const VantlerAction& action) {
    // An action that never got a format gives "(none)", while one whose format was emptied gives
    // an empty string. The default format is written only in the first case, so the two must not
    // read alike.
    if (!TokenAction::token_list(action.property("tag_fields")))
        return QStringLiteral("(none)");
    QString s;
    for (const TokenPtr& t : tokens_of(action))
        s += t->is_literal() ? t->value().toString()
                             : QLatin1Char('[') + t->value().toString() + QLatin1Char(']');
    return s;
}

// The same with every field by the label it shows.
QString labels_of(const VantlerAction& action) {
    // A label names the field whatever form it has: tokens with the values YY and YYYY both read
    // [Year] here, where format_of shows them apart.
    QString s;
    for (const TokenPtr& t : tokens_of(action))
        s += t->is_literal() ? t->value().toString()
                             : QLatin1Char('[') + t->label().toString() + QLatin1Char(']');
    return s;
}

// An index out of range gives an empty variant and so a null token, which makes a comparison fail
// instead of reading past the list.
TokenPtr token_in(platform::TokenField* field, int index) {
    return field->objects().value(index).value<TokenPtr>();
}

// Drops what a drag carries on `target` at its end, as the platform would.
Qt::DropAction drop_at_end(QDrag& drag, platform::TokenField* target) {
    // The caret position after the last token, moved 30 pixels right, lies beyond every chip, so
    // the drop appends and never lands between two tokens.
    const QPoint at = target->caret_rect(target->position_count()).center() + QPoint(30, 0);
    // Qt's order is enter, move, drop. A target that refuses the enter event gets no drop, so the
    // helper stops there and reports that nothing was done.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    // The drop is sent with the action the move event settled on, so a target that chose copy over
    // move there is held to that choice.
    QDropEvent drop(at, move.dropAction(), drag.mimeData(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Drags the one token of a palette field to the end of the format field with the mouse.
void drag_from_palette(platform::TokenField* palette, platform::TokenField* format) {
    // The runner stands in for the platform's drag loop, which would wait for real mouse input. It
    // delivers the drop at once, and the one that was set before is put back at the end so that
    // later drags are not dropped on this format field.
    const auto previous = platform::TokenField::set_drag_runner(
        [format](QDrag& drag) { return drop_at_end(drag, format); });
    const QPoint at = palette->token_rect(0).center();
    QTest::mousePress(palette, Qt::LeftButton, {}, at);
    // A press alone is no drag: the pointer has to travel at least startDragDistance, and 4 pixels
    // more puts it clearly past. For a move event the button is NoButton and the left button is
    // listed as held.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 4, 0),
                     palette->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    // sendEvent returns after the handler has run, so the drag and its drop are over before the
    // button is released below.
    QApplication::sendEvent(palette, &move);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, at);
    platform::TokenField::set_drag_runner(previous);
}

// Empties the format as the user does: select all, Backspace.
void clear(platform::TokenField* format) {
    // The keys go through the field's own editing, so the action is updated and announced as for a
    // user. What remains is an empty list, not a missing one, and format_of gives an empty string.
    format->setFocus();
    QTest::keyClick(format, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(format, Qt::Key_Backspace);
}

// Ctrl+End puts the caret behind the last token and ends any selection, so the text is added and
// replaces nothing. The caret then stands after the text, which the copy and paste steps rely on.
void type_at_end(platform::TokenField* format, const QString& text) {
    format->setFocus();
    QTest::keyClick(format, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(format, text);
}

// The variant menu of the format's token at `index`, as the click on its indicator opens it.
QMenu* open_variants(platform::TokenField* format, int index) {
    // Gives null for a token without an indicator, so callers check the result before using it.
    // The click has to return with the menu still open, because the menu is found as the active
    // popup. It stays open until choose_variant closes it.
    const QRect indicator = format->menu_indicator_rect(index);
    if (indicator.isEmpty())
        return nullptr;
    QTest::mouseClick(format, Qt::LeftButton, {}, indicator.center());
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A checked item gets a star after its title, so one list comparison covers the titles, their
// order and which form is on: "12", "2012*" means the four-digit year is current.
QStringList item_titles(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
    return list;
}

// Triggering an action does not close its menu, so it is closed here; left open, it would still be
// the active popup at the next open_variants. The assertion leaves only this helper, and the
// calling test goes on after it.
void choose_variant(QMenu* menu, int index) {
    QAction* item = menu->actions().value(index);
    ASSERT_NE(item, nullptr);
    item->trigger();
    menu->close();
}

// For the tests that need real files on disk: the base class supplies the directory and the
// loading, and file() gives a path inside that directory.
class TokenEditors : public LoadedFilesTest {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TokenEditors, ADateFormatIsComposedThroughTheTokenField) {
    // The date in a name depends on the local zone. The moment set below is 15:09:02 UTC, so in a
    // zone nine or more hours ahead the day would read 06 instead of 05.
    const ScopedTimeZone utc("UTC");
    const QString photo = file("photo.jpg");
    ASSERT_TRUE(media_fixtures::write_jpeg(photo, 8, 8));
    // 5 January 2012, 15:09:02 UTC.
    ASSERT_TRUE(media_fixtures::set_modification_time(photo, 1325776142));
    load({photo});
    Host host(QStringLiteral("date and time"));
    // The cast is unchecked: it is right only because the identifier "date and time" makes this
    // editor. The other tests pair identifier and class in the same way.
    auto& editor = static_cast<DateTimeLayout&>(host.editor());
    platform::TokenField* format = editor.format_field();
    platform::PopUpButton* source = editor.date_time_pop_up();
    EXPECT_EQ(source->title_of_selected_item(), QStringLiteral("File Created"));
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[filename] [YYYY]-[MM]-[dd]"));
    // Seven tokens make up the default: the filename, a space, the year, a dash, the month, a dash
    // and the day. The literals count as tokens too, which is why indices further down skip over
    // them.
    EXPECT_EQ(format->token_count(), 7) << "the field shows the action's tokens";
    for (QAction* item : source->items())
        if (platform::menu_item_title(item) == QStringLiteral("File Last Modified"))
            source->choose(item);
    // What is stored is the tag of the chosen menu item, 1 for the modification date. The preview
    // below needs this source, since the modification time is the one the test has set on the
    // photo.
    EXPECT_EQ(host.setting("date_value").toInt(), 1);
    EXPECT_EQ(host.preview(photo), QStringLiteral("photo 2012-01-05.jpg"));

    // Counting starts again here, so that the check near the end sees only the edits that follow:
    // clearing, two drags, two typed texts, one chosen variant and one paste. Copying changes
    // nothing and is not among them.
    host.announcements = 0;
    clear(format);
    EXPECT_EQ(format_of(host.action()), QString());
    drag_from_palette(editor.year_token(), format);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[YYYY]"));
    EXPECT_NE(tokens_of(host.action())[0], token_in(editor.year_token(), 0))
        << "a new token arrives; the palette keeps its own";
    // Entry 1 of the editor's list is the four-digit year; entry 0 is the two-digit form. The
    // palette shows the object from that list itself, so a drag must leave it in place.
    EXPECT_EQ(token_in(editor.year_token(), 0), editor.all_tokens()[1]);
    type_at_end(format, QStringLiteral("-"));
    drag_from_palette(editor.month_token(), format);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[YYYY]-[MM]"));
    // The month switched to its short numeric form from its menu.
    QMenu* menu = open_variants(format, 2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 4);
    // Index 2 is the month, after the year at 0 and the dash at 1. Its menu runs 1, 01, Jan,
    // January, so item 0 turns MM into M.
    choose_variant(menu, 0);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[YYYY]-[M]"));
    // The year copied and pasted after a typed text.
    format->select_token(0);
    // With the year selected, the copy carries the token itself. Typing the underscore moves the
    // caret to the end and ends the selection, so the paste adds a fifth token there instead of
    // replacing the year.
    QTest::keyClick(format, Qt::Key_C, Qt::ControlModifier);
    type_at_end(format, QStringLiteral("_"));
    QTest::keyClick(format, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[YYYY]-[M]_[YYYY]"));
    const TokenList tokens = tokens_of(host.action());
    for (const TokenPtr& t : tokens)
        EXPECT_NE(dynamic_cast<DateTimeToken*>(t.get()), nullptr) << "tokens of the date kind";
    // The list is now year, dash, month, underscore, year, at indices 0 to 4. Were 0 and 4 one
    // object, a change to it would show at both places.
    EXPECT_NE(tokens[0], tokens[4]) << "the pasted token is one of its own";
    // The format no longer has a filename token, so "photo" is gone from the name while the
    // extension stays. The month form M gives 1 without a leading zero.
    EXPECT_EQ(host.preview(photo), QStringLiteral("2012-1_2012.jpg"));
    EXPECT_GE(host.announcements, 6) << "every step is announced";
    // Backspace over the last chip removes it whole.
    QTest::keyClick(format, Qt::Key_Backspace);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[YYYY]-[M]_"));
}

// One token with the answers expected for it. Display text, style and editing text must be the
// same in each field asked; only the menu depends on the field, so menu_in_format holds for the
// format field alone. No value in editing means the token offers no text to edit, which is not the
// same as an empty text.
struct Answer {
    const char* what;
    TokenPtr token;
    const char* display;
    platform::TokenStyle style;
    std::optional<QString> editing;
    bool menu_in_format;
};

TEST(DateTimeEditor, AnswersForEachKindOfTokenInTheFormatAndThePalette) {
    Host host(QStringLiteral("date and time"));
    auto& editor = static_cast<DateTimeLayout&>(host.editor());
    platform::TokenField* format = editor.format_field();
    // The delegate is called directly here, without a keystroke. It has to turn typed text into a
    // literal of its own token kind, so that a format never mixes kinds.
    const QVariant typed = editor.representedObjectForEditingString(*format, QStringLiteral("abc"));
    const TokenPtr literal = typed.value<TokenPtr>();
    ASSERT_NE(dynamic_cast<DateTimeToken*>(literal.get()), nullptr);
    EXPECT_TRUE(literal->is_literal());
    // This token and the next share the pattern yyyy and differ only in their label. "Jahr" gets
    // no menu and "Year" gets one, so the menu is found by the label and not by the pattern.
    const TokenPtr foreign_label = DateTimeToken::date_time_token(
        QStringLiteral("yyyy"), {{QStringLiteral("label"), QStringLiteral("Jahr")}});
    const TokenPtr unknown_value = DateTimeToken::date_time_token(
        QStringLiteral("yyyy"), {{QStringLiteral("label"), QStringLiteral("Year")}});
    const std::vector<Answer> answers = {
        {"typed text", literal, "abc", platform::PlainTextTokenStyle, QStringLiteral("abc"), false},
        {"filename", DateTimeToken::filename(), "Filename", platform::DefaultTokenStyle,
         std::nullopt, false},
        {"year", DateTimeToken::year_field(false), "Year", platform::DefaultTokenStyle,
         std::nullopt, true},
        {"AM/PM", DateTimeToken::am_pm_field(), "AM/PM", platform::DefaultTokenStyle, std::nullopt,
         false},
        {"a label of another language", foreign_label, "Jahr", platform::DefaultTokenStyle,
         std::nullopt, false},
        {"a known label with another pattern", unknown_value, "Year", platform::DefaultTokenStyle,
         std::nullopt, true},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        const QVariant object = QVariant::fromValue(a.token);
        // The year field stands for the palette. The same editor answers for both fields, so it
        // must look at the field it is given when it is asked about a menu.
        for (platform::TokenField* field : {format, editor.year_token()}) {
            EXPECT_EQ(editor.displayStringForRepresentedObject(*field, object),
                      QString::fromUtf8(a.display));
            EXPECT_EQ(editor.styleForRepresentedObject(*field, object), a.style);
            EXPECT_EQ(editor.editingStringForRepresentedObject(*field, object), a.editing);
        }
        EXPECT_EQ(editor.hasMenuForRepresentedObject(*format, object), a.menu_in_format);
        EXPECT_FALSE(editor.hasMenuForRepresentedObject(*editor.year_token(), object))
            << "no token of a palette has a menu";
    }
    // A known label with a pattern of none of its forms: the menu has no item on.
    std::unique_ptr<QMenu> menu(
        editor.menuForRepresentedObject(*format, QVariant::fromValue(unknown_value)));
    // The item that is on is found by value: yyyy equals neither YY nor YYYY, so neither title has
    // a star although the label was recognised.
    EXPECT_EQ(item_titles(menu.get()), (QStringList{"12", "2012"}));
}

TEST(DateTimeEditor, EachFieldsMenuListsItsFormsAndTheChoiceReplacesThatTokenOnly) {
    Host host(QStringLiteral("date and time"));
    auto& editor = static_cast<DateTimeLayout&>(host.editor());
    platform::TokenField* format = editor.format_field();
    // Each row is one form of a field with the menu expected for it; the star must be at the form
    // the token has. The titles are samples of one fixed moment, 5 January 2012 at 9 minutes and 2
    // seconds, so they do not change with the clock.
    const struct {
        TokenPtr token;
        QStringList titles;
    } menus[] = {
        {DateTimeToken::year_field(false), {"12", "2012*"}},
        {DateTimeToken::hour_field(true), {"1-12", "01-12", "0-23", "00-23*"}},
        {DateTimeToken::month_field(false), {"1*", "01", "Jan", "January"}},
        {DateTimeToken::day_field(true), {"5", "05*"}},
        {DateTimeToken::minute_field(true), {"9", "09*"}},
        {DateTimeToken::second_field(false), {"2*", "02"}},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.token->value().toString().toStdString());
        std::unique_ptr<QMenu> menu(
            editor.menuForRepresentedObject(*format, QVariant::fromValue(m.token)));
        EXPECT_EQ(item_titles(menu.get()), m.titles);
    }

    // A format with two equal day tokens (separate objects) and one token object at two places.
    const TokenPtr first_day = DateTimeToken::day_field(true);
    const TokenPtr second_day = DateTimeToken::day_field(true);
    const TokenPtr shared_year = DateTimeToken::year_field(false);
    const TokenPtr dash = DateTimeToken::literal(QStringLiteral("-"));
    // The fields stand at the even places 0, 2, 4 and 6, the dashes between them. The format field
    // follows a property set on the action, so the indicators can be clicked straight away.
    host.action().setProperty(
        "tag_fields", TokenAction::tag_fields_value(TokenList{first_day, dash, second_day, dash,
                                                              shared_year, dash, shared_year}));
    QMenu* menu = open_variants(format, 2);
    ASSERT_NE(menu, nullptr);
    choose_variant(menu, 0);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[dd]-[d]-[YYYY]-[YYYY]"));
    // The two day tokens have equal values, so a replacement that looked for the value dd would
    // have changed place 0 first.
    EXPECT_EQ(tokens_of(host.action())[0], first_day) << "the other day token stays as it was";
    // Places 4 and 6 hold the same year object. Looking for the object would find place 4 first,
    // so the menu has to keep the place it was opened at.
    menu = open_variants(format, 6);
    ASSERT_NE(menu, nullptr);
    choose_variant(menu, 0);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[dd]-[d]-[YYYY]-[YY]"))
        << "of two places holding one object, the one whose menu was used";
    const TokenPtr chosen = tokens_of(host.action())[6];
    EXPECT_NE(chosen, editor.all_tokens()[0]) << "the chosen form is a token of its own";
    // The label must go along with the new form: the menu is found by it, so a token without it
    // could not be switched again.
    EXPECT_EQ(chosen->label().toString(), QStringLiteral("Year"));
    // The same form chosen twice: each place has its own object, so a later choice changes the
    // place it was made at.
    menu = open_variants(format, 4);
    ASSERT_NE(menu, nullptr);
    choose_variant(menu, 0);
    // Both places now have the form YY, chosen from the same list entry. Each choice has to make a
    // new token, or the two places would share one object again.
    EXPECT_NE(tokens_of(host.action())[4], tokens_of(host.action())[6]);
    menu = open_variants(format, 6);
    ASSERT_NE(menu, nullptr);
    // Item 1 is the four-digit year. Place 6 goes back to YYYY while place 4 keeps YY.
    choose_variant(menu, 1);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[dd]-[d]-[YY]-[YYYY]"));

    // A token gone from the format before its menu item is chosen: nothing changes.
    menu = open_variants(format, 0);
    ASSERT_NE(menu, nullptr);
    // The format is replaced while the menu of the day at place 0 is still open. Place 0 then
    // holds the filename, so a choice that went by the place alone would overwrite it with [d].
    host.action().setProperty("tag_fields",
                              TokenAction::tag_fields_value(TokenList{DateTimeToken::filename()}));
    choose_variant(menu, 0);
    EXPECT_EQ(format_of(host.action()), QStringLiteral("[filename]"));
    // An AM/PM token, the filename and typed text have no indicator.
    host.action().setProperty(
        "tag_fields", TokenAction::tag_fields_value(TokenList{DateTimeToken::am_pm_field(), dash,
                                                              DateTimeToken::filename()}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(format->menu_indicator_rect(i).isEmpty()) << i;
}

TEST(DateTimeEditor, TheDateSourceMenuThePaletteAndTheTabLoop) {
    // The menu is built on its own first, without an editor, so that its titles, order and tags
    // are checked apart from what the pop-up does with them.
    DateTimeMenu menu_layout;
    QStringList titles;
    for (QAction* item : menu_layout.menu()->actions())
        titles << (item->isSeparator() ? QStringLiteral("-")
                                       : platform::menu_item_title(item) + QLatin1Char('=') +
                                             QString::number(platform::menu_item_tag(item)));
    // Each entry reads title=tag and a separator reads "-". The tags are the numbers stored in
    // date_value, so moving an item must not change its tag.
    EXPECT_EQ(titles, (QStringList{"File Created=0", "File Last Modified=1", "-",
                                   "EXIF Date/Time Original=10", "EXIF Date/Time Digitized=11", "-",
                                   "Current=99"}));

    auto action = action_of("date and time");
    // Set before the editor exists: the pop-up has to show the action's own setting, "Current",
    // and not fall back to "File Created".
    action->setProperty("date_value", 99);
    Host host(action);
    auto& editor = static_cast<DateTimeLayout&>(host.editor());
    EXPECT_EQ(editor.vantler_height(), 350);
    EXPECT_EQ(editor.date_time_pop_up()->title_of_selected_item(), QStringLiteral("Current"));
    for (QAction* item : editor.date_time_pop_up()->items())
        if (platform::menu_item_title(item) == QStringLiteral("EXIF Date/Time Digitized"))
            editor.date_time_pop_up()->choose(item);
    EXPECT_EQ(host.setting("date_value").toInt(), 11);

    // The palette: one form per field, the list's own objects; the filename token besides.
    const std::pair<platform::TokenField*, int> palette[] = {
        {editor.year_token(), 1},  {editor.month_token(), 3},   {editor.day_token(), 7},
        {editor.hour_token(), 11}, {editor.minute_token(), 13}, {editor.second_token(), 15},
        {editor.am_pm_token(), 16}};
    for (const auto& [field, index] : palette) {
        ASSERT_EQ(field->token_count(), 1);
        EXPECT_EQ(token_in(field, 0), editor.all_tokens()[index]);
        EXPECT_FALSE(field->is_editable());
    }
    // The list holds each form of each field in menu order: year 2, month 4, day 2, hour 4, minute
    // 2, second 2 and AM/PM 1, in all 17. So the month starts at 2 and its form 01 is entry 3, the
    // one the palette shows; the hour starts at 8 and 00-23 is entry 11.
    EXPECT_EQ(editor.all_tokens().size(), 17);
    EXPECT_TRUE(token_in(editor.filename_token(), 0)->is_variable());
    EXPECT_EQ(editor.filename_token()->display_string(0), QStringLiteral("Filename"));
    // A palette field takes no typing and keeps its token.
    editor.year_token()->setFocus();
    QTest::keyClick(editor.year_token(), Qt::Key_Backspace);
    QTest::keyClicks(editor.year_token(), QStringLiteral("x"));
    EXPECT_EQ(token_in(editor.year_token(), 0), editor.all_tokens()[1]);
    // The rows of the palette, under the hint.
    EXPECT_EQ(host.rect_of("filename_token").x(), host.rect_of("format_field").x());
    EXPECT_EQ(host.rect_of("year_token").top() - host.rect_of("filename_token").top(), 24);
    EXPECT_EQ(host.rect_of("hour_token").top() - host.rect_of("year_token").top(), 24);
    // QRect's right() is the last pixel inside, so right() + 1 means the two fields touch. The +
    // 21 of the next check leaves a gap of 20 pixels.
    EXPECT_EQ(host.rect_of("month_token").left(), host.rect_of("year_token").right() + 1);
    EXPECT_EQ(host.rect_of("minute_token").left(), host.rect_of("hour_token").right() + 21);

    // Tab goes from the pop-up to the format field, then along the palette's tokens, and the
    // loop closes at the pop-up.
    host.window()->activateWindow();
    // Keyboard focus is reported only for the active window, so the test must wait for it before
    // focusWidget() can be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
    const QList<QWidget*> loop{editor.date_time_pop_up(), editor.format_field(),
                               editor.filename_token(),   editor.year_token(),
                               editor.month_token(),      editor.day_token(),
                               editor.hour_token(),       editor.minute_token(),
                               editor.second_token(),     editor.am_pm_token()};
    EXPECT_EQ(editor.next_key_view(editor.am_pm_token()), editor.date_time_pop_up());
    editor.date_time_pop_up()->setFocus(Qt::TabFocusReason);
    // Starts at 1 because the pop-up, entry 0, already has the focus. Each key goes to whichever
    // widget has the focus now, as a real Tab would.
    for (qsizetype i = 1; i < loop.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), loop[i]) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), editor.second_token());
    // Stops at the pop-up as well, so if going backwards skipped the format field the loop would
    // still end and the next check would fail, instead of running round for ever.
    while (QApplication::focusWidget() != editor.format_field() &&
           QApplication::focusWidget() != editor.date_time_pop_up())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), editor.format_field());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), editor.date_time_pop_up());

    // A token of the palette, focused from the keyboard, goes in at the format's caret with
    // Return or Space, as a dragged one would: a token of its own, and the chain has it.
    platform::TokenField* format = editor.format_field();
    host.action().setProperty("tag_fields",
                              TokenAction::tag_fields_value(TokenList{DateTimeToken::filename()}));
    // The caret is put before the filename, so a token inserted at the caret can be told from one
    // appended at the end.
    format->set_cursor_position(0);
    editor.year_token()->setFocus(Qt::TabFocusReason);
    EXPECT_NE(platform::focus_frame_of(editor.year_token()), nullptr);
    // The insertion has to move the caret behind the new year. The hour inserted next then lands
    // between the year and the filename, giving Year, Hour, Filename; with a caret left at 0 the
    // hour would come first.
    QTest::keyClick(editor.year_token(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor.year_token()) << "the focus stays on the palette";
    ASSERT_EQ(tokens_of(host.action()).size(), 2);
    editor.hour_token()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor.hour_token(), Qt::Key_Space);
    const TokenList now = tokens_of(host.action());
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0]->label().toString(), QStringLiteral("Year"));
    EXPECT_NE(now[0], editor.all_tokens()[1]) << "a token of its own, not the palette's";
    EXPECT_EQ(now[1]->label().toString(), QStringLiteral("Hour")) << "at the caret, after the last";
    EXPECT_EQ(now[2]->label().toString(), QStringLiteral("Filename"));
}

TEST(TokenPasteboard, WritingClearsThePasteboardAndReadingGivesTheReadersKind) {
    Host date(QStringLiteral("date and time"));
    Host music(QStringLiteral("music"));
    auto& date_editor = static_cast<DateTimeLayout&>(date.editor());
    auto& music_editor = static_cast<MusicLayout&>(music.editor());
    for (platform::TokenFieldDelegate* writer :
         std::initializer_list<platform::TokenFieldDelegate*>{&date_editor, &music_editor}) {
        // The pasteboard starts with data of two other types. Both must be gone after a write of
        // no tokens, or a later paste could take something that was never copied.
        QMimeData pasteboard;
        pasteboard.setData(QStringLiteral("application/x-other"), "left over");
        pasteboard.setHtml(QStringLiteral("<b>left over</b>"));
        EXPECT_TRUE(writer->writeRepresentedObjects(*date_editor.format_field(), {}, pasteboard))
            << "yes, also when nothing was written";
        EXPECT_FALSE(pasteboard.hasFormat(QStringLiteral("application/x-other")));
        EXPECT_FALSE(pasteboard.hasHtml());
    }
    // A music token copied in the music editor is pasted into the date editor as a date token.
    QMimeData pasteboard;
    music_editor.writeRepresentedObjects(*music_editor.format_field(),
                                         {QVariant::fromValue(MusicToken::artist())}, pasteboard);
    // The reader decides the kind: the pasteboard carries what is needed to build a token, and the
    // date editor builds one of its own kind from it.
    const std::optional<QVariantList> read =
        date_editor.readFromPasteboard(*date_editor.format_field(), pasteboard);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    EXPECT_NE(dynamic_cast<DateTimeToken*>(read->front().value<TokenPtr>().get()), nullptr);
    // Its value is no date pattern of use; a name built with it is still built.
    date.action().setProperty("date_value", 99);
    date.action().setProperty(
        "tag_fields",
        QVariant::fromValue(TokenList{read->front().value<TokenPtr>(), DateTimeToken::filename()}));
    // The filename token comes last, so the name must end in "a.jpg" whatever the token before it
    // turns into. The source "Current" is used because the path names no real file whose date
    // could be read.
    EXPECT_TRUE(date.preview(QStringLiteral("/p/a.jpg")).endsWith(QStringLiteral("a.jpg")));
    // Text of another program holds no token: the field takes it as typed text.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // No value means that no tokens were found, and it is this answer that lets the field fall
    // back to plain text when it pastes below.
    EXPECT_FALSE(date_editor.readFromPasteboard(*date_editor.format_field(), text));
    EXPECT_FALSE(music_editor.readFromPasteboard(*music_editor.format_field(), text));
    QApplication::clipboard()->setText(QStringLiteral("hello"));
    clear(music_editor.format_field());
    music_editor.format_field()->paste();
    EXPECT_EQ(format_of(music.action()), QStringLiteral("hello"));
    // Pasted text goes the same way as typed text and becomes a literal of the editor's own kind.
    EXPECT_NE(dynamic_cast<MusicToken*>(tokens_of(music.action())[0].get()), nullptr);
}

TEST_F(TokenEditors, AnImageFormatIsComposedThroughTheTokenField) {
    const QString photo = file("beach.jpg");
    ASSERT_TRUE(media_fixtures::write_jpeg(photo, 64, 48, {{"Exif.Image.Model", "X100"}}));
    load({photo});
    Host host(QStringLiteral("image"));
    auto& editor = static_cast<ImageLayout&>(host.editor());
    platform::TokenField* format = editor.format_field();
    // The action came without a format, so showing the editor gave it the default: 64 and 48 are
    // the size the picture was written with.
    EXPECT_EQ(host.preview(photo), QStringLiteral("64 x 48 - beach.jpg"));
    clear(format);
    // Palette field 9 is the camera model and field 1, dragged below, is the width. With the
    // underscore between them they make the three tokens checked after that.
    drag_from_palette(editor.palette_fields()[9], format);
    type_at_end(format, QStringLiteral("_"));
    drag_from_palette(editor.palette_fields()[1], format);
    EXPECT_EQ(tokens_of(host.action()).size(), 3);
    EXPECT_EQ(host.preview(photo), QStringLiteral("X100_64.jpg"));
    // Copy the model and paste it in front.
    format->select_token(0);
    format->copy();
    // Moving the caret to the front also ends the selection, so the paste inserts before the model
    // instead of replacing it, and X100 then stands twice.
    format->set_cursor_position(0);
    format->paste();
    EXPECT_EQ(host.preview(photo), QStringLiteral("X100X100_64.jpg"));
    for (const TokenPtr& t : tokens_of(host.action()))
        EXPECT_NE(dynamic_cast<ImageToken*>(t.get()), nullptr);
    // No token of this editor has a menu.
    for (int i = 0; i < format->token_count(); ++i)
        EXPECT_FALSE(format->has_menu(i));
    for (platform::TokenField* field : editor.palette_fields())
        EXPECT_FALSE(field->has_menu(0));
}

TEST(ImageAndMusicEditors, DefaultFormatsOnlyForAnActionWithoutOne) {
    // The two lists belong together entry by entry. For the image, the default has the width at 0,
    // " x " at 1, the height at 2, " - " at 3 and the filename at 4; the tokens at 0, 2 and 4 are
    // those of palette fields 1, 2 and 0.
    const struct {
        const char* kind;
        const char* format;
        std::vector<int> palette_tokens; // positions of the default that are palette tokens
        std::vector<int> palette_indices;
    } kinds[] = {
        {"image", "[Width] x [Height] - [Filename]", {0, 2, 4}, {1, 2, 0}},
        {"music", "[Artist] - [Title]", {0, 2}, {2, 1}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Made without its view, the editor leaves the action alone.
        auto untouched = action_of(k.kind);
        // The layout is kept in a variable so that it is still alive when the action is checked.
        // The default is written only once the view is made, as the Host below does.
        auto made = VantlerLayoutFactory::layout_for_action(untouched);
        EXPECT_EQ(format_of(*untouched), QStringLiteral("(none)"));

        const auto action = action_of(k.kind);
        Host host(action);
        EXPECT_EQ(labels_of(host.action()), QString::fromLatin1(k.format));
        // One announcement for the whole format, although it has three tokens or five: the list is
        // set in a single step.
        EXPECT_EQ(host.announcements, 1) << "announced like an edit";
        const TokenList tokens = tokens_of(host.action());
        // kind is a C string, so it is compared through std::string; comparing the pointers would
        // not compare the text.
        const auto fields = k.kind == std::string("image")
                                ? static_cast<ImageLayout&>(host.editor()).palette_fields()
                                : static_cast<MusicLayout&>(host.editor()).palette_fields();
        // Unlike a dragged token, the default shares its objects with the palette. Changing such a
        // token in place would change the palette as well, so an edit has to replace it in the
        // list.
        for (size_t i = 0; i < k.palette_tokens.size(); ++i)
            EXPECT_EQ(tokens[k.palette_tokens[i]], token_in(fields[k.palette_indices[i]], 0))
                << "the palette's own token";
        EXPECT_TRUE(tokens[1]->is_literal());
        EXPECT_EQ(host.editor()
                      .element<platform::TokenField>(QStringLiteral("format_field"))
                      ->token_count(),
                  tokens.size());

        // A later editor for the same action finds the format and leaves it.
        const TokenList before = tokens_of(*action);
        Host again(action);
        EXPECT_EQ(again.announcements, 0);
        // The lists are compared by token object, so writing an equal default again, built from
        // the second editor's palette, would be noticed too.
        EXPECT_EQ(tokens_of(*action), before);
        // An empty format is the user's.
        auto empty = action_of(k.kind);
        // A list is set but has no tokens. This must count as a format; treating it like a missing
        // one would bring the default back for a user who had cleared the field.
        empty->setProperty("tag_fields", TokenAction::tag_fields_value(TokenList()));
        Host kept(empty);
        EXPECT_EQ(format_of(*empty), QString());
        EXPECT_EQ(kept.announcements, 0);
    }
}

TEST_F(TokenEditors, AMusicFormatIsComposedThroughTheTokenFieldWithItsTrackWidth) {
    const QString song = file("song.mp3");
    // The track tag holds number and total in one text, "3/9". The names below must take only the
    // 3 from it.
    ASSERT_TRUE(media_fixtures::write_mp3(
        song, {{"ARTIST", "Band"}, {"TITLE", "Song"}, {"TRACKNUMBER", "3/9"}}));
    load({song});
    Host host(QStringLiteral("music"));
    auto& editor = static_cast<MusicLayout&>(host.editor());
    EXPECT_EQ(editor.vantler_height(), 348);
    platform::TokenField* format = editor.format_field();
    EXPECT_EQ(host.preview(song), QStringLiteral("Band - Song.mp3"));
    clear(format);
    drag_from_palette(editor.palette_fields()[5], format);
    type_at_end(format, QStringLiteral(". "));
    drag_from_palette(editor.palette_fields()[1], format);
    EXPECT_EQ(labels_of(host.action()), QStringLiteral("[Track Number]. [Title]"));
    EXPECT_EQ(host.preview(song), QStringLiteral("3. Song.mp3"));

    // The digits field writes when its editing ends; the stepper at once, and the field follows.
    auto* digits = editor.number_of_digits_field();
    auto* stepper = editor.digit_number_stepper();
    EXPECT_EQ(digits->text(), QStringLiteral("1"));
    // The text is entered without ending the edit, so the setting still has its old value 1 until
    // Return is pressed.
    host.type("number_of_digits_field", QStringLiteral("2"));
    EXPECT_EQ(host.setting("number_of_digits").toLongLong(), 1) << "not while typing";
    QTest::keyClick(digits, Qt::Key_Return);
    EXPECT_EQ(host.setting("number_of_digits").toLongLong(), 2);
    EXPECT_EQ(stepper->value(), 2);
    // The width is a minimum filled up with zeros: at 2 digits track 3 becomes 03.
    EXPECT_EQ(host.preview(song), QStringLiteral("03. Song.mp3"));
    // One step up takes 2 to 3. The stepper writes the setting without waiting for Return, and the
    // digits field has to show the new value.
    stepper->step(true);
    EXPECT_EQ(host.setting("number_of_digits").toLongLong(), 3);
    EXPECT_EQ(digits->text(), QStringLiteral("3"));
    EXPECT_EQ(stepper->min_value(), 1);
    EXPECT_EQ(stepper->max_value(), 1000000000000LL);
    EXPECT_FALSE(stepper->value_wraps());
    // No width builds a track number wider than a name can be.
    host.type("number_of_digits_field", QStringLiteral("999999999"));
    QTest::keyClick(digits, Qt::Key_Return);
    // The number is cut to 255 characters, 254 zeros and the 3, and the rest of the format follows
    // it. Without a limit the width would ask for a text of nearly a thousand million characters.
    EXPECT_EQ(host.preview(song), QString(254, QLatin1Char('0')) + QStringLiteral("3. Song.mp3"));
    // The field accepts 0 although the stepper's lowest value is 1, so the two have different
    // ranges. The refused "x" after it must leave this 0 in place.
    host.type("number_of_digits_field", QStringLiteral("0"));
    QTest::keyClick(digits, Qt::Key_Return);
    EXPECT_EQ(host.setting("number_of_digits").toLongLong(), 0) << "what the stepper cannot reach";
    host.type("number_of_digits_field", QStringLiteral("x"));
    QTest::keyClick(digits, Qt::Key_Return);
    EXPECT_EQ(host.setting("number_of_digits").toLongLong(), 0) << "refused text is not written";
}

TEST(ImageAndMusicEditors, EachPaletteFieldHoldsItsTokenAndFitsItOnceShown) {
    Host image(QStringLiteral("image"));
    auto& image_editor = static_cast<ImageLayout&>(image.editor());
    EXPECT_EQ(image_editor.vantler_height(), 444);
    const QStringList image_labels{"Filename",
                                   "Width",
                                   "Height",
                                   "DPI Width",
                                   "DPI Height",
                                   "Longitude",
                                   "Latitude",
                                   "Altitude",
                                   "Camera Make",
                                   "Camera Model",
                                   "Subseconds Original",
                                   "Subseconds Digitized"};
    Host music(QStringLiteral("music"));
    auto& music_editor = static_cast<MusicLayout&>(music.editor());
    const QStringList music_labels{"Filename", "Title",        "Artist",      "Album",
                                   "Year",     "Track Number", "Track Total", "Composer"};
    const std::pair<QList<platform::TokenField*>, QStringList> palettes[] = {
        {image_editor.palette_fields(), image_labels},
        {music_editor.palette_fields(), music_labels}};
    // Kept in the same order as the palettes, image first, so that p picks the matching list.
    const TokenList* tokens[] = {&image_editor.all_tokens(), &music_editor.all_tokens()};
    for (int p = 0; p < 2; ++p) {
        const auto& [fields, labels] = palettes[p];
        ASSERT_EQ(fields.size(), labels.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            ASSERT_EQ(fields[i]->token_count(), 1);
            EXPECT_EQ(fields[i]->display_string(0), labels[i]);
            // Field i shows entry i of the editor's list. The composing tests rely on this order
            // when they drag from a palette field by its number.
            EXPECT_EQ(token_in(fields[i], 0), (*tokens[p])[i]);
            // Each palette must answer to its own editor, which decides on labels and menus. The
            // cast gives both branches of the choice one common type.
            EXPECT_EQ(fields[i]->delegate(),
                      p == 0 ? static_cast<platform::TokenFieldDelegate*>(&image_editor)
                             : &music_editor);
        }
    }
    // Fitted in a later turn; the format field keeps its size.
    platform::TokenField* format = image_editor.format_field();
    // The size is taken before the waiting events run, so that the comparison afterwards shows
    // whether the fitting has touched the format field.
    const QSize format_size = format->size();
    platform::TokenField* height = image_editor.palette_fields()[2];
    // The fitting is put off to the event loop. Without this turn the palette field would still
    // have the size it was placed with.
    test_env::spin_events();
    EXPECT_EQ(height->size(), height->sizeHint());
    EXPECT_EQ(format->size(), format_size);
    // Rows of the palette: left fields under each other, right ones beside with their gaps.
    EXPECT_EQ(
        image.rect_of("width_token_field").top() - image.rect_of("filename_token_field").top(), 24);
    // The distance is the width of 90 the left field was placed with and a gap of 25. Its fitted
    // width does not matter, so the fitting must not move the field beside it. The music palette
    // has the same 90 with a gap of 32.
    EXPECT_EQ(image.rect_of("height_token_field").left(),
              image.rect_of("width_token_field").left() + 90 + 25)
        << "beside the label-wide field it was placed by";
    EXPECT_EQ(music.rect_of("track_total_token_field").left(),
              music.rect_of("track_token_field").left() + 90 + 32);
    EXPECT_EQ(music.rect_of("number_of_digits_label").top() -
                  music.rect_of("composer_token_field").top(),
              24);
}

TEST(NumberingAndTokenEditors, InAnotherLanguageTheWordsAreTranslatedAndTheSamplesAreNot) {
    test_look::MarkingTranslator marks;
    // Installed before the editors are made, since they fetch their texts while they are built. A
    // text that went through the translation comes back between « and », so the marks show which
    // ones did.
    QCoreApplication::installTranslator(&marks);
    Host numbers(QStringLiteral("numbers"));
    Host spreadsheet(QStringLiteral("spreadsheet"));
    Host date(QStringLiteral("date and time"));
    auto& date_editor = static_cast<DateTimeLayout&>(date.editor());
    // The caller owns the menu it gets here. It has to be made while the translator is installed,
    // or its titles would show nothing about translation.
    std::unique_ptr<QMenu> variants(date_editor.menuForRepresentedObject(
        *date_editor.format_field(), QVariant::fromValue(DateTimeToken::hour_field(true))));
    // Taken out before the checks, so that no failing one can leave it in place for later tests.
    // The texts already fetched keep their marks.
    QCoreApplication::removeTranslator(&marks);

    EXPECT_EQ(numbers.element<QLabel>("start_value_label")->text(),
              QStringLiteral("«Start value:»"));
    EXPECT_EQ(numbers.element<platform::PopUpButton>("numbering_pop_up")->title_of_selected_item(),
              QStringLiteral("1, 2, 3, ..."))
        << "the styles read alike in every language";
    EXPECT_EQ(numbers.element<platform::PopUpButton>("format_pop_up")->title_of_selected_item(),
              QStringLiteral("«Original - text - number»"));
    auto& sheet = static_cast<SpreadsheetLayout&>(spreadsheet.editor());
    EXPECT_EQ(sheet.open_file_button()->text(), QStringLiteral("«Choose File…»"));
    EXPECT_EQ(sheet.show_rows_button()->text(), QStringLiteral("«Details…»"));
    EXPECT_EQ(sheet.skip_headers_checkbox()->text(), QStringLiteral("Skip Headers"));
    EXPECT_EQ(date.element<QLabel>("date_time_label")->text(), QStringLiteral("«Date/Time:»"));
    EXPECT_EQ(date.element<QLabel>("drag_format_label")->text(),
              QStringLiteral("«Drag elements to format field:»"));
    // The pop-up's title is a translated word. Code that looks for an item by its English title,
    // as other tests do, works only without a translator, and the tag stays the same in each
    // language.
    EXPECT_EQ(date_editor.date_time_pop_up()->title_of_selected_item(),
              QStringLiteral("«File Created»"));
    EXPECT_EQ(item_titles(variants.get()), (QStringList{"1-12", "01-12", "0-23", "00-23*"}))
        << "the forms are samples, not words";
}

} // namespace

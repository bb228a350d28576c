/*
 * Lets the user compose a date format out of tokens. setup_fields() fills one ordered list of
 * field forms; setup_tokens() shows one chosen form of each field in the palette, and the variant
 * menu offers the others by matching labels. The format field is bound to the action's tag_fields,
 * and a choice in the menu rewrites that same property, so the action holds the format. Most
 * answers to the token fields are passed on to token_field_answers; the menu logic is kept here.
 * The list must be filled before the palette is set up, since the palette picks its tokens by
 * index.
 */
#include "app/layouts/chain/vantler_actions/date_time_layout.h"

#include "app/layouts/chain/vantler_actions/date_time_menu.h"
#include "app/layouts/chain/vantler_actions/token_layout.h"
#include "app/models/tokens/date_time_token.h"
#include "platform/localized_string.h"
#include "platform/pop_up_button.h"
#include "platform/view_geometry.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

using platform::localized;
namespace answers = token_field_answers;

namespace {

// Keys of the map that menuForRepresentedObject stores in each menu item and
// replace_field_in_token reads back; both ends must use the same ones.
const QString kOldField = QStringLiteral("OldField");
const QString kNewField = QStringLiteral("NewField");
// Where the token stood when its menu was opened, so that of two places holding one token
// object the one whose menu was used is changed.
const QString kPosition = QStringLiteral("Position");

// A null token and a label without a text form both give an empty string, so callers can compare
// or show the result without a check.
QString label_text(const TokenPtr& token) {
    return token ? Token::text_form(token->label()).value_or(QString()) : QString();
}

} // namespace

DateTimeLayout::~DateTimeLayout() {
    // The styles gave the token fields this object as their delegate, so they are released before
    // it goes. The view is asked for only if it was built; otherwise null is passed.
    answers::release_fields(is_built() ? view() : nullptr, this);
}

void DateTimeLayout::setup_fields() {
    const QVariant yes(true);
    const QVariant no(false);
    // The order is a contract with setup_tokens(), which uses fixed indexes: year 0-1, month 2-5,
    // day 6-7, hour 8-11, minute 12-13, second 14-15, AM/PM 16. Inserting or moving an entry means
    // changing the indexes there too. It is also the order of the items in a variant menu. Note
    // that the year takes yes before no, while the numeric month takes no before yes.
    all_tokens_ = {DateTimeToken::year_field(yes), DateTimeToken::year_field(no)};
    all_tokens_ << DateTimeToken::month_field(no) << DateTimeToken::month_field(yes)
                << DateTimeToken::month_name_field(yes) << DateTimeToken::month_name_field(no);
    all_tokens_ << DateTimeToken::day_field(no) << DateTimeToken::day_field(yes);
    // The hour has two independent choices, the flag and the clock, which makes four entries: both
    // 12-hour forms first, then both 24-hour forms.
    const QVariantMap twelve{{QStringLiteral("use24HourClock"), false}};
    const QVariantMap twenty_four{{QStringLiteral("use24HourClock"), true}};
    all_tokens_ << DateTimeToken::hour_field(no, twelve) << DateTimeToken::hour_field(yes, twelve)
                << DateTimeToken::hour_field(no, twenty_four)
                << DateTimeToken::hour_field(yes, twenty_four);
    all_tokens_ << DateTimeToken::minute_field(no) << DateTimeToken::minute_field(yes);
    all_tokens_ << DateTimeToken::second_field(no) << DateTimeToken::second_field(yes);
    all_tokens_ << DateTimeToken::am_pm_field();
}

void DateTimeLayout::layout() {
    add<QLabel>(QStringLiteral("date_time_label"), [this] { date_time_label_style(); });
    add<platform::PopUpButton>(QStringLiteral("date_time_pop_up"),
                               [this] { date_time_pop_up_style(); });
    add<QLabel>(QStringLiteral("format_label"), [this] { format_label_style(); });
    // Has to precede the palette fields: token_style() hands format_field() to each of them as its
    // palette target while they are being styled.
    add<platform::TokenField>(QStringLiteral("format_field"), [this] { format_field_style(); });
    add<QLabel>(QStringLiteral("drag_format_label"), [this] { drag_format_label_style(); });
    add<platform::TokenField>(QStringLiteral("filename_token"), [this] { filename_token_style(); });
    add<platform::TokenField>(QStringLiteral("year_token"), [this] { year_token_style(); });
    add<platform::TokenField>(QStringLiteral("month_token"), [this] { month_token_style(); });
    add<platform::TokenField>(QStringLiteral("day_token"), [this] { day_token_style(); });
    add<platform::TokenField>(QStringLiteral("hour_token"), [this] { hour_token_style(); });
    add<platform::TokenField>(QStringLiteral("minute_token"), [this] { minute_token_style(); });
    add<platform::TokenField>(QStringLiteral("second_token"), [this] { second_token_style(); });
    add<platform::TokenField>(QStringLiteral("am_pm_token"), [this] { am_pm_token_style(); });
    // Both calls look up the finished elements by name, so they follow all the adds.
    setup_tokens();
    setup_next_key_views();
}

void DateTimeLayout::setup_next_key_views() {
    // From the pop-up above to the field under it, then along the tokens offered for it: Tab
    // comes into the form at the pop-up.
    close_key_view_loop({date_time_pop_up(), format_field(), filename_token(), year_token(),
                         month_token(), day_token(), hour_token(), minute_token(), second_token(),
                         am_pm_token()});
}

// Picks the form each palette field offers. Index 1 is the year built with no, 3 the numeric month
// built with yes, and 11 the 24-hour hour built with yes. The user reaches the remaining forms
// through the menu of a token already in the format.
void DateTimeLayout::setup_tokens() {
    setDateTimeFieldAtIndex(1, year_token());
    setDateTimeFieldAtIndex(3, month_token());
    setDateTimeFieldAtIndex(7, day_token());
    setDateTimeFieldAtIndex(11, hour_token());
    setDateTimeFieldAtIndex(13, minute_token());
    setDateTimeFieldAtIndex(15, second_token());
    setDateTimeFieldAtIndex(16, am_pm_token());
    // The filename is not a date field and has no entry in all_tokens_, so its token is created
    // here.
    filename_token()->set_object_value(QVariantList{answers::object_of(DateTimeToken::filename())});
}

void DateTimeLayout::setDateTimeFieldAtIndex(int index, platform::TokenField* field) {
    // The palette shows the list's own token object.
    field->set_object_value(QVariantList{answers::object_of(all_tokens_.value(index))});
}

// --- styles -------------------------------------------------------------------------------

void DateTimeLayout::date_time_label_style() {
    label_at_top(localized("Date/Time:"));
}

void DateTimeLayout::date_time_pop_up_style() {
    pop_up_right_of(QStringLiteral("date_time_label"));
    static_cast<platform::PopUpButton*>(current_element())
        ->set_menu((new DateTimeMenu(this))->menu());
    // The tags come from the items of DateTimeMenu, so the menu is set before the binding is made.
    bind_tag_to_object(bound_action(), QStringLiteral("date_value"));
}

void DateTimeLayout::format_label_style() {
    label(localized("Format:"), QStringLiteral("date_time_label"));
}

void DateTimeLayout::format_field_style() {
    token_text_field_below(QStringLiteral("format_label"));
    static_cast<platform::TokenField*>(current_element())->set_delegate(this);
    // Ties the field to the same property that replace_field_in_token() writes.
    bind_text_field_to_object(bound_action(), QStringLiteral("tag_fields"));
}

void DateTimeLayout::drag_format_label_style() {
    token_list_label_below(QStringLiteral("format_field"));
}

// Works on the current element, so it may be called only from a style callback of a token field.
// Callers place the field afterwards, when it already has its fitted size.
void DateTimeLayout::token_style(const QString& text) {
    label(text);
    size_to_fit();
    auto* token = static_cast<platform::TokenField*>(current_element());
    token->set_delegate(this);
    // Reached with Tab too: Return or Space puts the token in at the format's caret.
    token->set_palette_target(format_field());
}

void DateTimeLayout::filename_token_style() {
    token_style(localized("Filename"));
    // The palette stands in four lines: filename; year, month, day; hour, minute; second, AM/PM.
    // The first field of a line is placed under the first field of the line above, the others
    // beside their left neighbour, so the add order in layout() must keep anchors ahead of the
    // fields that use them.
    place_under(QStringLiteral("drag_format_label"), row_spacing());
}

void DateTimeLayout::year_token_style() {
    token_style(localized("Year"));
    place_under(QStringLiteral("filename_token"), row_spacing());
}

void DateTimeLayout::month_token_style() {
    token_style(localized("Month"));
    place_beside(QStringLiteral("year_token"), 0);
}

void DateTimeLayout::day_token_style() {
    token_style(localized("Day"));
    place_beside(QStringLiteral("month_token"), 0);
}

void DateTimeLayout::hour_token_style() {
    token_style(localized("Hour"));
    // Anchored to the year, not to the day added just before, so that the new line starts at the
    // left again.
    place_under(QStringLiteral("year_token"), row_spacing());
}

void DateTimeLayout::minute_token_style() {
    token_style(localized("Minute"));
    place_beside(QStringLiteral("hour_token"), 20);
}

void DateTimeLayout::second_token_style() {
    token_style(localized("Second"));
    place_under(QStringLiteral("hour_token"), row_spacing());
}

void DateTimeLayout::am_pm_token_style() {
    token_style(localized("AM/PM"));
    place_beside(QStringLiteral("second_token"), 15);
}

// --- the token fields' answers ------------------------------------------------------------

QString DateTimeLayout::displayStringForRepresentedObject(platform::TokenField&,
                                                          const QVariant& object) {
    return answers::display_string(object);
}

QVariant DateTimeLayout::representedObjectForEditingString(platform::TokenField&,
                                                           const QString& editing_string) {
    // Typed text becomes a literal token as it stands; typing the name of a field does not create
    // that field.
    return answers::object_of(DateTimeToken::literal(editing_string));
}

std::optional<QString> DateTimeLayout::editingStringForRepresentedObject(platform::TokenField&,
                                                                         const QVariant& object) {
    return answers::editing_string(object);
}

platform::TokenStyle DateTimeLayout::styleForRepresentedObject(platform::TokenField&,
                                                               const QVariant& object) {
    return answers::style(object);
}

bool DateTimeLayout::hasMenuForRepresentedObject(platform::TokenField& field,
                                                 const QVariant& object) {
    // Palette tokens get no menu: replacing a form is defined only for a place in the format.
    if (&field != format_field())
        return false;
    const TokenPtr token = answers::token_of(object);
    if (!token || token->is_literal() || token->is_variable())
        return false;
    // With a single form there would be nothing to switch to.
    return same_date_time_fields_as(token).size() > 1;
}

TokenList DateTimeLayout::same_date_time_fields_as(const TokenPtr& token) const {
    TokenList forms;
    const std::optional<QString> label =
        token ? Token::text_form(token->label()) : std::optional<QString>();
    // Without this return, a token lacking a label text would match entries whose label_text() is
    // empty for the same reason.
    if (!label)
        return forms;
    for (const TokenPtr& entry : all_tokens_)
        if (label_text(entry) == *label)
            forms.append(entry);
    return forms;
}

QMenu* DateTimeLayout::menuForRepresentedObject(platform::TokenField& field,
                                                const QVariant& object) {
    const TokenPtr token = answers::token_of(object);
    // Created without a parent, so this layout does not delete it. A null token is harmless below:
    // it has no forms, so the loop that dereferences it does not run.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("date_field_variant_menu"));
    for (const TokenPtr& form : same_date_time_fields_as(token)) {
        // The title tells apart forms that share one label; an entry that is not a DateTimeToken
        // falls back to that label.
        const auto* date_form = dynamic_cast<const DateTimeToken*>(form.get());
        QAction* item =
            menu->addAction(date_form ? date_form->title().value_or(QString()) : label_text(form));
        // Compared by value, since the token in the format is normally a separate object from the
        // list's entry for the same form.
        if (form->isEqual(*token)) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        // The item carries all that the later replacement needs: the token clicked, the form
        // chosen and the index at which the menu was opened.
        platform::set_represented_object(item, QVariantMap{{kOldField, object},
                                                           {kNewField, answers::object_of(form)},
                                                           {kPosition, field.menu_token_index()}});
        // With this layout as the context object, Qt drops the connection when the layout is
        // destroyed, so the captured pointer is not used after that.
        QObject::connect(item, &QAction::triggered, this,
                         [this, item] { replace_field_in_token(item); });
    }
    QFont font = QApplication::font();
    // Qt reports -1 for a font sized in pixels, which is then left as it is. Otherwise the size is
    // scaled by 11/13, so 13 points become 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    menu->setFont(font);
    return menu;
}

void DateTimeLayout::replace_field_in_token(QAction* sender) {
    if (!sender)
        return;
    const QVariantMap chosen = platform::represented_object(sender).toMap();
    const TokenPtr old_field = answers::token_of(chosen.value(kOldField));
    const TokenPtr new_field = answers::token_of(chosen.value(kNewField));
    if (!old_field || !new_field || !action())
        return;
    QVariantList format = format_field()->objects();
    // The very token the menu was opened for, at its place; else its first place.
    qsizetype at = -1;
    // The index is trusted only if it is still in range and still holds the old token, because the
    // format may have changed since the menu opened. If one token object stands at 0 and 2 and the
    // menu was used at 2, at becomes 2; the search alone would stop at 0.
    const int position = chosen.value(kPosition, -1).toInt();
    if (position >= 0 && position < format.size() &&
        answers::token_of(format[position]) == old_field)
        at = position;
    // The test on at skips the search when the index was good and ends it at the first match.
    for (qsizetype i = 0; at < 0 && i < format.size(); ++i)
        if (answers::token_of(format[i]) == old_field)
            at = i;
    // The token is gone from the format since: nothing to change.
    if (at < 0)
        return;
    // A token of its own, so that no two places of the format share one object.
    format[at] = answers::object_of(DateTimeToken::from_h(new_field->to_h()));
    // The whole list is written back to the action, not to the field, so the property stays the
    // one place where the format is stored.
    action()->setProperty("tag_fields", QVariant::fromValue(answers::tokens_of(format)));
}

bool DateTimeLayout::writeRepresentedObjects(platform::TokenField&, const QVariantList& objects,
                                             QMimeData& pasteboard) {
    return answers::write(objects, pasteboard);
}

std::optional<QVariantList> DateTimeLayout::readFromPasteboard(platform::TokenField&,
                                                               const QMimeData& pasteboard) {
    // The token class is passed so that the reading is done for date and time tokens; the image
    // editor names its own kind elsewhere.
    return answers::read(DateTimeToken::token_class(), pasteboard);
}

// --- elements -----------------------------------------------------------------------------

platform::TokenField* DateTimeLayout::token_field(const char* identifier) {
    // The identifier must match the name given to add() in layout() exactly, as the accessors
    // below do.
    return element<platform::TokenField>(QString::fromLatin1(identifier));
}
platform::TokenField* DateTimeLayout::format_field() {
    return token_field("format_field");
}
platform::TokenField* DateTimeLayout::filename_token() {
    return token_field("filename_token");
}
platform::TokenField* DateTimeLayout::year_token() {
    return token_field("year_token");
}
platform::TokenField* DateTimeLayout::month_token() {
    return token_field("month_token");
}
platform::TokenField* DateTimeLayout::day_token() {
    return token_field("day_token");
}
platform::TokenField* DateTimeLayout::hour_token() {
    return token_field("hour_token");
}
platform::TokenField* DateTimeLayout::minute_token() {
    return token_field("minute_token");
}
platform::TokenField* DateTimeLayout::second_token() {
    return token_field("second_token");
}
platform::TokenField* DateTimeLayout::am_pm_token() {
    return token_field("am_pm_token");
}
platform::PopUpButton* DateTimeLayout::date_time_pop_up() {
    return element<platform::PopUpButton>(QStringLiteral("date_time_pop_up"));
}

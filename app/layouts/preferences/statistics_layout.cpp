/*
 * Lays out the Statistics pane as a column of captions and a column of values, with a share button
 * below and, in the store edition, a separator and a rating link under that. layout() works out
 * the row tops first and then adds the elements; the manual rename time row is built left to
 * right, each part placed from the right edge of the one before. The totals start as placeholders
 * for callers to fill in through the label accessors, while the manual time and the notification
 * choice are bound to the shared defaults controller.
 */
#include "app/layouts/preferences/statistics_layout.h"

#include "app/controllers/preferences_window_controller.h"
#include "app/lib/app_mode.h"
#include "app/lib/constants.h"
#include "platform/bindings.h"
#include "platform/localized_string.h"
#include "platform/text_field_formatter.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using platform::localized;

namespace Preferences {

namespace {

// Two columns: the captions end at x 224, right aligned; the values start at x 228.
constexpr double kCaptionX = 24;
constexpr double kValueX = 228;
constexpr double kHeaderTop = 24;

QObject* defaults_controller() {
    return &platform::UserDefaultsController::shared();
}

// Turns a bare key into the key path under which the defaults controller exposes it.
QString values(const QString& key) {
    return QStringLiteral("values.") + key;
}

} // namespace

StatisticsLayout::StatisticsLayout(bool store_edition) : store_edition_(store_edition) {}
// The edition is fixed at construction; it decides the pane's height and whether the rating part
// is added.
StatisticsLayout::StatisticsLayout() : StatisticsLayout(AppMode::mac_app_store()) {}

QUrl StatisticsLayout::rating_url() {
    return QUrl(PreferencesWindowController::RatingBaseURL +
                QStringLiteral("/app-store-direct/vantler"));
}

// view() comes first here and in the accessors below, so that the pane is built before an element
// is looked up. Each name must be the one given in layout().
QLineEdit* StatisticsLayout::time_saved_seconds_field() {
    view();
    return get_view_as<QLineEdit>(QStringLiteral("time_saved_seconds_field"));
}
QLabel* StatisticsLayout::time_saved_value_label() {
    view();
    return get_view_as<QLabel>(QStringLiteral("time_saved_value_label"));
}
QLabel* StatisticsLayout::files_renamed_value_label() {
    view();
    return get_view_as<QLabel>(QStringLiteral("files_renamed_value_label"));
}
QLabel* StatisticsLayout::renames_value_label() {
    view();
    return get_view_as<QLabel>(QStringLiteral("renames_value_label"));
}
QLabel* StatisticsLayout::average_files_values_label() {
    view();
    return get_view_as<QLabel>(QStringLiteral("average_files_values_label"));
}
QAbstractButton* StatisticsLayout::tweet_my_stats() {
    view();
    return get_view_as<QAbstractButton>(QStringLiteral("tweet_my_stats"));
}
QWidget* StatisticsLayout::statistics_notifications_checkbox() {
    view();
    return get_view(QStringLiteral("statistics_notifications_checkbox"));
}

// label_style() makes the label 150 wide; the width is then replaced and the measured height kept.
// The text is right aligned and so ends at 24 + width: a width of 200 gives the column edge at
// 224.
void StatisticsLayout::caption(const QString& text, double width, double top) {
    label_style(text);
    platform::set_frame_size(current(), QSizeF(width, platform::frame(current()).height()));
    place_at(kCaptionX, top);
}

// Keeps the 150 points of the label style, so a value has room from 228 to 378.
void StatisticsLayout::value(const QString& text, double top) {
    left_aligned_label_style(text);
    place_at(kValueX, top);
}

void StatisticsLayout::layout() {
    QWidget* root = platform::Layout::view();
    root->setObjectName(QStringLiteral("statistics_pane"));
    pane_root_style(root, store_edition_ ? STORE_HEIGHT : HEIGHT);

    // From the header at 24, the tops come to 56, 76, 101, 126, 151, 188 and 225. Changing a
    // spacing moves the rows below it but not the rating separator, which has a fixed offset of
    // 263. The lambdas below copy these values, so no style refers to a local variable of
    // layout().
    const double time_top = kHeaderTop + 32;
    const double manual_top = time_top + inner_group_spacing();
    const double files_top = time_top + group_spacing() + inner_group_spacing();
    const double renames_top = files_top + group_spacing();
    const double average_top = renames_top + group_spacing();
    const double notifications_top = average_top + between_groups_spacing();
    const double share_top = notifications_top + between_groups_spacing();

    add<QLabel>(QStringLiteral("header_label"), [this] {
        caption(localized("Vantler saves you a ton of time and work. Here's how:"), 350,
                kHeaderTop);
    });
    add<QLabel>(QStringLiteral("time_saved_label"),
                [=, this] { caption(localized("Time saved:"), 200, time_top); });
    add<QLabel>(QStringLiteral("time_saved_value_label"),
                [=, this] { value(QStringLiteral("0h 0m"), time_top); });
    add<QLabel>(QStringLiteral("manual_rename_time_label"), [=, this] {
        value(localized("Manual rename time:"), manual_top);
        auto* label = qobject_cast<QLabel*>(current());
        // Narrowed from 150 to the text's own width, because the field starts from this label's
        // right edge: a text 120 wide puts the field at 353 instead of 383.
        platform::set_frame_size(
            label, QSizeF(label->sizeHint().width(), platform::frame(label).height()));
    });
    add<QLineEdit>(QStringLiteral("time_saved_seconds_field"), [=, this] {
        auto* field = qobject_cast<QLineEdit*>(current());
        pinned_to_top();
        regular_font();
        text_field_properties();
        field->setAlignment(Qt::AlignRight);
        field->setFocusPolicy(Qt::StrongFocus);
        const QRectF label = platform::frame(get_view(QStringLiteral("manual_rename_time_label")));
        // Room for four digits plus 10 points, but at least 25. The digits are measured in the
        // field's own font, so regular_font() has to come before this; the height stays as it was.
        platform::set_frame_size(
            field,
            QSizeF(
                std::max(25, field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10),
                platform::frame(field).height()));
        // Centred on its caption's line.
        place_at(label.right() + 5, label.center().y() - platform::frame(field).height() / 2);
        // Its caption and unit stand apart from it: it is named for assistive technology.
        field->setAccessibleName(localized("Manual rename time"));
        field->setAccessibleDescription(localized("seconds"));
        // The setting receives a number, not text.
        platform::set_formatter(field, std::make_shared<platform::NumberFormatter>());
        // Bound only after the formatter is set, so the formatter is in place from the binding's
        // first value on.
        bind_text_field_to_object(defaults_controller(), values(Constants::VTManualRenameTime));
    });
    add<QLabel>(QStringLiteral("time_saved_seconds_label"), [=, this] {
        left_aligned_label_style(localized("seconds"));
        // As wide as its word: the pane's edge is near.
        auto* label = qobject_cast<QLabel*>(current());
        platform::set_frame_size(
            label, QSizeF(label->sizeHint().width(), platform::frame(label).height()));
        // The last link of the row: a field 40 wide starting at 353 ends at 393, so this label
        // starts at 398. Both the field's width and its position must be settled by now.
        const QRectF field = platform::frame(get_view(QStringLiteral("time_saved_seconds_field")));
        place_at(field.right() + 5, manual_top);
    });
    add<QLabel>(QStringLiteral("files_renamed_label"),
                [=, this] { caption(localized("Total files renamed:"), 200, files_top); });
    add<QLabel>(QStringLiteral("files_renamed_value_label"),
                [=, this] { value(QStringLiteral("0"), files_top); });
    add<QLabel>(QStringLiteral("renames_label"),
                [=, this] { caption(localized("Total renames:"), 200, renames_top); });
    add<QLabel>(QStringLiteral("renames_value_label"),
                [=, this] { value(QStringLiteral("0"), renames_top); });
    add<QLabel>(QStringLiteral("average_files_label"),
                [=, this] { caption(localized("Average files per rename:"), 200, average_top); });
    add<QLabel>(QStringLiteral("average_files_values_label"),
                [=, this] { value(QStringLiteral("0"), average_top); });
    add<QLabel>(QStringLiteral("statistics_notifications_label"), [=, this] {
        caption(localized("Statistics notifications:"), 200, notifications_top);
    });
    add<QCheckBox>(QStringLiteral("statistics_notifications_checkbox"), [=, this] {
        checkbox_style(localized("Show notifications"));
        place_level_with(QStringLiteral("statistics_notifications_label"), kValueX);
        // Ticked while the notice is not suppressed.
        platform::BindingOptions options;
        // The setting says suppress while the box says show, so a stored true leaves the box empty
        // and a stored false ticks it.
        options.negate_boolean = true;
        bind_to_object(defaults_controller(), values(Constants::VTSuppressStatisticsNotification),
                       options);
    });
    add<QPushButton>(QStringLiteral("tweet_my_stats"), [=, this] {
        auto* button = qobject_cast<QPushButton*>(current());
        pinned_to_top();
        button->setText(localized("Tweet My Stats!"));
        button->setFocusPolicy(Qt::StrongFocus);
        // With the minimum height of 24 the button ends at 249, 14 points above the store
        // edition's separator. A taller natural height takes its space from that gap.
        platform::set_frame_size(button, QSizeF(300, std::max(24, button->sizeHint().height())));
        place_at(kCaptionX + 90, share_top);
    });
    // The separator is added before the rating line because the line takes its position from the
    // separator's frame.
    if (store_edition_) {
        add<QFrame>(QStringLiteral("rating_separator"), [this] {
            platform::set_autoresizing_mask(current(),
                                            platform::ViewWidthSizable | platform::ViewMinYMargin);
            QColor line = QColor::fromRgbF(0.8, 0.8, 0.8, 0.4);
            separator_style(line);
            platform::set_frame_size(current(), QSizeF(WIDTH - 60, 1));
            place_at((WIDTH - (WIDTH - 60)) / 2.0, rating_separator_y_offset());
        });
        add<QLabel>(QStringLiteral("app_store_label_and_link"), [this] {
            auto* label = qobject_cast<QLabel*>(current());
            pinned_to_top();
            small_font();
            const QUrl url = rating_url();
            label->setTextFormat(Qt::RichText);
            // The label is rich text, so the sentence, the address and the link's words are each
            // escaped before they are joined. Both values go into one arg() call, which fills %1
            // and %2 in a single pass; with chained calls, a percent sequence in the encoded
            // address, such as %20, could be taken for a place marker.
            label->setText(localized("Do you find Vantler useful? You would help us a lot by")
                               .toHtmlEscaped() +
                           QStringLiteral(" <a href=\"%1\">%2</a>")
                               .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(),
                                    localized("rating it!").toHtmlEscaped()));
            label->setOpenExternalLinks(true);
            label->setTextInteractionFlags(Qt::TextBrowserInteraction);
            // Has to follow the interaction flags, because QLabel picks a focus policy of its own
            // when they are set. With no focus policy the link stays out of the keyboard loop.
            label->setFocusPolicy(Qt::NoFocus);
            platform::set_frame_size(label, QSizeF(WIDTH - 60, label->sizeHint().height()));
            // The separator is 1 point high at 263, so its bottom is 264 and the text starts at
            // 274, indented 3 points from the line's left end.
            const QRectF separator = platform::frame(get_view(QStringLiteral("rating_separator")));
            // Below a box counts from its bottom edge.
            place_at(separator.left() + 3, separator.bottom() + 10);
        });
    }
    setup_next_key_views();
}

// Two calls join the three stops: time field, notifications box, share button. The overlap at the
// box makes them one sequence, and the rating link is left out on purpose of its focus policy.
void StatisticsLayout::setup_next_key_views() {
    QWidget* field = get_view(QStringLiteral("time_saved_seconds_field"));
    QWidget* box = get_view(QStringLiteral("statistics_notifications_checkbox"));
    QWidget* share = get_view(QStringLiteral("tweet_my_stats"));
    QWidget::setTabOrder(field, box);
    QWidget::setTabOrder(box, share);
}

} // namespace Preferences

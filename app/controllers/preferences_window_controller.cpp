/*
 * Fills the preferences window: builds the three panes on first use, hands their views and
 * controls to the toolkit's window controller, and shows the rename statistics and the log file's
 * path in them. A pane comes from the installed maker or, failing that, is an empty one whose
 * controls are null, so controls are tested before they are filled or wired here. windowDidLoad
 * passes on the Updates controls, while setupToolbar fills and adds the other two panes. The
 * buttons lead back here to choose or reveal the log file and to share the statistics; hooks set
 * in desktop_ take the place of the dialogs and desktop services.
 */
#include "app/controllers/preferences_window_controller.h"

#include "app/controllers/show_in_folder.h"
#include "app/core/vt_logger.h"
#include "app/kit/layout_helpers.h"
#include "app/lib/logging.h"
#include "app/lib/thread_helpers.h"
#include "app/models/rename_statistics.h"
#include "platform/localized_string.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QToolBar>

using platform::format_with_objects;
using platform::localized;

namespace {

// Read when a pane is first built, so a maker installed later does not replace panes a controller
// already has.
PreferencesPanes* g_panes = nullptr;

// Without the program's panes (a controller on its own) the window still opens, on empty panes.
struct EmptyPanes {
    // The view is a real widget, so it can be added to the window like any other; the null
    // controls make the wiring and the text updates skip themselves.
    struct General : GeneralPane {
        QWidget* view() override { return &view_; }
        QWidget* adding_files_checkbox() override { return nullptr; }
        QLabel* logging_detail_text() override { return nullptr; }
        QAbstractButton* logging_path_button() override { return nullptr; }
        QAbstractButton* logging_show_in_finder_button() override { return nullptr; }
        QWidget view_;
    };
    struct Statistics : StatisticsPane {
        QWidget* view() override { return &view_; }
        QLineEdit* time_saved_seconds_field() override { return nullptr; }
        QLabel* time_saved_value_label() override { return nullptr; }
        QLabel* files_renamed_value_label() override { return nullptr; }
        QLabel* renames_value_label() override { return nullptr; }
        QLabel* average_files_values_label() override { return nullptr; }
        QAbstractButton* tweet_my_stats() override { return nullptr; }
        QWidget view_;
    };
    struct Updates : UpdatesPane {
        QWidget* view() override { return &view_; }
        QCheckBox* check_for_updates_checkbox() override { return nullptr; }
        QCheckBox* send_system_profile_checkbox() override { return nullptr; }
        QAbstractButton* check_for_updates_button() override { return nullptr; }
        QLabel* update_label() override { return nullptr; }
        QWidget view_;
    };
};

// Groups the digits as the default locale does: 1234567 reads 1,234,567 in US English.
QString grouped(qint64 value) {
    return QLocale().toString(qlonglong(value));
}

void set_text(QLabel* label, const QString& text) {
    if (label)
        label->setText(text);
}

} // namespace

PreferencesPanes* PreferencesPanes::current() {
    return g_panes;
}

void PreferencesPanes::set_current(PreferencesPanes* panes) {
    g_panes = panes;
}

PreferencesWindowController::PreferencesWindowController() = default;

PreferencesWindowController::~PreferencesWindowController() {
    stop_listening_for_notifications();
}

PreferencesWindowController& PreferencesWindowController::sharedPrefsWindowController() {
    return QKTabbedPreferences::sharedPrefsWindowController<PreferencesWindowController>();
}

// Builds the pane on the first call and keeps it, so later calls return the same one. The empty
// pane also covers a maker that returns null, so callers need not test the result.
GeneralPane* PreferencesWindowController::general_layout() {
    if (!general_layout_) {
        PreferencesPanes* panes = PreferencesPanes::current();
        general_layout_ = panes ? panes->make_general_pane() : nullptr;
        if (!general_layout_)
            general_layout_ = std::make_unique<EmptyPanes::General>();
    }
    return general_layout_.get();
}

// Built once and kept, like the General pane. The connection belongs inside the first-build
// branch: made on every call, it would pile up, and one keystroke would refresh the labels many
// times over. setup_stats() calls back into this method, which by then finds the pane in place.
StatisticsPane* PreferencesWindowController::statistics_layout() {
    if (!statistics_layout_) {
        PreferencesPanes* panes = PreferencesPanes::current();
        statistics_layout_ = panes ? panes->make_statistics_pane() : nullptr;
        if (!statistics_layout_)
            statistics_layout_ = std::make_unique<EmptyPanes::Statistics>();
        // The time saved follows each change of the manual rename time, typed or set through
        // assistive technology (the field's binding, made first, has stored it by then); text
        // typed anywhere else refreshes nothing.
        if (QLineEdit* field = statistics_layout_->time_saved_seconds_field())
            connect(field, &QLineEdit::textChanged, this, [this] { setup_stats(); });
    }
    return statistics_layout_.get();
}

UpdatesPane* PreferencesWindowController::updates_layout() {
    if (!updates_layout_) {
        PreferencesPanes* panes = PreferencesPanes::current();
        updates_layout_ = panes ? panes->make_updates_pane() : nullptr;
        if (!updates_layout_)
            updates_layout_ = std::make_unique<EmptyPanes::Updates>();
    }
    return updates_layout_.get();
}

// The focus is set after the base has shown the window, and again on each showing. An empty
// General pane has no checkbox, and the focus then stays where the base left it.
void PreferencesWindowController::showWindow(QObject* sender) {
    QKPreferencesWindowController::showWindow(sender);
    if (QWidget* box = general_layout()->adding_files_checkbox())
        box->setFocus(Qt::OtherFocusReason);
}

void PreferencesWindowController::windowDidLoad() {
    // The Updates pane's controls go to the base before it binds them to the updater.
    UpdatesPane* updates = updates_layout();
    setUpdatePrefsView(updates->view());
    setCheckForUpdatesCheckBox(updates->check_for_updates_checkbox());
    setSendSystemProfileCheckBox(updates->send_system_profile_checkbox());
    setCheckForUpdatesButton(updates->check_for_updates_button());
    setUpdateLabel(updates->update_label());
    QKPreferencesWindowController::windowDidLoad();
}

// The pane's label, already localized, takes the placeholder's place: "General" gives "General —
// Vantler Preferences" where the text is untranslated.
QString PreferencesWindowController::windowTitleForPane(const QString& label) const {
    return platform::format_with_objects(platform::localized("%@ — Vantler Preferences"), {label});
}

void PreferencesWindowController::setupToolbar() {
    // Both steps may run again without wiring a button twice, so the order of calls does not
    // matter to them; each builds its pane if it is not there yet.
    setup_stats();
    setup_logger();
    addView(general_layout()->view(), localized("General"),
            LayoutHelpers::template_image(QString(), QStringLiteral("preferences_general")));
    // The localized label is also the pane's identifier: show_stats_details() looks the pane up by
    // the same localized "Statistics", so the two must change together.
    addView(statistics_layout()->view(), localized("Statistics"),
            LayoutHelpers::template_image(QString(), QStringLiteral("preferences_statistics")));
    // The toolkit's Updates pane shows a picture of the same family as the two above.
    registerImage(QStringLiteral("Updates"),
                  LayoutHelpers::template_image(QString(), QStringLiteral("preferences_updates")));
    QKPreferencesWindowController::setupToolbar();
}

// Each number is grouped on its own: 1234 hours and 5 minutes read "1,234h 5m" in US English. The
// Statistics pane and the shared message both use this text.
QString PreferencesWindowController::time_saved() const {
    const RenameStatistics& statistics = RenameStatistics::instance();
    return grouped(statistics.hours_saved()) + QStringLiteral("h ") +
           grouped(statistics.minutes_saved()) + QStringLiteral("m");
}

// Runs when the toolbar is set up and on every change of the manual rename time, so all four
// labels are written afresh from the statistics each time.
void PreferencesWindowController::setup_stats() {
    StatisticsPane* pane = statistics_layout();
    if (QAbstractButton* share = pane->tweet_my_stats();
        share && !share->property("wired").toBool()) {
        // The mark sits on the button itself; without it each refresh would add a connection, and
        // one click would share several times.
        share->setProperty("wired", true);
        connect(share, &QAbstractButton::clicked, this, [this] { tweet_stats(); });
    }
    const RenameStatistics& statistics = RenameStatistics::instance();
    set_text(pane->time_saved_value_label(), time_saved());
    set_text(pane->files_renamed_value_label(), grouped(statistics.files_renamed()));
    set_text(pane->renames_value_label(), grouped(statistics.renames()));
    set_text(pane->average_files_values_label(), grouped(statistics.average_files_per_rename()));
}

void PreferencesWindowController::setup_logger() {
    GeneralPane* pane = general_layout();
    // One flag serves both buttons, since the pane they belong to is built once and kept. The path
    // below is refreshed on every call.
    if (!buttons_wired_) {
        buttons_wired_ = true;
        if (QAbstractButton* select = pane->logging_path_button())
            connect(select, &QAbstractButton::clicked, this, [this] { change_logger_path(); });
        if (QAbstractButton* reveal = pane->logging_show_in_finder_button())
            connect(reveal, &QAbstractButton::clicked, this, [this] { reveal_log_file(); });
    }
    update_log_path();
}

// The label changes only when the posted call runs, not by the time this returns. The location is
// read then too, so several requests in a row all end on the latest one.
void PreferencesWindowController::update_log_path() {
    ThreadHelpers::post_to_main_thread(this, [this] {
        // A location that no longer resolves shows no path; the logger has told the shell,
        // which asks the user for a new one.
        const QUrl url = VTLogger::sharedLogger().URL();
        set_text(general_layout()->logging_detail_text(),
                 format_with_objects(localized("Path: %@"), {url.toLocalFile()}));
    });
}

// Asks for a file, switches logging on and points the logger at that file. A cancelled choice
// leaves both the switch and the location alone.
void PreferencesWindowController::change_logger_path(QObject*) {
    VTLogger& logger = VTLogger::sharedLogger();
    const QString proposed = logger.basename();
    QString chosen;
    if (desktop_ && desktop_->choose_log_file) {
        // The hook replaces the panel altogether; an empty answer from it counts as a cancel, as
        // it does for the panel.
        chosen = desktop_->choose_log_file(proposed);
    } else {
        // A panel of its own, not a sheet on the window; the logger appends to a file that
        // exists, which the panel asks about first.
        QFileDialog panel(nullptr);
        panel.setObjectName(QStringLiteral("preferences_log_file_panel"));
        // Save mode lets the user name a file that does not exist yet.
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.selectFile(proposed);
        panel.setWindowModality(Qt::ApplicationModal);
        if (panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty())
            chosen = panel.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return;
    // Choosing a file turns logging on even where it was off. The earlier state must be read
    // before the switch, or a failure could not put it back.
    const bool was_enabled = logger.isEnabled();
    logger.setEnabled(true);
    if (!logger.setURL(QUrl::fromLocalFile(chosen))) {
        // Nothing changed but the switch, which goes back; the user is told, not only the log.
        logger.setEnabled(was_enabled);
        const QString message = format_with_objects(
            localized("The log file could not be created at \u201c%@\u201d."), {chosen});
        if (desktop_ && desktop_->alert) {
            desktop_->alert(message);
        } else {
            // The alert belongs to the window only once that is loaded; before that it has no
            // parent.
            QMessageBox alert(QMessageBox::Warning, localized("Log File"), message, QMessageBox::Ok,
                              isWindowLoaded() ? window() : nullptr);
            alert.setObjectName(QStringLiteral("log_file_failed_alert"));
            alert.exec();
        }
    }
    // Reached after a failure as well, so the label shows the location the logger then reports
    // rather than the file that was refused.
    update_log_path();
}

// Does nothing while the logger has no location. The hook is given a local path, the folder helper
// a list of URLs.
void PreferencesWindowController::reveal_log_file(QObject*) {
    const QUrl url = VTLogger::sharedLogger().URL();
    if (url.isEmpty())
        return;
    if (desktop_ && desktop_->reveal_file)
        desktop_->reveal_file(url.toLocalFile());
    else
        ShowInFolder::show({url}, isWindowLoaded() ? window() : nullptr);
}

// The general showing comes first, since it moves the focus to the General pane's checkbox; the
// Statistics pane is brought up after it.
void PreferencesWindowController::show_stats_details(QObject*) {
    showWindow(this);
    const QString identifier = localized("Statistics");
    displayViewForIdentifier(identifier, true);
    // A click on a checkable action checks it by itself; this switch comes from code, so the item
    // is checked here if it is found.
    if (QAction* item = toolbarItemForIdentifier(identifier))
        item->setChecked(true);
}

// The placeholders are filled in order: time saved, files renamed, handle, domain. The file count
// is not grouped here, so 1234 stays "1234" although the pane's label shows it with a separator.
QString PreferencesWindowController::share_message() const {
    return format_with_objects(
        localized("I've saved %@ by renaming %@ files using @%@! Get it from %@"),
        {time_saved(), QString::number(RenameStatistics::instance().files_renamed()), ShareHandle,
         ShareWebDomain});
}

// Appends the encoded message to the base's host under "/tweet/". A base that is malformed, has no
// host or is neither http nor https gives an empty URL, which open_url() ignores.
QUrl PreferencesWindowController::share_address(const QString& base, const QString& message) {
    const QUrl base_url(base, QUrl::StrictMode);
    const QString scheme = base_url.scheme().toLower();
    if (!base_url.isValid() || base_url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // The message is one path segment: nothing in it may end the segment or start a query or
    // a fragment, whatever a translation or the settings put there.
    QByteArray segment;
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes, so a character outside ASCII becomes several escapes: "é" is the bytes
    // C3 A9 and gives "%C3%A9".
    for (const char ch : message.toUtf8()) {
        // Where plain char is signed, a byte such as C3 would be negative, and the shift below
        // would index before the table.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            // A real plus sign falls to the last branch and becomes "%2B", so the two stay apart:
            // "a b+c" gives "a+b%2Bc".
            segment.append('+');
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~') {
            segment.append(char(c));
        } else {
            segment.append('%');
            // High half first, then low: C3 shifted by four is 12, hence "C", and its low four
            // bits are 3.
            segment.append(hex[c >> 4]);
            segment.append(hex[c & 0xf]);
        }
    }
    // A path, query or fragment in the base is dropped along with a trailing slash, so the slash
    // added next is the only one before "tweet".
    QByteArray address = base_url.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery |
                                            QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    address += "/tweet/" + segment;
    // The bytes are already escaped and are read as such; strict mode refuses a malformed address
    // instead of repairing it.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QUrl PreferencesWindowController::share_url() const {
    return share_address(ShareBaseURL, share_message());
}

void PreferencesWindowController::tweet_stats(QObject*) {
    open_url(share_url());
}

// An empty URL, as from an unusable base, stops here, before either the hook or the desktop is
// asked to open it.
void PreferencesWindowController::open_url(const QUrl& url) {
    if (url.isEmpty())
        return;
    if (desktop_ && desktop_->open_url)
        desktop_->open_url(url);
    else
        QDesktopServices::openUrl(url);
}

// The preferences window and its three panes as a user meets them: each control bound to its
// setting in both editions, the keyboard loops, the statistics and their share address, the log
// file's path line, chooser and reveal, and the window opened on its General or its Statistics
// pane.
#include "app/controllers/preferences_window_controller.h"
#include "app/core/vt_logger.h"
#include "app/layouts/preferences/general_layout.h"
#include "app/layouts/preferences/preferences_pane_maker.h"
#include "app/layouts/preferences/statistics_layout.h"
#include "app/layouts/preferences/updates_layout.h"
#include "app/lib/constants.h"
#include "app/models/rename_statistics.h"
#include "platform/user_defaults.h"
#include "platform/view_geometry.h"
#include "qk_updater.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// The settings belong to the whole process, so a value written in one test is seen by the next
// unless it is removed.
platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// The order matters, since it is compared with the order of the pane's children. The store edition
// lacks the three "rename_with" entries, which leaves 8 of the 11.
const QStringList kGeneralElements{"adding_files_label",
                                   "adding_files_checkbox",
                                   "adding_files_detail_text",
                                   "rename_with_label",
                                   "rename_with_radio_buttons",
                                   "rename_with_detail_text",
                                   "logging_label",
                                   "logging_checkbox",
                                   "logging_path_button",
                                   "logging_detail_text",
                                   "logging_show_in_finder_button"};

// The identifiers of a pane's direct elements, in the order they stand.
QStringList elements(platform::Layout& layout) {
    QStringList names;
    // Only direct children are listed, so the two radio buttons inside their group don't appear,
    // just the group.
    for (QWidget* w :
         layout.view()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child that matches no known identifier stays in the list as "?", so an unexpected
        // widget shows up in a comparison and in the counts.
        QString name = QStringLiteral("?");
        for (const QString& id :
             kGeneralElements +
                 QStringList{"header_label", "time_saved_label", "time_saved_value_label",
                             "manual_rename_time_label", "time_saved_seconds_field",
                             "time_saved_seconds_label", "files_renamed_label",
                             "files_renamed_value_label", "renames_label", "renames_value_label",
                             "average_files_label", "average_files_values_label",
                             "statistics_notifications_label", "statistics_notifications_checkbox",
                             "tweet_my_stats", "rating_separator", "app_store_label_and_link"})
            if (layout.get_view(id) == w)
                name = id;
        names << name;
    }
    return names;
}

// Gives null when the identifier is unknown or the widget is of another type. The tests use the
// result directly, so T has to fit the element.
template <class T> T* element(platform::Layout& layout, const char* name) {
    return qobject_cast<T*>(layout.get_view(QString::fromLatin1(name)));
}

// Keyboard focus exists only in an active window, so this has to come before a test sets focus or
// sends keys.
void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// The widgets Tab visits from `first`, until it comes back (at most `limit` steps).
QList<QWidget*> keyboard_loop(QWidget* first, int limit = 8) {
    activate(first->window());
    first->setFocus(Qt::TabFocusReason);
    // The list starts with the widget that really has the focus, so a first control that refuses
    // it shows as a wrong first entry.
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < limit; ++i) {
        // The key goes to whichever widget holds the focus now. Sending it to the first one each
        // time would not follow the loop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The step back to the start is not recorded, so a loop of three controls gives three
        // entries. If the start is never reached, the list ends at limit + 1 entries.
        if (now == first)
            break;
        visited << now;
    }
    return visited;
}

// Top-left frames in the pane, which is flipped.
QRectF frame_of(QWidget* w) {
    return platform::frame(w);
}

// Clears the settings these tests touch, so that the next test starts from the defaults whatever
// order they run in.
class Panes : public ::testing::Test {
protected:
    void TearDown() override {
        for (const QString& key :
             {Constants::PrefsAutoClearList, Constants::PrefsRenameTechnique,
              Constants::VTManualRenameTime, Constants::VTSuppressStatisticsNotification,
              VTLogger::VTEnableLoggingKey, Constants::VTNumberOfFilesRenamed,
              Constants::VTNumberOfRenames})
            defaults().remove_object(key);
    }
};

TEST_F(Panes, GeneralHasItsRowsInBothEditions) {
    Preferences::GeneralLayout standard(false);
    QWidget* pane = standard.view();
    // Three rows start at 24, 103 and 182, which is 79 apart. Without the middle row the logging
    // row moves up to 103 in the store edition, and the pane gets shorter.
    EXPECT_EQ(pane->size(), QSize(520, 263));
    EXPECT_EQ(elements(standard), kGeneralElements);
    // Captions 150 wide and right aligned, controls beside them at x 179, texts under those.
    auto* caption = element<QLabel>(standard, "adding_files_label");
    EXPECT_EQ(frame_of(caption).topLeft(), QPointF(24, 24));
    EXPECT_EQ(frame_of(caption).width(), 150);
    EXPECT_TRUE(caption->alignment() & Qt::AlignRight);
    // Each control beside its caption, their middles level, so their texts share a line.
    for (const auto& [caption, control] :
         {std::pair{"adding_files_label", "adding_files_checkbox"},
          std::pair{"rename_with_label", "rename_with_radio_buttons"},
          std::pair{"logging_label", "logging_checkbox"}}) {
        // The captions end at 24 + 150 = 174, so the controls at 179 leave a gap of 5. Middles are
        // compared instead of tops because the heights may differ.
        const QRectF c = frame_of(element<QWidget>(standard, caption));
        const QRectF f = frame_of(element<QWidget>(standard, control));
        EXPECT_EQ(f.left(), 179) << control;
        EXPECT_DOUBLE_EQ(f.center().y(), c.center().y()) << control;
    }
    auto* detail = element<QLabel>(standard, "adding_files_detail_text");
    EXPECT_EQ(frame_of(detail).left(), 179);
    EXPECT_EQ(frame_of(detail).size(), QSizeF(300, 48));
    EXPECT_EQ(frame_of(element<QLabel>(standard, "rename_with_label")).top(), 103);
    EXPECT_EQ(frame_of(element<QLabel>(standard, "logging_label")).top(), 182);
    const QRectF path = frame_of(element<QLabel>(standard, "logging_detail_text"));
    EXPECT_EQ(path.topLeft(),
              QPointF(179, frame_of(element<QWidget>(standard, "logging_checkbox")).top() + 24));
    EXPECT_EQ(path.width(), 300);
    const QRectF reveal = frame_of(element<QWidget>(standard, "logging_show_in_finder_button"));
    // 159 + 20 = 179, so the button's right edge meets the left edge of the path line.
    EXPECT_EQ(reveal, QRectF(159, path.top() - 2, 20, 20)) << "just left of the path line";
    // The pane is built alone here, without the window controller, so its placeholder is still in
    // place of a real path.
    EXPECT_EQ(element<QLabel>(standard, "logging_detail_text")->text(),
              QStringLiteral("Path: <PATH>"));
    // With logging on (its buttons are off otherwise); the pair is entered at its chosen cell.
    VTLogger::sharedLogger().setEnabled(true);
    // Tab stops once at the pair of radio buttons, at the chosen one. No technique is stored yet,
    // so that is the system button.
    EXPECT_EQ(keyboard_loop(standard.adding_files_checkbox()),
              (QList<QWidget*>{standard.adding_files_checkbox(),
                               pane->findChild<QRadioButton*>(QStringLiteral("system_radio")),
                               standard.logging_checkbox(), standard.logging_path_button(),
                               standard.logging_show_in_finder_button()}));

    // Stored before the store pane is built. That pane has no control for the technique, and the
    // check at the end makes sure that building and using it leaves the value at 1.
    defaults().set_integer(Constants::PrefsRenameTechnique, 1);
    Preferences::GeneralLayout store(true);
    pane = store.view();
    EXPECT_EQ(pane->size(), QSize(520, 182));
    EXPECT_EQ(elements(store).size(), 8);
    EXPECT_FALSE(elements(store).contains(QStringLiteral("rename_with_radio_buttons")));
    EXPECT_EQ(frame_of(element<QLabel>(store, "logging_label")).top(), 103);
    EXPECT_EQ(
        keyboard_loop(store.adding_files_checkbox()),
        (QList<QWidget*>{store.adding_files_checkbox(), store.logging_checkbox(),
                         store.logging_path_button(), store.logging_show_in_finder_button()}));
    EXPECT_EQ(defaults().integer_for_key(Constants::PrefsRenameTechnique), 1) << "kept as stored";
}

TEST_F(Panes, GeneralControlsWriteTheirSettingsAtOnce) {
    Preferences::GeneralLayout layout(false);
    QWidget* pane = layout.view();
    pane->show();
    auto* clear = element<QCheckBox>(layout, "adding_files_checkbox");
    EXPECT_FALSE(clear->isChecked());
    // Clicked twice, so that both directions of the binding are seen in the settings right after
    // the click.
    clear->click();
    EXPECT_TRUE(defaults().bool_for_key(Constants::PrefsAutoClearList));
    clear->click();
    EXPECT_FALSE(defaults().bool_for_key(Constants::PrefsAutoClearList));

    // The layout knows the pair only as one element, so the single buttons are looked up by object
    // name.
    auto* system = pane->findChild<QRadioButton*>(QStringLiteral("system_radio"));
    auto* finder = pane->findChild<QRadioButton*>(QStringLiteral("finder_radio"));
    EXPECT_TRUE(system->isChecked());
    // The desktop's own words for the two techniques and what tells them apart.
    EXPECT_EQ(system->text(), QStringLiteral("System"));
    EXPECT_EQ(finder->text(), QStringLiteral("File manager"));
    EXPECT_EQ(element<QLabel>(layout, "rename_with_detail_text")->text(),
              QStringLiteral("Renaming via the system is considerably faster; via the file "
                             "manager, each item is renamed through GIO, as the file manager "
                             "renames it itself."));
    EXPECT_EQ(element<QWidget>(layout, "logging_show_in_finder_button")->toolTip(),
              QStringLiteral("Show in Folder"));
    finder->click();
    EXPECT_EQ(defaults().integer_for_key(Constants::PrefsRenameTechnique), 1);
    system->click();
    EXPECT_EQ(defaults().integer_for_key(Constants::PrefsRenameTechnique), 0);
    // This goes the other way, from the settings to the control: the button has to follow a value
    // that was stored without a click.
    defaults().set_integer(Constants::PrefsRenameTechnique, 1);
    EXPECT_TRUE(finder->isChecked()) << "a stored choice shows";

    // Logging off: the two buttons are off, the path line stays.
    auto* log = element<QCheckBox>(layout, "logging_checkbox");
    // Logging is switched off at the logger, not by the check box, so the box and the two buttons
    // have to follow the logger's state.
    VTLogger::sharedLogger().setEnabled(false);
    EXPECT_FALSE(log->isChecked());
    EXPECT_FALSE(layout.logging_path_button()->isEnabled());
    EXPECT_FALSE(layout.logging_show_in_finder_button()->isEnabled());
    EXPECT_TRUE(layout.logging_detail_text()->isEnabled());
    // One click has to reach both the stored setting and the two buttons that depend on it.
    log->click();
    EXPECT_TRUE(defaults().bool_for_key(VTLogger::VTEnableLoggingKey));
    EXPECT_TRUE(layout.logging_path_button()->isEnabled());
    EXPECT_TRUE(layout.logging_show_in_finder_button()->isEnabled());
    VTLogger::sharedLogger().setEnabled(false);
    EXPECT_FALSE(log->isChecked()) << "a change made elsewhere shows";
}

TEST_F(Panes, StatisticsLaysOutItsFormAndBindsItsTwoSettings) {
    Preferences::StatisticsLayout standard(false);
    QWidget* pane = standard.view();
    EXPECT_EQ(pane->size(), QSize(520, 280));
    EXPECT_EQ(elements(standard).size(), 15);
    for (const char* placeholder :
         {"time_saved_value_label", "files_renamed_value_label", "renames_value_label"})
        EXPECT_EQ(frame_of(element<QLabel>(standard, placeholder)).left(), 228);
    // The form shows zeros before anything has filled in the totals.
    EXPECT_EQ(standard.time_saved_value_label()->text(), QStringLiteral("0h 0m"));
    EXPECT_EQ(standard.average_files_values_label()->text(), QStringLiteral("0"));
    // The captions share one column from 24 to 224, and the values checked above start at 228, so
    // 4 remain between them.
    struct Row {
        const char* caption;
        double top;
    };
    for (const Row& row :
         {Row{"time_saved_label", 56}, Row{"files_renamed_label", 101}, Row{"renames_label", 126},
          Row{"average_files_label", 151}, Row{"statistics_notifications_label", 188}}) {
        const QRectF f = frame_of(element<QLabel>(standard, row.caption));
        EXPECT_EQ(f.topLeft(), QPointF(24, row.top)) << row.caption;
        // QRectF counts its right edge as left plus width, so this is 224. A QRect of the same
        // size would say 223.
        EXPECT_EQ(f.right(), 224) << row.caption;
    }
    EXPECT_EQ(frame_of(standard.tweet_my_stats()), QRectF(114, 225, 300, 24));

    activate(pane);
    // "Show notifications" is ticked while the notice is not suppressed.
    auto* show = element<QCheckBox>(standard, "statistics_notifications_checkbox");
    // The check box is the reverse of its setting: nothing stored means not suppressed, so it
    // starts ticked, and unticking it stores true.
    EXPECT_TRUE(show->isChecked());
    show->click();
    EXPECT_TRUE(defaults().bool_for_key(Constants::VTSuppressStatisticsNotification));
    show->click();
    EXPECT_FALSE(defaults().bool_for_key(Constants::VTSuppressStatisticsNotification));

    // The manual rename time is stored as a number at each keystroke.
    QLineEdit* seconds = standard.time_saved_seconds_field();
    seconds->setFocus();
    // With the old text selected, the first digit replaces it and isn't added to it.
    seconds->selectAll();
    QTest::keyClick(seconds, Qt::Key_1);
    EXPECT_EQ(defaults().object_for_key(Constants::VTManualRenameTime), QVariant(qlonglong(1)));
    QTest::keyClick(seconds, Qt::Key_5);
    // Storing the 1 must not reset the field or move its cursor. Otherwise the 5 could land in
    // front and give 51, or be lost.
    EXPECT_EQ(defaults().object_for_key(Constants::VTManualRenameTime), QVariant(qlonglong(15)));
    EXPECT_TRUE(seconds->hasFocus());

    EXPECT_EQ(keyboard_loop(seconds), (QList<QWidget*>{seconds, show, standard.tweet_my_stats()}));

    Preferences::StatisticsLayout store(true);
    pane = store.view();
    EXPECT_EQ(pane->size(), QSize(520, 320));
    // The 15 elements of the standard pane, plus the separator and the rating line.
    EXPECT_EQ(elements(store).size(), 17);
    // 30 + 460 = 490, which leaves the same margin of 30 on the right of the 520 wide pane.
    EXPECT_EQ(frame_of(element<QWidget>(store, "rating_separator")), QRectF(30, 263, 460, 1));
    auto* rating = element<QLabel>(store, "app_store_label_and_link");
    EXPECT_EQ(frame_of(rating).topLeft(), QPointF(33, 274));
    EXPECT_TRUE(rating->text().contains(QStringLiteral(
        "Do you find Vantler useful? You would help us a lot by <a href=\"https://www.vantler.app/"
        "app-store-direct/vantler\">rating it!</a>")))
        << rating->text().toStdString();
    // The rating line's link adds no Tab stop, so the loop is as long as in the standard pane.
    EXPECT_EQ(keyboard_loop(store.time_saved_seconds_field()).size(), 3);
}

TEST_F(Panes, UpdatesLinesUpItsCheckBoxesUnderOneAnother) {
    Preferences::UpdatesLayout layout;
    QWidget* pane = layout.view();
    EXPECT_EQ(pane->size(), QSize(520, 175));
    const QRectF automatic = frame_of(layout.check_for_updates_checkbox());
    const QRectF profile = frame_of(layout.send_system_profile_checkbox());
    const QRectF text = frame_of(layout.update_label());
    EXPECT_EQ(automatic.top(), 24);
    // The middle is expected at 260 - 18 = 242. The tolerance allows for the half pixel that an
    // odd width brings when it is centred.
    EXPECT_NEAR(automatic.center().x(), 520 / 2.0 - 18, 0.5);
    EXPECT_EQ(profile.left(), automatic.left());
    // The text is indented by 18 from the check box it explains, and the second box returns to the
    // first one's left edge.
    EXPECT_EQ(text.left(), automatic.left() + 18);
    EXPECT_EQ(text.size(), QSizeF(300, 48));
    EXPECT_EQ(profile.top(), text.top() + 44);
    const QRectF now = frame_of(layout.check_for_updates_button());
    EXPECT_EQ(now.width(), 125);
    // Half of the pane's height is 87.5, so the button's middle belongs at 137.5, again within
    // half a pixel.
    EXPECT_NEAR(now.center().y(), 175 / 2.0 + 50, 0.5);
    EXPECT_EQ(
        keyboard_loop(layout.check_for_updates_checkbox()),
        (QList<QWidget*>{layout.check_for_updates_checkbox(), layout.send_system_profile_checkbox(),
                         layout.check_for_updates_button()}));
}

// The shared window, its desktop replaced by recorders.
class Window : public Panes {
protected:
    // Runs once before the tests of this suite, so the pane maker is in place when they first use
    // the shared controller.
    static void SetUpTestSuite() {
        PreferencesPanes::set_current(&PreferencesPaneMaker::instance());
    }
    void SetUp() override {
        // The handlers write into this fixture, while the controller outlives it. So each test has
        // to install its own set before it uses the controller.
        auto desktop = std::make_unique<PreferencesWindowController::Desktop>();
        // Stands in for the file dialog: it notes the proposed name and answers with chosen_,
        // where an empty string means that the user cancelled.
        desktop->choose_log_file = [this](const QString& proposed) {
            proposed_ = proposed;
            return chosen_;
        };
        desktop->open_url = [this](const QUrl& url) { opened_ << url; };
        desktop->reveal_file = [this](const QString& path) { revealed_ << path; };
        desktop->alert = [this](const QString& message) { alerts_ << message; };
        controller().set_desktop_for_testing(std::move(desktop));
        // Nobody is there to answer an alert during a test run, so results are read from the
        // updater's signal instead.
        QKUpdater::sharedUpdater().setShowsAlerts(false);
    }
    void TearDown() override {
        // The controller is shared, so a window left open would carry its state into the next
        // test. window() is asked for only if there is one.
        if (controller().isWindowLoaded())
            controller().window()->close();
        VTLogger::sharedLogger().revertToDefaultURL();
        // Overriding TearDown replaces the base version, so the settings are removed only because
        // it is called here.
        Panes::TearDown();
    }
    static PreferencesWindowController& controller() {
        return PreferencesWindowController::sharedPrefsWindowController();
    }
    static void settle() {
        // A change of pane may be animated, and sizes, titles and focus are checked after that has
        // ended. The events left over are handled next. Running out of time is not reported here
        // and shows in the checks that follow.
        test_env::spin_until([] { return !controller().isAnimating(); }, 3000);
        test_env::spin_events();
    }
    QString chosen_;
    QString proposed_;
    QList<QUrl> opened_;
    QStringList revealed_;
    QStringList alerts_;
};

TEST_F(Window, OpensOnGeneralWithTheListCheckBoxFocusedWhateverItShowedBefore) {
    controller().showWindow();
    settle();
    QMainWindow* window = controller().window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller().toolbarIdentifiers(),
              (QStringList{QStringLiteral("General"), QStringLiteral("Statistics"),
                           QStringLiteral("Updates")}));
    // Comparing the widgets themselves proves that the pane shown is the one the layout accessor
    // returns, which later checks rely on.
    EXPECT_EQ(controller().currentView(), controller().general_layout()->view());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("General — Vantler Preferences"));
    EXPECT_EQ(QApplication::focusWidget(), controller().general_layout()->adding_files_checkbox());

    // The toolbar's Statistics item from the Updates pane: General first, then Statistics.
    controller().displayViewForIdentifier(QStringLiteral("Updates"), false);
    EXPECT_EQ(controller().currentView(), controller().updates_layout()->view());
    controller().show_stats_details();
    settle();
    EXPECT_EQ(controller().currentView(), controller().statistics_layout()->view());
    EXPECT_TRUE(controller().toolbarItemForIdentifier(QStringLiteral("Statistics"))->isChecked());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistics — Vantler Preferences"));
    // Statistics is on show at this point, so the return to General comes from showWindow alone.
    controller().showWindow();
    settle();
    EXPECT_EQ(controller().currentView(), controller().general_layout()->view());

    // The Updates pane's controls are the updater's.
    QCheckBox* automatic = controller().updates_layout()->check_for_updates_checkbox();
    // The updater is shared and its setting may have either value, so the test compares with the
    // value it found. The second click puts that value back.
    const bool before = QKUpdater::sharedUpdater().automaticallyChecksForUpdates();
    automatic->click();
    EXPECT_EQ(QKUpdater::sharedUpdater().automaticallyChecksForUpdates(), !before);
    automatic->click();
    // "Check Now" asks the updater, which only reads its feed and tells what it found (here:
    // that there is no feed to read).
    std::optional<QKUpdateCheckResult> finished;
    // Serves as the connection's context. It is declared after the result, so it is destroyed
    // first and the handler is disconnected before the variable it writes to is gone.
    QObject watching;
    QObject::connect(&QKUpdater::sharedUpdater(), &QKUpdater::checkFinished, &watching,
                     [&](const QKUpdateCheckResult& result) { finished = result; });
    // An empty feed address makes the check fail without using the network. The former address is
    // put back at the end because later tests share the updater.
    const QUrl feed = QKUpdater::sharedUpdater().feedURL();
    QKUpdater::sharedUpdater().setFeedURL(QUrl());
    controller().updates_layout()->check_for_updates_button()->click();
    ASSERT_TRUE(test_env::spin_until([&] { return finished.has_value(); }));
    EXPECT_EQ(finished->status, QKUpdateCheckResult::Failed);
    QKUpdater::sharedUpdater().setFeedURL(feed);
}

TEST_F(Window, StatisticsShowTheTotalsAndFollowTheManualTime) {
    controller().showWindow();
    StatisticsPane* pane = controller().statistics_layout();
    EXPECT_EQ(pane->time_saved_value_label()->text(), QStringLiteral("0h 0m"));
    EXPECT_EQ(pane->files_renamed_value_label()->text(), QStringLiteral("0"));
    EXPECT_EQ(pane->renames_value_label()->text(), QStringLiteral("0"));
    EXPECT_EQ(pane->average_files_values_label()->text(), QStringLiteral("0"));

    // 1234 files in 10 batches at 10 seconds each: 3h 25m, grouped by the user's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 1234 × 10 is 12340 seconds, or 3 h 25 min 40 s, and the seconds are cut off. The average is
    // 1234 / 10 = 123.4, shown as 123.
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, 1234);
    defaults().set_integer(Constants::VTNumberOfRenames, 10);
    defaults().set_integer(Constants::VTManualRenameTime, 10);
    // The totals are read when the window is shown, so it has to be shown again after they were
    // stored.
    controller().showWindow();
    EXPECT_EQ(pane->time_saved_value_label()->text(), QStringLiteral("3h 25m"));
    EXPECT_EQ(pane->files_renamed_value_label()->text(), QStringLiteral("1,234"));
    EXPECT_EQ(pane->renames_value_label()->text(), QStringLiteral("10"));
    EXPECT_EQ(pane->average_files_values_label()->text(), QStringLiteral("123"));

    // Typing a new manual time recomputes the time saved at each keystroke.
    QLineEdit* seconds = pane->time_saved_seconds_field();
    controller().show_stats_details();
    settle();
    seconds->setFocus();
    seconds->selectAll();
    QTest::keyClick(seconds, Qt::Key_2);
    // At 2 seconds each, 2468 seconds are 41 min 8 s. With the next digit the time is 20, and
    // 24680 seconds are 6 h 51 min 20 s.
    EXPECT_EQ(pane->time_saved_value_label()->text(), QStringLiteral("0h 41m"));
    QTest::keyClick(seconds, Qt::Key_0);
    EXPECT_EQ(pane->time_saved_value_label()->text(), QStringLiteral("6h 51m"));
    // A batch counted meanwhile shows only at the next showing.
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, 2468);
    EXPECT_EQ(pane->files_renamed_value_label()->text(), QStringLiteral("1,234"));

    // Shared with plain digits; the address keeps the message in one path segment.
    defaults().set_integer(Constants::VTNumberOfFilesRenamed, 1234);
    controller().tweet_stats();
    ASSERT_EQ(opened_.size(), 1);
    // The encoded bytes are compared because the escapes are the point here: a space becomes +,
    // the apostrophe %27, the @ %40 and the exclamation mark %21.
    EXPECT_EQ(opened_.first().toEncoded(),
              QByteArray("https://www.vantler.app/tweet/"
                         "I%27ve+saved+6h+51m+by+renaming+1234+files+using+%40vantlerapp%21+Get+"
                         "it+from+vantler.app"));
    // The default locale holds for the whole process, so other tests would otherwise get grouped
    // digits as well.
    QLocale::setDefault(QLocale::c());
}

TEST_F(Window, TheShareAddressEscapesWhatWouldEndItsSegment) {
    struct Case {
        const char* base;
        const char* message;
        const char* address; // empty: none
    };
    // Unescaped, # would start a fragment, ? a query and / a new segment, each cutting the message
    // short. A percent sign becomes %25, so it can't be taken for an escape, and é becomes its two
    // UTF-8 bytes. A slash at the end of the base isn't doubled, and the bases that are neither
    // http nor https give no address.
    const Case cases[] = {
        {"https://example.org", "a b!", "https://example.org/tweet/a+b%21"},
        {"https://example.org/", "x#y?z/w&v", "https://example.org/tweet/x%23y%3Fz%2Fw%26v"},
        {"http://example.org", "100% \u00e9", "http://example.org/tweet/100%25+%C3%A9"},
        {"javascript:alert(1)", "a", ""},
        {"file:///etc", "a", ""},
    };
    for (const Case& c : cases) {
        const QUrl url = PreferencesWindowController::share_address(QString::fromUtf8(c.base),
                                                                    QString::fromUtf8(c.message));
        // An empty QUrl encodes to an empty byte array, which is how the rows without an address
        // match.
        EXPECT_EQ(url.toEncoded(), QByteArray(c.address)) << c.base << " " << c.message;
    }
}

TEST_F(Window, TheLogFileIsShownChosenAndRevealed) {
    QTemporaryDir dir;
    controller().showWindow();
    QLabel* path = controller().general_layout()->logging_detail_text();
    // Asked from the logger and not written out, because the default location depends on the
    // machine.
    const QString default_path = VTLogger::sharedLogger().URL().toLocalFile();
    EXPECT_EQ(path->text(), QStringLiteral("Path: ") + default_path);

    // Cancelled: nothing changes, logging stays off.
    VTLogger::sharedLogger().setEnabled(false);
    chosen_.clear();
    controller().general_layout()->logging_path_button()->setEnabled(true);
    controller().change_logger_path();
    // Only a file name is proposed, without a folder.
    EXPECT_EQ(proposed_, QStringLiteral("Vantler.log"));
    EXPECT_FALSE(VTLogger::sharedLogger().isEnabled());
    EXPECT_EQ(path->text(), QStringLiteral("Path: ") + default_path);

    // Chosen: logging on, the file made there, the path line follows, the reveal selects it.
    chosen_ = dir.filePath(QStringLiteral("renames.log"));
    controller().change_logger_path();
    EXPECT_TRUE(VTLogger::sharedLogger().isEnabled());
    // The file has to exist as soon as it is chosen, before anything has been logged, so that
    // there is something to reveal.
    EXPECT_TRUE(QFileInfo::exists(chosen_));
    EXPECT_EQ(path->text(), QStringLiteral("Path: ") + chosen_);
    EXPECT_TRUE(alerts_.isEmpty());
    controller().reveal_log_file();
    // Comparing the whole list also shows that the reveal was asked for just once.
    EXPECT_EQ(revealed_, QStringList{chosen_});

    // No file can be made there: the user is told, logging is as it was, the path stays.
    VTLogger::sharedLogger().setEnabled(false);
    // The folders in this path don't exist and are not made, so no file can be created. Logging
    // was switched off above so that a wrong switch to on would be noticed.
    chosen_ = dir.filePath(QStringLiteral("no/such/folder/x.log"));
    controller().change_logger_path();
    EXPECT_EQ(alerts_.size(), 1);
    // value(0) gives an empty string if no alert came, so a failed count above doesn't turn into a
    // read past the end.
    EXPECT_TRUE(alerts_.value(0).contains(chosen_));
    EXPECT_FALSE(VTLogger::sharedLogger().isEnabled());
    EXPECT_EQ(path->text(), QStringLiteral("Path: ") + dir.filePath(QStringLiteral("renames.log")));

    // From another thread the path line is written on the main thread.
    path->clear();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        controller().update_log_path();
        done = true;
    });
    // The main thread keeps handling events while the worker runs. Joining at once would block
    // them, and the worker's call hands its text over to this thread.
    ASSERT_TRUE(test_env::spin_until([&] { return done.load(); }));
    worker.join();
    test_env::spin_events(); // handed over without waiting
    EXPECT_EQ(path->text(), QStringLiteral("Path: ") + dir.filePath(QStringLiteral("renames.log")));
}

} // namespace

/*
 * Shows a tabbed preferences window built from a subclass's panes and checks title, frame, toolbar
 * and current pane after each step. The subclass hands its Updates pane and controls to the base
 * controller when the window loads, and registers its other panes when the toolbar is set up.
 * Panes are then switched by clicking toolbar buttons, which animates, or by identifier with
 * animation turned off. Further cases cover the link between the Updates controls and the
 * process-wide updater, exceptions for faulty subclasses, and the shared controller. State on that
 * updater outlives a single test, so the test that changes it puts values back.
 */
#include "qk_preferences_window_controller.h"

#include "platform/user_defaults.h"
#include "qk_updater.h"
#include "support/test_env.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The size matters: the window takes its width from the pane shown and the central widget takes
// the pane's height, so later expectations repeat these numbers.
QWidget* pane(int w, int h) {
    auto* v = new QWidget();
    v->resize(w, h);
    return v;
}

// A preferences window as the program builds one: two panes of its own, then Updates.
class AppPreferences : public QKPreferencesWindowController {
public:
    QWidget* general = pane(500, 300);
    QWidget* statistics = pane(420, 120);
    // Must stay declared above the three controls below. Members are initialised in declaration
    // order, and each control takes this pane as its parent.
    QWidget* updates = pane(460, 160);
    QCheckBox* automatic = new QCheckBox(QStringLiteral("Automatically check"), updates);
    QCheckBox* profile = new QCheckBox(QStringLiteral("Send profile"), updates);
    QPushButton* now = new QPushButton(QStringLiteral("Check Now"), updates);
    // Counts toolbar setups, so a test can tell that showing the window a second time registers
    // the panes again.
    int setups = 0;

protected:
    // The pane and its controls are set before the base method runs, so the base finds them in
    // place. A controller given none gets a pane from an interface file instead, as a later test
    // shows.
    void windowDidLoad() override {
        setUpdatePrefsView(updates);
        setCheckForUpdatesCheckBox(automatic);
        setSendSystemProfileCheckBox(profile);
        setCheckForUpdatesButton(now);
        QKPreferencesWindowController::windowDidLoad();
    }
    // The order of calls is the order of the toolbar, and the first pane added is the one shown
    // first. The base call comes last so that Updates lands after the program's own panes.
    void setupToolbar() override {
        ++setups;
        addView(general, QStringLiteral("General"), QIcon());
        addView(statistics, QStringLiteral("Statistics"), QIcon());
        QKPreferencesWindowController::setupToolbar();
    }
};

// Keeps the toolbar's order, so comparing the list checks the positions of the panes as well as
// their names.
QStringList toolbar_titles(QToolBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions())
        out.append(a->text());
    return out;
}

// An action is no widget and can't be clicked by QTest, so this finds the button the toolbar made
// for it. The result is null if no action has the title.
QToolButton* button_for(QToolBar* bar, const QString& title) {
    for (QAction* a : bar->actions()) {
        if (a->text() == title)
            return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    }
    return nullptr;
}

TEST(PreferencesWindow, ShowsFirstPaneWithUpdatesLast) {
    AppPreferences prefs;
    prefs.showWindow();
    QMainWindow* w = prefs.window();
    ASSERT_TRUE(w->isVisible());
    ASSERT_NE(prefs.toolbar(), nullptr);
    EXPECT_EQ(prefs.toolbar()->objectName(), QKTabbedPreferences::PreferencesToolbar);
    EXPECT_EQ(toolbar_titles(prefs.toolbar()),
              (QStringList{QStringLiteral("General"), QStringLiteral("Statistics"),
                           QStringLiteral("Updates")}));
    EXPECT_EQ(prefs.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(prefs.toolbar()->isMovable());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(prefs.currentView(), prefs.general);
    EXPECT_EQ(w->width(), 500);
    // Height is read from the central widget because the window's own height also includes the
    // toolbar.
    EXPECT_EQ(w->centralWidget()->height(), 300);
    EXPECT_EQ(prefs.general->geometry().topLeft(), QPoint(0, 0));
    EXPECT_FALSE(QKTabbedPreferences::imageNamed(QStringLiteral("Updates")).isNull());
    EXPECT_EQ(prefs.toolbarItemForIdentifier(QStringLiteral("Updates"))->icon().isNull(), false);
}

TEST(PreferencesWindow, SwitchingPanesCrossFadesAndKeepsTheTopEdge) {
    AppPreferences prefs;
    prefs.showWindow();
    QMainWindow* w = prefs.window();
    const int top = w->geometry().top();
    // The part of the height that doesn't belong to the pane. It stays the same across panes, so
    // if it were 60, the window would go from 360 for General to 180 for Statistics.
    const int chrome = w->height() - w->centralWidget()->height();

    QTest::mouseClick(button_for(prefs.toolbar(), QStringLiteral("Statistics")), Qt::LeftButton);
    // The title already names the new pane while the animation still runs. The frame is compared
    // only after the wait, once it has reached its final size.
    EXPECT_TRUE(prefs.isAnimating());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Statistics"));
    ASSERT_TRUE(test_env::spin_until([&] { return !prefs.isAnimating(); }, 3000));
    // A shorter pane must pull up the bottom edge and leave the top where it was.
    EXPECT_EQ(w->geometry().top(), top);
    EXPECT_EQ(w->height(), chrome + 120);
    EXPECT_EQ(w->width(), 420);
    EXPECT_EQ(prefs.currentView(), prefs.statistics);
    EXPECT_FALSE(prefs.general->isVisible());
    EXPECT_TRUE(prefs.statistics->isVisible());
    EXPECT_EQ(w->focusWidget(), nullptr);

    // The pane already shown: nothing changes, not even a title set meanwhile.
    w->setWindowTitle(QStringLiteral("changed"));
    QTest::mouseClick(button_for(prefs.toolbar(), QStringLiteral("Statistics")), Qt::LeftButton);
    EXPECT_FALSE(prefs.isAnimating());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("changed"));

    // Without animation the frame changes at once.
    prefs.displayViewForIdentifier(QStringLiteral("Updates"), false);
    EXPECT_FALSE(prefs.isAnimating());
    EXPECT_EQ(w->geometry().top(), top);
    // No wait here: with animation off, the size must be final when the call returns.
    EXPECT_EQ(w->size(), QSize(460, chrome + 160));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Updates"));
}

TEST(PreferencesWindow, ShowingAgainRegistersPanesAnewAndCentresOnTheFirst) {
    AppPreferences prefs;
    prefs.showWindow();
    prefs.displayViewForIdentifier(QStringLiteral("Statistics"), false);
    // Moves the window off centre, so that the position checked below can only come from the
    // second showing.
    prefs.window()->move(3, 4);
    prefs.showWindow();
    // Both showings ran the setup, yet the toolbar still has three actions, so registering a title
    // again must not add a second button.
    EXPECT_EQ(prefs.setups, 2);
    EXPECT_EQ(prefs.currentView(), prefs.general);
    EXPECT_EQ(prefs.window()->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(prefs.toolbar()->actions().size(), 3); // the toolbar is made once
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        // One pixel of slack, since QRect::center rounds down: a span of 500 starting at 0 has its
        // centre at 249.
        EXPECT_LE(std::abs(prefs.window()->geometry().center().x() - centre.x()), 1);
        EXPECT_LE(std::abs(prefs.window()->geometry().center().y() - centre.y()), 1);
    }
    EXPECT_TRUE(prefs.toolbarItemForIdentifier(QStringLiteral("General"))->isChecked());
}

TEST(PreferencesWindow, UpdatesControlsFollowTheUpdater) {
    QKUpdater& updater = QKUpdater::sharedUpdater();
    // The updater is shared by the whole process. Alerts are turned off so that the check below
    // opens no message box, and the setting starts from a known value.
    updater.setShowsAlerts(false);
    updater.setAutomaticallyChecksForUpdates(false);
    AppPreferences prefs;
    prefs.showWindow();
    EXPECT_FALSE(prefs.automatic->isChecked());
    prefs.displayViewForIdentifier(QStringLiteral("Updates"), false);
    QTest::mouseClick(prefs.automatic, Qt::LeftButton);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    // The link runs both ways: the click above changed the updater, and changing the updater must
    // now untick the box.
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(prefs.automatic->isChecked());
    prefs.profile->setChecked(true);
    EXPECT_TRUE(updater.sendsSystemProfile());
    updater.setSendsSystemProfile(false);

    QSignalSpy finished(&updater, &QKUpdater::checkFinished);
    const QUrl feed = updater.feedURL();
    updater.setFeedURL(QUrl()); // no request leaves the machine
    QTest::mouseClick(prefs.now, Qt::LeftButton);
    // Read straight after the click with no wait, so a check without a feed must report its end
    // before the click returns.
    EXPECT_EQ(finished.count(), 1);
    updater.setFeedURL(feed);
}

// Adds no pane, so showing it must throw.
class NoPanes : public QKTabbedPreferences {};

class NilPane : public QKTabbedPreferences {
protected:
    void setupToolbar() override { addView(nullptr, QStringLiteral("x"), QIcon()); }
};

TEST(PreferencesWindow, ProgrammingErrorsOfASubclass) {
    NoPanes none;
    // The failure line is reached only if showing the window returns normally. The message is
    // compared in full, so rewording it in the controller breaks this test.
    try {
        none.showWindow();
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No items were added to the toolbar in -setupToolbar.");
    }
    NilPane nil;
    try {
        nil.showWindow();
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Attempted to add a nil view when calling -addView:label:image:.");
    }
}

TEST(PreferencesWindow, InterfaceFilePaneServesWhenNoneIsGiven) {
    // No pane or control is handed over, so whatever the getters return was supplied by the
    // controller itself. Updates is then the first pane and gives the window its title.
    QKPreferencesWindowController prefs;
    prefs.showWindow();
    ASSERT_NE(prefs.updatePrefsView(), nullptr);
    EXPECT_NE(prefs.checkForUpdatesCheckBox(), nullptr);
    EXPECT_NE(prefs.checkForUpdatesButton(), nullptr);
    EXPECT_EQ(prefs.window()->windowTitle(), QStringLiteral("Updates"));
    EXPECT_EQ(prefs.topLevelObjects().size(), 1);
}

TEST(PreferencesWindow, SharedControllerKeepsItsFirstClass) {
    AppPreferences& shared = QKTabbedPreferences::sharedPrefsWindowController<AppPreferences>();
    EXPECT_EQ(&shared, &QKTabbedPreferences::sharedPrefsWindowController<AppPreferences>());
    // The cast makes both sides pointers to the same base type. Asking without a class must give
    // the existing object, while asking for a class it doesn't have throws.
    EXPECT_EQ(&static_cast<QKTabbedPreferences&>(shared),
              &QKTabbedPreferences::sharedPrefsWindowController());
    EXPECT_FALSE(shared.isWindowLoaded()); // built when first shown
    EXPECT_THROW(QKTabbedPreferences::sharedPrefsWindowController<NoPanes>(), std::logic_error);
}

} // namespace

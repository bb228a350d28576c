/*
 * Fills the Updates pane of the preferences window and remembers the window's frame. On loading,
 * the pane comes from the subclass or else from the interface file, and its controls are tied to
 * the shared updater in both directions. The toolbar step adds that pane under its label and
 * image. The first showing attaches a FrameSaver, an event filter that writes the geometry to the
 * user defaults.
 */
#include "qk_preferences_window_controller.h"

#include "platform/user_defaults.h"
#include "qk_updater.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>

namespace {

// Registered once, when the class is first used.
void register_updates_image() {
    // The initialiser of a local static runs once per process, however many controllers are
    // created.
    static const bool done = [] {
        QKTabbedPreferences::registerImage(QStringLiteral("Updates"),
                                           QIcon(QStringLiteral(":/QKToolkit/Updates.svg")));
        return true;
    }();
    Q_UNUSED(done);
}

// The key is "NSWindow Frame PreferencesWindow".
QString frame_key() {
    return QStringLiteral("NSWindow Frame %1")
        .arg(QKPreferencesWindowController::FrameAutosaveName);
}

// Keeps the window's position saved as the user moves it.
class FrameSaver : public QObject {
public:
    // The saver is a child of the window it watches, so window_ stays valid for as long as the
    // filter is in use.
    explicit FrameSaver(QMainWindow* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Moves made while the window is hidden are not stored. Position and size are saved
        // together as x, y, width and height.
        if (watched == window_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Hide) &&
            window_->isVisible()) {
            const QRect g = window_->geometry();
            platform::UserDefaults::standard().set_object(
                frame_key(), QVariantList{g.x(), g.y(), g.width(), g.height()});
        }
        // False lets the window handle the event itself.
        return false;
    }

private:
    QMainWindow* window_;
};

} // namespace

QKPreferencesWindowController::QKPreferencesWindowController() {
    // Done here so that the image is registered before setupToolbar() asks for it by name.
    register_updates_image();
}

QString QKPreferencesWindowController::updatesLabel() {
    const char* key = "PreferencesTab.Title.Updates";
    const QString text = QCoreApplication::translate("QKPreferencesWindowController", key);
    // translate() hands the key back when there is no translation; the plain word is shown then
    // instead of the raw key.
    return text == QLatin1String(key) ? QStringLiteral("Updates") : text;
}

void QKPreferencesWindowController::windowDidLoad() {
    QKTabbedPreferences::windowDidLoad();
    setupUpdatePreferencesTab();
}

void QKPreferencesWindowController::setupUpdatePreferencesTab() {
    // Without a pane of the subclass's own, the interface file's Updates pane serves.
    if (!update_prefs_view_ && !topLevelObjects().isEmpty()) {
        // Just the first top-level object is considered. A control the pane lacks comes back null
        // from findChild(), and its binding below is skipped.
        auto* pane = qobject_cast<QWidget*>(topLevelObjects().first());
        if (pane) {
            update_prefs_view_ = pane;
            check_for_updates_check_box_ =
                pane->findChild<QCheckBox*>(QStringLiteral("checkForUpdatesCheckBox"));
            send_system_profile_check_box_ =
                pane->findChild<QCheckBox*>(QStringLiteral("sendSystemProfileCheckBox"));
            check_for_updates_button_ =
                pane->findChild<QAbstractButton*>(QStringLiteral("checkForUpdatesButton"));
            update_label_ = pane->findChild<QLabel*>(QStringLiteral("updateLabel"));
        }
    }
    QKUpdater& updater = QKUpdater::sharedUpdater();
    if (QCheckBox* box = check_for_updates_check_box_) {
        // The box is set before it is connected, so loading the stored state does not write it
        // back to the updater.
        box->setChecked(updater.automaticallyChecksForUpdates());
        connect(box, &QCheckBox::toggled, &updater, &QKUpdater::setAutomaticallyChecksForUpdates);
        // Follows changes made elsewhere. No endless loop arises, because toggled is emitted for a
        // real change of state and the test skips equal values.
        connect(&updater, &QKUpdater::automaticallyChecksForUpdatesChanged, box, [box](bool on) {
            if (box->isChecked() != on)
                box->setChecked(on);
        });
    }
    // Bound in the same two-way manner as the box above.
    if (QCheckBox* box = send_system_profile_check_box_) {
        box->setChecked(updater.sendsSystemProfile());
        connect(box, &QCheckBox::toggled, &updater, &QKUpdater::setSendsSystemProfile);
        connect(&updater, &QKUpdater::sendsSystemProfileChanged, box, [box](bool on) {
            if (box->isChecked() != on)
                box->setChecked(on);
        });
    }
    if (QAbstractButton* button = check_for_updates_button_)
        connect(button, &QAbstractButton::clicked, &updater, &QKUpdater::checkForUpdates);
}

void QKPreferencesWindowController::setupToolbar() {
    addView(update_prefs_view_, updatesLabel(), imageNamed(QStringLiteral("Updates")));
}

void QKPreferencesWindowController::showWindow(QObject* sender) {
    QKTabbedPreferences::showWindow(sender);
    // Showing the window again must not add a second saver, which would write the same frame twice
    // for one move.
    if (!autosave_set_) {
        autosave_set_ = true;
        // The frame is saved under the autosave name as the window moves; every show centres it.
        new FrameSaver(window());
    }
}

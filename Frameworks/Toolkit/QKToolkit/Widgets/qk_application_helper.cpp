/*
 * Adds the shared menu items to a program's menus and carries out what they ask for. One helper
 * object lives for the whole run; creating it sets the updater's feed, and startup() then picks
 * the main menu, fills the Help and application menus, starts the automatic update checks and
 * queues the desktop offer. The menu methods find their menus through main_menu_, so they yield
 * nothing until startup() has set it. Menu items call back into the helper, which opens text
 * windows, a mail or a web page.
 */
#include "qk_application_helper.h"

#include "AppKit/ns_alert_synchronous_sheet.h"
#include "Foundation/ns_url_additions.h"
#include "qk_app_info.h"
#include "qk_desktop_entry_offer.h"
#include "qk_main_bundle.h"
#include "qk_text_file_viewer.h"
#include "qk_updater.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSysInfo>

const QString QKSupportEmailAddress = QStringLiteral("support@vantler.app");
const QString QKTwitterPageURL = QStringLiteral("https://twitter.com/vantlerapp");

namespace {
QString tr_helper(const char* text) {
    return QCoreApplication::translate("QKApplicationHelper", text);
}
} // namespace

QKApplicationHelper& QKApplicationHelper::sharedApplicationHelper() {
    // Created on the first call and never deleted here, so no destructor runs for it while the
    // program's statics are torn down.
    static QKApplicationHelper* helper = new QKApplicationHelper();
    return *helper;
}

QKApplicationHelper::QKApplicationHelper() : QObject(nullptr) {
    setupUpdateFeedURL();
}

void QKApplicationHelper::setupUpdateFeedURL() {
    // Without a feed address for this mode the updater is given an empty URL.
    const auto url = QKAppInfo::sharedInfo().updateURLForMode(QKAppInfo::QKUpdateModeUpdater);
    QKUpdater::sharedUpdater().setFeedURL(url.value_or(QUrl()));
}

void QKApplicationHelper::startup(QMenuBar* mainMenu) {
    main_menu_ = mainMenu;
    if (!main_menu_) {
        // The window must already exist at this point, and it must be a QMainWindow; otherwise
        // main_menu_ stays null and both menu steps are skipped.
        if (auto* window = qobject_cast<QMainWindow*>(NSAlert::mainWindow()))
            main_menu_ = window->menuBar();
    }
    setupHelpMenu();
    if (QMenu* app_menu = applicationMenu()) {
        QAction* check = menuItemWithTitle(tr_helper("Check for Updates\u2026"), app_menu,
                                           [] { QKUpdater::sharedUpdater().checkForUpdates(); });
        // The new action is a child of the menu but not yet one of its entries, so the positions
        // counted here are still the old ones.
        const QList<QAction*> items = app_menu->actions();
        app_menu->insertAction(items.value(3), check);
        auto* separator = new QAction(app_menu);
        separator->setSeparator(true);
        // The check now sits at index 3, so index 4 is the entry it pushed down: A B C D becomes A
        // B C check separator D. In a shorter menu value() gives null, and both are appended in
        // the same order.
        app_menu->insertAction(app_menu->actions().value(4), separator);
    }
    QKUpdater::sharedUpdater().startAutomaticChecks();
    // Queued, so the offer is looked at from the event loop after startup() has returned.
    QMetaObject::invokeMethod(this, &QKApplicationHelper::offerAutoInstallToApplicationsFolder,
                              Qt::QueuedConnection);
}

QMenu* QKApplicationHelper::applicationMenu() const {
    if (!main_menu_ || main_menu_->actions().isEmpty())
        return nullptr;
    // The result is null as well when the first entry is a plain action without a menu.
    return main_menu_->actions().first()->menu();
}

QMenu* QKApplicationHelper::helpMenu() const {
    if (!main_menu_ || main_menu_->actions().isEmpty())
        return nullptr;
    return main_menu_->actions().last()->menu();
}

void QKApplicationHelper::setupHelpMenu() {
    // An index equal to the size names no entry, so the items go to the end.
    if (QMenu* help = helpMenu())
        insertAuxiliaryMenuItemsToMenu(help, int(help->actions().size()));
}

int QKApplicationHelper::insertAuxiliaryMenuItemsToMenu(QMenu* menu, int index) {
    if (!menu)
        return 0;
    auto separator = [menu] {
        auto* item = new QAction(menu);
        item->setSeparator(true);
        return item;
    };
    const QList<QAction*> items{
        separator(),
        menuItemWithTitle(tr_helper("License Agreement"), menu, [this] { showLicenseAgreement(); }),
        menuItemWithTitle(tr_helper("Acknowledgments"), menu, [this] { showAcknowledgments(); }),
        separator(),
        menuItemWithTitle(tr_helper("Follow us on Twitter"), menu, [this] { openTwitterPage(); }),
        menuItemWithTitle(tr_helper("Send Email\u2026"), menu, [this] { sendEmail(); }),
    };
    // Looked up once: inserting every item before the same action keeps the order of the list. An
    // index past the end gives null, which appends.
    QAction* before = menu->actions().value(index);
    for (QAction* item : items)
        menu->insertAction(before, item);
    return int(items.size());
}

QAction* QKApplicationHelper::menuItemWithTitle(const QString& title, QObject* target,
                                                std::function<void()> action) {
    auto* item = new QAction(title, target);
    item->setShortcut(QKeySequence());
    // The receiver object bounds the connection: once the target is destroyed the action is no
    // longer called. Without a target the helper takes that place, and the item has no parent to
    // delete it.
    if (action)
        connect(item, &QAction::triggered, target ? target : this, [action] { action(); });
    return item;
}

bool QKApplicationHelper::validateMenuItem(QAction*) const {
    return true;
}

void QKApplicationHelper::showLicenseAgreement() {
    showTextWindowWithTitle(
        tr_helper("License Agreement"),
        QKMainBundle::pathForResource(QStringLiteral("License"), QStringLiteral("html")));
}

void QKApplicationHelper::showAcknowledgments() {
    showTextWindowWithTitle(
        QStringLiteral("Acknowledgments"),
        QKMainBundle::pathForResource(QStringLiteral("Acknowledgements"), QStringLiteral("txt")));
}

void QKApplicationHelper::showTextWindowWithTitle(const QString& title, const QString& path) {
    QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(path, title);
}

QUrl QKApplicationHelper::feedbackMailURL() const {
    const QKAppInfo& info = QKAppInfo::sharedInfo();
    const QString subject = QStringLiteral("%1 feedback").arg(info.name());
    // The running system is named as it calls itself.
    const QString body =
        QStringLiteral("I'm running %1 version %2 (%3) on %4 and would like to report:\n\n")
            .arg(info.name(), info.version(), info.build(), QSysInfo::prettyProductName());
    // An empty URL stands for a mail address that could not be built; sendEmail() finds it invalid
    // and opens nothing.
    return NSURL::mailtoURLWithRecipient(supportEmailAddress(), subject, body).value_or(QUrl());
}

void QKApplicationHelper::sendEmail() {
    const QUrl url = feedbackMailURL();
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void QKApplicationHelper::openTwitterPage() {
    QDesktopServices::openUrl(QUrl(QKTwitterPageURL));
}

void QKApplicationHelper::offerAutoInstallToApplicationsFolder() {
    // The helper is the context that owns the waiting timer.
    QKDesktopEntryOffer::offerWhenNoOtherAlertIsShown(this);
}

#pragma once
// Application-level extras every program on the toolkit shares: the update feed, "Check for
// Updates…" in the application menu, licence, acknowledgements, the maker's page and a feedback
// mail in the Help menu, and the offer to add the program to the desktop's applications.
#include "qk_widgets_global.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
#include <QMenuBar>

// Where feedback mail goes, and the maker's page on the social-media service.
QKTOOLKITWIDGETS_EXPORT extern const QString QKSupportEmailAddress;
QKTOOLKITWIDGETS_EXPORT extern const QString QKTwitterPageURL;

class QKTOOLKITWIDGETS_EXPORT QKApplicationHelper : public QObject {
    Q_OBJECT
public:
    // The one helper; creating it points the updater at the update feed.
    static QKApplicationHelper& sharedApplicationHelper();

    void setupUpdateFeedURL();
    // After launching: the Help items, "Check for Updates…" and the desktop offer (queued).
    // The main menu is the given one, else the menu bar of the program's main window.
    void startup(QMenuBar* mainMenu = nullptr);
    void setupHelpMenu();
    // The last top-level menu of the main menu.
    QMenu* helpMenu() const;
    QMenu* applicationMenu() const;
    QMenuBar* mainMenu() const { return main_menu_; }

    // Inserts separator, "License Agreement", "Acknowledgments", separator, "Follow us on Twitter",
    // "Send Email…" at the index; returns how many items were inserted (6).
    int insertAuxiliaryMenuItemsToMenu(QMenu* menu, int index);
    QAction* menuItemWithTitle(const QString& title, QObject* target, std::function<void()> action);
    bool validateMenuItem(QAction* item) const;

    QString supportEmailAddress() const { return QKSupportEmailAddress; }
    // The feedback mail's URL (subject "<name> feedback", body naming version, build and system).
    QUrl feedbackMailURL() const;

public Q_SLOTS:
    void showLicenseAgreement();
    void showAcknowledgments();
    void showTextWindowWithTitle(const QString& title, const QString& path);
    void sendEmail();
    void openTwitterPage();
    void showReleaseNotes() {}
    void offerAutoInstallToApplicationsFolder();

private:
    QKApplicationHelper();
    QPointer<QMenuBar> main_menu_;
};

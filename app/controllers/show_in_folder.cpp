/*
 * Asks the desktop's file viewer to select the items and, if the callback reports failure, opens a
 * warning box.
 */
#include "app/controllers/show_in_folder.h"

#include "platform/localized_string.h"
#include "platform/workspace.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace ShowInFolder {

void show(const QList<QUrl>& items, QWidget* window) {
    // Guarded pointer: if the window is destroyed before the callback runs, this reads as null and
    // the box opens without a parent.
    QPointer<QWidget> parent = window ? window : QApplication::activeWindow();
    platform::Workspace::activate_file_viewer_selecting(items, [parent](bool shown) {
        if (shown)
            return;
        auto* alert = new QMessageBox(QMessageBox::Warning, platform::localized("Show in Folder"),
                                      platform::localized("The folder could not be shown."),
                                      QMessageBox::Ok, parent);
        alert->setObjectName(QStringLiteral("show_in_folder_failed_alert"));
        alert->setInformativeText(platform::localized(
            "No file manager answered, and no application is set to open folders."));
        // open() returns at once and no one keeps the pointer, so the box must delete itself when
        // closed.
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        alert->open();
    });
}

} // namespace ShowInFolder

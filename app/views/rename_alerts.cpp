#include "app/views/rename_alerts.h"

#include "app/views/merge_folder_alert.h"
#include "app/views/overwrite_alert.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("RenameAlerts", text);
}
} // namespace

RenamePrompts::Answer RenameAlerts::prompt_for_overwrite(QWidget* window, qint64 count,
                                                         const QString& path) {
    OverwriteAlert alert;
    const int choice = alert.prompt_for_overwrite_action(window, count, path);
    return {choice, alert.suppression_checked()};
}

RenamePrompts::Answer RenameAlerts::prompt_for_merge(QWidget* window, qint64 count,
                                                     const QString& path) {
    MergeFolderAlert alert;
    const int choice = alert.prompt_for_merge_action(window, count, path);
    return {choice, alert.suppression_checked()};
}

void RenameAlerts::show_rename_errors(QWidget* window, quint64 count) {
    auto* sheet = new QMessageBox(window);
    sheet->setObjectName(QStringLiteral("RenameErrorSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setText(tr("There was a problem renaming %1 of the files.").arg(count));
    sheet->setInformativeText(
        tr("Please make sure you have permissions to write over the files, and that the files are "
           "on a writable disk, then please try again."));
    sheet->setStandardButtons(QMessageBox::Ok);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

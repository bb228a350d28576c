/*
 * Words the question for a folder whose name is taken, and maps each button to the collision
 * choice it reports; showing it and answering are left to the inherited open().
 */
#include "app/views/merge_folder_alert.h"

#include "app/core/vt_file_vantler.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MergeFolderAlert", text);
}
// Looks the text up in the context named "CollisionAlert", apart from this alert's own texts; a
// translation entered under the other context would not be found.
QString tr_shared(const char* text) {
    return QCoreApplication::translate("CollisionAlert", text);
}
} // namespace

void MergeFolderAlert::prompt_for_merge_action(QWidget* window, qint64 count, const QString& path,
                                               Answered answered) {
    using Choice = VTCollisionChoice;
    std::vector<Button> buttons{
        {tr("Combine"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileOverwrite}};
    if (count > 1)
        buttons.push_back({tr("Skip"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileSkip});
    buttons.push_back(
        {tr_shared("Cancel"), QMessageBox::RejectRole, Choice::VTFileVantlerFileCancel});
    // Just the last part of the path is shown, so "/a/Docs" reads “Docs”.
    open(window, QStringLiteral("MergeFolderAlert"),
         tr("“%1” already exists. Do you want to combine both folders?")
             .arg(QFileInfo(path).fileName()),
         tr("The contents of both folders will be merged. Overwritten files cannot be "
            "recovered."),
         buttons, count > 1, std::move(answered));
}

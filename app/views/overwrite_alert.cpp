/*
 * Words the question for a file whose name is taken. The buttons are settled first, from the batch
 * flag and the record count, and shared by three wordings: a clash within the batch, an existing
 * symbolic link, and any other existing item. One of them goes to the inherited open() together
 * with the handler for the answer.
 */
#include "app/views/overwrite_alert.h"

#include "app/core/vt_file_vantler.h"
#include "platform/file_rename.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("OverwriteAlert", text);
}
QString tr_shared(const char* text) {
    return QCoreApplication::translate("CollisionAlert", text);
}
} // namespace

void OverwriteAlert::prompt_for_overwrite_action(QWidget* window, qint64 count, const QString& path,
                                                 bool batch_file, Answered answered) {
    using Choice = VTCollisionChoice;
    // A single record meeting an outside file gets Keep Original, Replace and Cancel; three
    // records add Skip before Cancel. A clash within a batch of three gets Keep Original, Skip and
    // Cancel.
    std::vector<Button> buttons{
        {tr("Keep Original"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileKeep}};
    // Two files of the batch meet one name: the one there is one of the user's own files of
    // this batch, never offered for replacing.
    if (!batch_file)
        buttons.push_back(
            {tr("Replace"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileOverwrite});
    if (count > 1)
        buttons.push_back({tr("Skip"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileSkip});
    buttons.push_back(
        {tr_shared("Cancel"), QMessageBox::RejectRole, Choice::VTFileVantlerFileCancel});
    const QString name = QFileInfo(path).fileName();
    // Tested before the link, so a batch file that is itself a link gets this wording. The two
    // texts below speak of replacing, which would not match the buttons here, Replace having been
    // left out.
    if (batch_file)
        return open(window, QStringLiteral("OverwriteAlert"),
                    tr("“%1” is the new name of another file of this batch.").arg(name),
                    tr("That file is not replaced. Keep Original renames it aside first, so that "
                       "this file can take the name."),
                    buttons, count > 1, std::move(answered));
    // A link is replaced itself, never what it points to; the user should know which it is.
    if (platform::is_symbolic_link(path))
        return open(
            window, QStringLiteral("OverwriteAlert"),
            tr("“%1” already exists and is a symbolic link. Do you want to replace it?").arg(name),
            tr("If replaced, the link will be overwritten and cannot be recovered. The item it "
               "points to is not changed."),
            buttons, count > 1, std::move(answered));
    // Each branch returns, so the handler is moved from just once, whichever wording is used.
    return open(window, QStringLiteral("OverwriteAlert"),
                tr("“%1” already exists. Do you want to replace it?").arg(name),
                tr("If replaced, the existing file will be overwritten and cannot be recovered."),
                buttons, count > 1, std::move(answered));
}

#include "app/views/merge_folder_alert.h"

#include "app/core/vt_file_vantler.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MergeFolderAlert", text);
}
QString tr_shared(const char* text) {
    return QCoreApplication::translate("CollisionAlert", text);
}
} // namespace

int MergeFolderAlert::prompt_for_merge_action(QWidget* window, qint64 count, const QString& path) {
    QStringList buttons{tr("Combine")};
    if (count > 1)
        buttons << tr("Skip");
    buttons << tr_shared("Cancel");
    run(window, QStringLiteral("MergeFolderAlert"),
        tr("“%1” already exists. Do you want to combine both folders?")
            .arg(QFileInfo(path).fileName()),
        tr("The contents of both folders will be merged. Overwritten files cannot be recovered."),
        buttons, count > 1);
    switch (result_) {
    case NSAlertFirstButtonReturn:
        return VTFileVantler::VTFileVantlerFileOverwrite;
    case NSAlertSecondButtonReturn:
        return count > 1 ? VTFileVantler::VTFileVantlerFileSkip
                         : VTFileVantler::VTFileVantlerFileCancel;
    default:
        return VTFileVantler::VTFileVantlerFileCancel;
    }
}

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

int OverwriteAlert::prompt_for_overwrite_action(QWidget* window, qint64 count,
                                                const QString& path) {
    QStringList buttons{tr("Keep Original"), tr("Replace")};
    if (count > 1)
        buttons << tr("Skip");
    buttons << tr_shared("Cancel");
    const QString name = QFileInfo(path).fileName();
    // A link is replaced itself, never what it points to; the user should know which it is.
    if (platform::is_symbolic_link(path))
        run(window, QStringLiteral("OverwriteAlert"),
            tr("“%1” already exists and is a symbolic link. Do you want to replace it?").arg(name),
            tr("If replaced, the link will be overwritten and cannot be recovered. The item it "
               "points to is not changed."),
            buttons, count > 1);
    else
        run(window, QStringLiteral("OverwriteAlert"),
            tr("“%1” already exists. Do you want to replace it?").arg(name),
            tr("If replaced, the existing file will be overwritten and cannot be recovered."),
            buttons, count > 1);
    switch (result_) {
    case NSAlertFirstButtonReturn:
        return VTFileVantler::VTFileVantlerFileKeep;
    case NSAlertSecondButtonReturn:
        return VTFileVantler::VTFileVantlerFileOverwrite;
    case NSAlertThirdButtonReturn:
        return count > 1 ? VTFileVantler::VTFileVantlerFileSkip
                         : VTFileVantler::VTFileVantlerFileCancel;
    default:
        return VTFileVantler::VTFileVantlerFileCancel;
    }
}

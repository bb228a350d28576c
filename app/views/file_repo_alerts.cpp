#include "app/views/file_repo_alerts.h"

#include "app/layouts/window_layout.h"
#include "platform/path_names.h"
#include "platform/user_defaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr_alert(const char* text) {
    return QCoreApplication::translate("FileRepoController", text);
}

// Accepts folders as well as files: "Open" on a selected folder adds it instead of entering it.
class AddFilesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty())
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

} // namespace

QWidget* FileRepoAlerts::window() const {
    return window_ ? window_ : WindowLayout::instance().view();
}

void FileRepoAlerts::ask_single_folder_mode(std::function<void(int mode)> completion) {
    // A folder given at launch is asked about before the window shows (it waits for the table to
    // list the files): a sheet on a hidden window would never be seen, so the window shows now.
    if (QWidget* top = window()->window(); !top->isVisible()) {
        top->show();
        top->raise();
    }
    auto* alert = new QMessageBox(window());
    alert->setObjectName(QStringLiteral("SingleFolderQuestion"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setInformativeText(tr_alert(
        "If you want to rename the folder's name, choose Folder Only. To rename the files inside "
        "that folder, choose Folder Content. To rename all files inside that folder and all of its "
        "subfolders, choose All Files Recursively."));
    alert->setText(tr_alert("Do you want to rename the folder or its content?"));
    const QStringList titles{tr_alert("All Files Recursively"), tr_alert("Folder Content"),
                             tr_alert("Folder Only")};
    QList<QAbstractButton*> buttons;
    for (const QString& title : titles)
        buttons << alert->addButton(title, QMessageBox::AcceptRole);
    alert->setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    // Cancel (and Escape, which presses it, or closing the sheet) adds nothing.
    alert->setEscapeButton(alert->addButton(QMessageBox::Cancel));
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, buttons, completion](int) {
        const qsizetype index = buttons.indexOf(alert->clickedButton());
        if (index < 0)
            return;
        completion(FileRepoController::single_folder_mode_for_response(1000 + int(index)));
    });
    alert->open();
}

void FileRepoAlerts::choose_files_to_add(std::function<void(const QList<QUrl>&)> completion) {
    auto* panel = new AddFilesDialog(window());
    panel->setObjectName(QStringLiteral("AddFilesPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The one chooser that is not the desktop's own: the desktops' choosers take either files or
    // folders, and this one takes both at once.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::DontResolveSymlinks, true);
    panel->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(panel, &QDialog::finished, panel, [panel, completion](int result) {
        if (result != QDialog::Accepted)
            return;
        panel->hide();
        completion(panel->selectedUrls());
    });
    panel->open();
}

void FileRepoAlerts::show_info_alert(const QString& message, const QString& informative_text,
                                     const QString& suppression_key) {
    auto* alert = new QMessageBox(window());
    alert->setObjectName(QStringLiteral("InfoAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // The paths it names break at their spaces, never at a "/".
    alert->setText(platform::path_for_wrapped_text(message));
    alert->setInformativeText(platform::path_for_wrapped_text(informative_text));
    alert->addButton(QMessageBox::Ok);
    if (!suppression_key.isEmpty()) {
        auto* box = new QCheckBox(tr_alert("Do not show this message again"), alert);
        box->setChecked(platform::UserDefaults::standard().bool_for_key(suppression_key));
        QObject::connect(box, &QCheckBox::toggled, box, [suppression_key](bool checked) {
            platform::UserDefaults::standard().set_bool(suppression_key, checked);
        });
        alert->setCheckBox(box);
    }
    alert->open();
}

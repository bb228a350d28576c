#pragma once
// The file list's questions and notices on the main window: the single-folder question and the
// informational notices as window-modal message boxes (sheets), and the open panel.
#include "app/controllers/file_repo_controller.h"
#include "app/lib/singleton.h"

class QWidget;

class FileRepoAlerts : public FileRepoPrompts, public Singleton<FileRepoAlerts> {
public:
    void ask_single_folder_mode(std::function<void(int mode)> completion) override;
    void choose_files_to_add(std::function<void(const QList<QUrl>&)> completion) override;
    void show_info_alert(const QString& message, const QString& informative_text,
                         const QString& suppression_key) override;

    // Where the sheets go; the main window unless set (tests).
    void set_window(QWidget* window) { window_ = window; }

private:
    friend class Singleton<FileRepoAlerts>;
    FileRepoAlerts() = default;
    QWidget* window() const;

    QWidget* window_ = nullptr;
};

#pragma once
// The rename batch's questions and its error sheet on the main window: the overwrite and merge
// prompts, and the sheet that reports failed operations.
#include "app/controllers/rename_prompts.h"
#include "app/lib/singleton.h"

class RenameAlerts : public RenamePrompts, public Singleton<RenameAlerts> {
public:
    // Window-modal questions, opened and answered later.
    void prompt_for_overwrite(QWidget* window, qint64 count, const QString& path, bool batch_file,
                              Reply<Answer> answered) override;
    void prompt_for_merge(QWidget* window, qint64 count, const QString& path,
                          Reply<Answer> answered) override;
    // A window-modal sheet (application-modal without a window) that deletes itself on close:
    // how many operations failed, the first few by name with their reason, then how many more.
    void show_rename_errors(QWidget* window, const std::vector<JobFailure>& failures) override;
    // A window-modal sheet: the rename log missed lines of the batch, and why.
    void show_log_incomplete(QWidget* window, const QString& log_path, quint64 lines,
                             const QString& reason) override;
    // A window-modal question: Cancel (the default) or Rename Anyway.
    void prompt_for_no_journal(QWidget* window, const QString& folder, const QString& reason,
                               Reply<bool> answered) override;
    // A window-modal sheet.
    void show_no_journal(QWidget* window, const QString& folder, const QString& reason) override;

    // How many failures the sheet names one by one.
    static constexpr int kFailuresNamed = 5;
    // The sheet's list of failures.
    static QString failure_lines(const std::vector<JobFailure>& failures);

private:
    friend class Singleton<RenameAlerts>;
    RenameAlerts() = default;
};

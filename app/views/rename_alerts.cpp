/*
 * Puts the questions and messages around a batch rename on screen. The prompts hand the user's
 * choice to a reply callback instead of returning it, so callers have to continue from there. The
 * other functions just inform: each builds a message box that opens without waiting and deletes
 * itself when closed. Lists of failures are turned into a few short lines, so that a large batch
 * still fits in the box.
 */
#include "app/views/rename_alerts.h"

#include "app/core/vt_file_wrapper.h"
#include "app/views/collision_alert.h"
#include "app/views/merge_folder_alert.h"
#include "app/views/overwrite_alert.h"
#include "platform/path_names.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {
QString tr(const char* text) {
    // The context is fixed here, so free functions and lambdas find the same translations as the
    // class does.
    return QCoreApplication::translate("RenameAlerts", text);
}
} // namespace

void RenameAlerts::prompt_for_overwrite(QWidget* window, qint64 count, const QString& path,
                                        bool batch_file, Reply<Answer> answered) {
    // The alert object is a temporary that ends with this statement, so the reply is moved into
    // the callback and not held by reference.
    OverwriteAlert().prompt_for_overwrite_action(
        window, count, path, batch_file,
        [answered = std::move(answered)](VTCollisionChoice choice, bool apply_to_all) {
            answered({choice, apply_to_all});
        });
}

void RenameAlerts::prompt_for_merge(QWidget* window, qint64 count, const QString& path,
                                    Reply<Answer> answered) {
    MergeFolderAlert().prompt_for_merge_action(
        window, count, path,
        [answered = std::move(answered)](VTCollisionChoice choice, bool apply_to_all) {
            answered({choice, apply_to_all});
        });
}

namespace {
// A long name keeps its start and its end, so the sheet stays narrow enough to read.
QString shortened(const QString& name) {
    constexpr qsizetype kMost = 60;
    if (name.size() <= kMost)
        return name;
    // Half is 29, so a name of 61 characters becomes 29, an ellipsis and 29, which is 59 in all;
    // one of exactly 60 stays whole.
    const qsizetype half = (kMost - 1) / 2;
    return name.left(half) + QChar(0x2026) + name.right(half);
}
} // namespace

QString RenameAlerts::failure_lines(const std::vector<JobFailure>& failures) {
    QStringList lines;
    const std::size_t named = std::min<std::size_t>(failures.size(), kFailuresNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const JobFailure& f = failures[i];
        const QString name = platform::last_path_component(f.path);
        // With no new name, or one equal to the old, only the old name is given. Otherwise a file
        // a.txt meant to become b.txt reads “a.txt” to “b.txt”, followed by a colon and the reason
        // if there is one. Both values go into a single arg() call, so a file name that itself
        // contains %2 is not taken for a placeholder.
        QString line = f.new_name.isEmpty() || f.new_name == name
                           ? tr("“%1”").arg(shortened(name))
                           : tr("“%1” to “%2”").arg(shortened(name), shortened(f.new_name));
        if (!f.reason.isEmpty())
            line = tr("%1: %2").arg(line, f.reason);
        lines << line;
    }
    // The count named is never above the number of failures, so the unsigned subtraction cannot
    // wrap. An empty list gives an empty text.
    if (failures.size() > named)
        lines << tr("and %1 more").arg(failures.size() - named);
    return lines.join(QLatin1Char('\n'));
}

void RenameAlerts::show_rename_errors(QWidget* window, const std::vector<JobFailure>& failures) {
    auto* sheet = new QMessageBox(window);
    sheet->setObjectName(QStringLiteral("RenameErrorSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setIcon(QMessageBox::Warning);
    // Counts all failures, including those that the list below sums up in its last line.
    sheet->setText(tr("There was a problem renaming %1 of the files.").arg(failures.size()));
    // Advice about permissions and disks only where they may be the cause: a name no file
    // system can hold fails wherever it is given.
    const bool only_names = std::all_of(failures.begin(), failures.end(),
                                        [](const JobFailure& f) { return f.name_refused; });
    sheet->setInformativeText(
        only_names ? failure_lines(failures)
                   : failure_lines(failures) + QStringLiteral("\n\n") +
                         tr("Please make sure you have permissions to write over the files, and "
                            "that the files are on a writable disk, then please try again."));
    sheet->setStandardButtons(QMessageBox::Ok);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Returns at once; the box lives on until the user closes it, and the delete-on-close
    // attribute then frees it.
    sheet->open();
}

void RenameAlerts::show_log_incomplete(QWidget* window, const QString& log_path, quint64 lines,
                                       const QString& reason) {
    auto* sheet = new QMessageBox(window);
    sheet->setObjectName(QStringLiteral("RenameLogIncompleteSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setText(tr("The rename log is incomplete."));
    // Calls translate() directly because the local tr() takes no number, and %n needs one to
    // choose between singular and plural. The count is capped at the largest int, since a greater
    // one could turn negative in the conversion.
    sheet->setInformativeText(
        QCoreApplication::translate("RenameAlerts",
                                    "%n line(s) of this batch could not be written to “%1”: %2. "
                                    "The files were renamed all the same.",
                                    nullptr, int(std::min<quint64>(lines, INT_MAX)))
            .arg(log_path.isEmpty() ? tr("the log file") : log_path, reason));
    sheet->setStandardButtons(QMessageBox::Ok);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

namespace {
// The no-journal question, with the buttons of the collision prompts.
class NoJournalAlert : public CollisionAlert {
public:
    void ask(QWidget* window, const QString& folder, const QString& reason,
             RenamePrompts::Reply<bool> answered) {
        using Choice = VTCollisionChoice;
        const std::vector<Button> buttons{
            {QCoreApplication::translate("CollisionAlert", "Cancel"), QMessageBox::RejectRole,
             Choice::VTFileVantlerFileCancel},
            {tr("Rename Anyway"), QMessageBox::AcceptRole, Choice::VTFileVantlerFileOverwrite}};
        open(window, QStringLiteral("NoJournalAlert"),
             tr("Vantler cannot keep the journal of this rename."),
             tr("The journal could not be written in “%1”: %2. Some files of this rename "
                "trade names, so they pass through hidden temporary names; should Vantler "
                "stop before the rename ends (a crash, a power cut), nothing would find "
                "them there again. Free some space in that folder, or rename anyway.")
                 .arg(folder, reason),
             buttons, false, [answered = std::move(answered)](Choice choice, bool) {
                 // Only the overwrite choice counts as consent; any other answer reports false.
                 // The second argument has no meaning for this question and is dropped.
                 answered(choice == Choice::VTFileVantlerFileOverwrite);
             });
    }
};
} // namespace

void RenameAlerts::prompt_for_no_journal(QWidget* window, const QString& folder,
                                         const QString& reason, Reply<bool> answered) {
    NoJournalAlert().ask(window, folder, reason, std::move(answered));
}

// The counterpart of the prompt above for a rename that goes ahead anyway: it has no reply to wait
// for, so it carries the information icon and a single button.
void RenameAlerts::show_no_journal(QWidget* window, const QString& folder, const QString& reason) {
    auto* sheet = new QMessageBox(window);
    sheet->setObjectName(QStringLiteral("NoJournalSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setIcon(QMessageBox::Information);
    sheet->setText(tr("This rename runs without its journal."));
    sheet->setInformativeText(
        tr("The journal could not be written in “%1”: %2. The files are renamed all the same; "
           "should Vantler stop before the rename ends, the rename log may miss its last lines.")
            .arg(folder, reason));
    sheet->setStandardButtons(QMessageBox::Ok);
    sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

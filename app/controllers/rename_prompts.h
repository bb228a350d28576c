#pragma once
// The batch's questions to the user and its reports, as the interface side puts them on the
// main window.
#include "app/core/vt_file_vantler.h"

#include <QString>

#include <vector>

class QWidget;

// The batch's questions and its error sheet, which the interface side puts on the main window.
// Every call comes on the main thread and returns once answered (the sheet: once shown).
class RenamePrompts {
public:
    struct Answer {
        VTCollisionChoice choice = VTCollisionChoice::VTFileVantlerFileCancel;
        // "Apply to all" was ticked: the choice holds for the rest of the batch.
        bool apply_to_all = false;
    };
    virtual ~RenamePrompts() = default;
    // An item is about to be renamed onto the existing `path`; `count` records are in the batch.
    // `batch_file`: what is at `path` is another file of this batch, renamed there by it (two
    // files of the batch meet one name), so replacing it overwrites one of the batch's own files.
    virtual Answer prompt_for_overwrite(QWidget* window, qint64 count, const QString& path,
                                        bool batch_file) = 0;
    // A folder is about to be renamed onto the existing folder `path`.
    virtual Answer prompt_for_merge(QWidget* window, qint64 count, const QString& path) = 0;
    // Operations of a batch (or of its undo) failed: each with its item, the name it was to
    // take and the reason, when known.
    virtual void show_rename_errors(QWidget* window, const std::vector<JobFailure>& failures) = 0;
    // `lines` lines of a batch could not be written to the rename log at `log_path`, for
    // `reason` (the system's words); the batch itself went on.
    virtual void show_log_incomplete(QWidget* window, const QString& log_path, quint64 lines,
                                     const QString& reason) = 0;
    // No journal could be written in the state folder `folder` (for `reason`) for a batch that
    // moves items through temporary names: answers whether to rename all the same. Asked before
    // the first rename.
    virtual bool prompt_for_no_journal(QWidget* window, const QString& folder,
                                       const QString& reason) = 0;
    // The same for a batch without temporary names, which goes on: only told.
    virtual void show_no_journal(QWidget* window, const QString& folder, const QString& reason) = 0;
};

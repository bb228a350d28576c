#pragma once
// What the two views of the loaded files share: the removal of the selected files and of files
// at given list positions, both carried out by the file list model's controller. The selection
// is empty unless a subclass shows one.
#include "app/core/vt_file_repository.h"

class FileRepoController;

class FileViewController {
public:
    virtual ~FileViewController() = default;

    // The selected list positions; none here.
    virtual VTIndexSet selected_indexes() const { return {}; }
    // Removes the files at selected_indexes() (read once) as one undoable step.
    virtual void remove_selected_files();
    void remove_files_at_indexes(const VTIndexSet& indexes);

protected:
    // The model the removals act on; a view that removes nothing supplies none.
    virtual FileRepoController* file_repo_controller() const { return nullptr; }
};

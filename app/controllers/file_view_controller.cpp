/*
 * Both removals end in the same call on the list model's controller, and do nothing where the view
 * supplies no controller.
 */
#include "app/controllers/file_view_controller.h"

#include "app/controllers/file_repo_controller.h"

void FileViewController::remove_selected_files() {
    FileRepoController* model = file_repo_controller();
    const VTIndexSet indexes = selected_indexes();
    if (model)
        model->remove_files_at_indexes(indexes);
}

void FileViewController::remove_files_at_indexes(const VTIndexSet& indexes) {
    if (FileRepoController* model = file_repo_controller())
        model->remove_files_at_indexes(indexes);
}

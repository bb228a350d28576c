#pragma once
// The one shared, ordered list of loaded files and folders.
// (First form: the list and its count; the file list grows it into the full repository.)
#include "app/core/vt_file_wrapper.h"

#include <mutex>
#include <vector>

class VTFileRepository {
public:
    static VTFileRepository& sharedFileRepository();

    // The number of loaded records, counted under the lock; any thread.
    unsigned long fileCount() const;
    // A copy of the list, taken under the lock.
    std::vector<VTFileWrapperPtr> files() const;

    // Replaces the whole list without undo or notifications (tests and fixtures).
    void set_files_for_testing(std::vector<VTFileWrapperPtr> files);

private:
    VTFileRepository() = default;
    mutable std::recursive_mutex mutex_;
    std::vector<VTFileWrapperPtr> filesArray_;
};

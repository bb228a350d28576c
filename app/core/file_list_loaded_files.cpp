#include "app/core/file_list_loaded_files.h"

#include "app/core/vt_file_repository.h"

namespace {

class FileListLoadedFiles : public LoadedFiles {
public:
    quint64 loaded_file_count() override {
        return VTFileRepository::sharedFileRepository().fileCount();
    }
    std::optional<QVariantMap> metadata_for_file_at_path(const QString& path) override {
        if (const VTFileWrapperPtr record = file_at_path(path))
            return record->metadata();
        return std::nullopt;
    }
    void set_metadata_for_file_at_path(const QString& path, const QVariantMap& metadata) override {
        if (const VTFileWrapperPtr record = file_at_path(path))
            record->setMetadata(metadata);
    }

private:
    static VTFileWrapperPtr file_at_path(const QString& path) {
        VTFileWrapperPtr found;
        // Names are never computed while the list's lock is held (they are worked out from a
        // copy of the list), so a token asking for its record by path never waits on itself.
        VTFileRepository::sharedFileRepository().withFilesLocked(
            [&](const std::vector<VTFileWrapperPtr>& files) {
                for (const VTFileWrapperPtr& record : files)
                    if (record->filePath() == path) {
                        found = record;
                        return;
                    }
            });
        return found;
    }
};

} // namespace

LoadedFiles& file_list_loaded_files() {
    static FileListLoadedFiles* const own = new FileListLoadedFiles;
    return *own;
}

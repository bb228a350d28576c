#pragma once
// What the rename actions and tokens need to know of the loaded files: how many there are (the
// numbering actions), and each file's metadata slot, the per-file cache of image properties and
// audio tags (the tokens). The program installs the files side's answer at start-up; the
// engine's tests and tools, which have no files side, make the shared file list answer for
// itself (file_list_loaded_files.h).
#include <QString>
#include <QVariantMap>

#include <optional>

class LoadedFiles {
public:
    virtual ~LoadedFiles() = default;

    // The number of loaded files; any thread.
    virtual quint64 loaded_file_count() = 0;
    // The metadata slot of the loaded file at `path`; nothing when none is stored or no loaded
    // file has that path.
    virtual std::optional<QVariantMap> metadata_for_file_at_path(const QString& path) = 0;
    // Stores the slot on the loaded file at `path`; nothing happens when none has that path.
    virtual void set_metadata_for_file_at_path(const QString& path,
                                               const QVariantMap& metadata) = 0;

    // The installed answer, else the default, else one in which no file is loaded.
    static LoadedFiles& current();
    // Installs `files` (not owned; it must live until the process ends or another is
    // installed); nullptr returns to the default.
    static void set_current(LoadedFiles* files);
    // The answer while none is installed (not owned, as above).
    static void set_default(LoadedFiles* files);
};

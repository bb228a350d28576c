#pragma once
// The controller of the loaded-file list.
// (First form: the metadata slot lookup; the file list grows it into the full controller.)
#include "app/lib/singleton.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class FileRepoController : public Singleton<FileRepoController> {
public:
    // The metadata cached for the loaded file at exactly `path`; none when the slot is empty or
    // no loaded file has that path.
    std::optional<QVariantMap> metadata_for_file_wrapper_at_path(const QString& path);
    // Stores `metadata` on the loaded file at exactly `path` and returns it; none (and nothing
    // stored) when no loaded file has that path.
    std::optional<QVariantMap> set_metadata_for_file_wrapper_at_path(const QString& path,
                                                                     const QVariantMap& metadata);

private:
    friend class Singleton<FileRepoController>;
    FileRepoController() = default;
};

#pragma once
// The facade of the files side.
// (First form: the metadata slot; the files pane grows it into the full facade.)
#include "app/lib/singleton.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class FileController : public Singleton<FileController> {
public:
    std::optional<QVariantMap> metadata_for_file_wrapper_at_path(const QString& path);
    std::optional<QVariantMap> set_metadata_for_file_wrapper_at_path(const QString& path,
                                                                     const QVariantMap& metadata);

private:
    friend class Singleton<FileController>;
    FileController() = default;
};

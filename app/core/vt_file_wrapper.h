#pragma once
// The record of one loaded file or folder.
// (First form: path and the metadata slot; the file list grows it into the full record.)
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class VTFileWrapper {
public:
    static std::shared_ptr<VTFileWrapper> fileWrapperWithPath(const QString& path);
    explicit VTFileWrapper(const QString& path);
    virtual ~VTFileWrapper() = default;

    QString filePath() const;
    void setFilePath(const QString& path);

    // The per-file cache of tag values read by the image and music tokens; none until stored.
    std::optional<QVariantMap> metadata() const;
    void setMetadata(const std::optional<QVariantMap>& metadata);

private:
    mutable std::mutex mutex_;
    QString path_;
    std::optional<QVariantMap> metadata_;
};

using VTFileWrapperPtr = std::shared_ptr<VTFileWrapper>;

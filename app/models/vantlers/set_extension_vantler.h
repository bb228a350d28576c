#pragma once
// Replaces the extension of files (never of folders) through the regular-expression replace.
#include "app/models/vantlers/search_replace_vantler.h"

#include <memory>

class SetExtensionVantler : public SearchReplaceVantler {
public:
    SetExtensionVantler();
    ~SetExtensionVantler() override;

    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override;

    // True when the path names a folder, following symbolic links; unreadable counts as not.
    static bool isFolder(const QString& path);

private:
    // What this transform learnt of the folders it was asked about, so that many names in one
    // folder cost one read of that folder instead of one status call each.
    class FolderCache;
    std::unique_ptr<FolderCache> folders_;
};

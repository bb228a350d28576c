#pragma once
// Replaces the extension of files (never of folders) through the regular-expression replace.
#include "app/models/vantlers/search_replace_vantler.h"

class SetExtensionVantler : public SearchReplaceVantler {
public:
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override;

    // True when the path names a folder, following symbolic links; unreadable counts as not.
    static bool isFolder(const QString& path);
};

#pragma once
// Small string and path-name helpers.
#include "qk_global.h"

#include <QString>

namespace NSString {

QKTOOLKIT_EXPORT bool hasSubstring(const QString& text, const QString& part);
// Names the other desktop leaves behind: "._*", ".DS_Store", ".hidden", ".Spotlight-V100".
QKTOOLKIT_EXPORT bool isMacHiddenFile(const QString& path);
// The path with its extension replaced; ".tar.gz", ".tar.bz2" and ".tar.Z" go as a whole.
QKTOOLKIT_EXPORT QString swapExtension(const QString& path, const QString& extension);
// "tar.gz", "tar.bz2", "tar.Z" or "tar.z" for those double extensions, else the last extension.
QKTOOLKIT_EXPORT QString pathExtensionX(const QString& path);

// The extension of the last path component, by the platform's rules of names ("" when none; a
// leading "." starts no extension; trailing slashes are ignored).
QKTOOLKIT_EXPORT QString pathExtension(const QString& path);
QKTOOLKIT_EXPORT QString stringByDeletingPathExtension(const QString& path);
QKTOOLKIT_EXPORT QString stringByAppendingPathExtension(const QString& path,
                                                        const QString& extension);

} // namespace NSString

#pragma once
// File-system helpers: a free name in a folder, the program's data folders, sizes of trees,
// temporary folders.
#include "Foundation/qk_error.h"
#include "qk_global.h"

#include <QString>

#include <optional>

// The folder kinds and domains that can be located.
enum NSSearchPathDirectory {
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSDesktopDirectory = 12,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
    NSDownloadsDirectory = 15,
};
enum NSSearchPathDomainMask {
    NSUserDomainMask = 1,
    NSLocalDomainMask = 2,
    NSNetworkDomainMask = 4,
    NSSystemDomainMask = 8,
};

// Domain of the errors of findOrCreateDirectory().
inline const QString DirectoryLocationDomain = QStringLiteral("DirectoryLocationDomain");

namespace NSFileManager {

// A path in `folder` where nothing exists yet: the name itself, else "base 2.ext", "base 3.ext"…
// Nothing is reserved: the caller creates the item (without replacing anything) before it counts.
QKTOOLKIT_EXPORT QString findUniqueDestinationForFile(const QString& file_name,
                                                      const QString& folder);

// The folder of that kind in the domain with `component` appended (when not empty), made with
// its parents when missing; none (with the reason in `error`) when it cannot be found or made.
QKTOOLKIT_EXPORT std::optional<QString>
findOrCreateDirectory(int directory, int domain_mask, const QString& component, QKError* error);
// The user's data folder named after the program's executable ("~/.local/share/Vantler").
QKTOOLKIT_EXPORT std::optional<QString> applicationSupportDirectory();

// Bytes a folder's contents (all depths, links not followed) or an item occupy on disk.
QKTOOLKIT_EXPORT quint64 sizeOfItemAtPath(const QString& path);

// A new empty folder with a unique name inside the temporary folder; none when it cannot be made.
QKTOOLKIT_EXPORT std::optional<QString> createTemporaryDirectory();

} // namespace NSFileManager

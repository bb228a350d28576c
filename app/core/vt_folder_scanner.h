#pragma once
// Lists a folder's contents for the single-folder expansion of an add.
#include <QString>
#include <QStringList>

class VTFolderScanner {
public:
    // The full paths of the visible items below `folder`, depth first in the order the
    // directory yields them. Not recursive: the top level only. Recursive: visible folders are
    // listed and entered, packages listed but not entered; hidden items are neither listed nor
    // entered. Symbolic links are listed as items and never followed. A name that is not valid
    // UTF-8 cannot be renamed safely and is left out, with a log line.
    static QStringList filesInFolder(const QString& folder, bool recursive);
};

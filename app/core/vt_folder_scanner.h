#pragma once
// Lists a folder's contents for the single-folder expansion of an add.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a scan listed, and what it left out that the user is to hear of.
struct VTFolderScan {
    QStringList paths;
    // Items whose names are not valid UTF-8, shown with their other bytes as \xHH: left alone,
    // since such a name cannot be renamed safely (as text it would stand for another name).
    QStringList not_utf8;
    // Folders where another file system is mounted that did not answer in time: not entered.
    QStringList not_responding;
    // Folders that could not be read (the scanned one or one below it), with the system's
    // reason ("Permission denied").
    QList<QPair<QString, QString>> unreadable;
};

class VTFolderScanner {
public:
    // The full paths of the visible items below `folder`, depth first in the order the
    // directory yields them. Not recursive: the top level only. Recursive: visible folders are
    // listed and entered, packages listed but not entered; hidden items are neither listed nor
    // entered. Symbolic links are listed as items and never followed. A name that is not valid
    // UTF-8 is left out; a folder where another file system is mounted that does not answer is
    // not entered (it would hold the scan up for as long as it is stuck).
    static QStringList filesInFolder(const QString& folder, bool recursive);
    // The same, with what was left out.
    static VTFolderScan scanFolder(const QString& folder, bool recursive);
};

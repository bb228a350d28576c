#pragma once
// The disk part of an add, as free functions of values: the items given (URLs or paths) and a
// snapshot of the list go in, a plan of the records to append and of what was left out comes
// out. Nothing here touches the list; the repository applies a plan on the main thread. The
// plan runs on any thread (the serial queue in the program) and reads only its arguments, the
// mount table and the disk.
#include "app/core/vt_file_wrapper.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

// How one folder given alone is added.
enum VTSingleFolderMode {
    VTSingleFolderAddFolderOnly = 0,
    VTSingleFolderAddContent = 1,
    VTSingleFolderAddContentRecursively = 2,
};

// An item offered to an add that the add did not take, and why. The user is told of them.
struct VTSkippedItem {
    enum class Reason {
        missing,        // nothing is there
        not_utf8,       // its name is not valid UTF-8: left alone, it cannot be renamed safely
        not_responding, // the file system that holds it did not answer in time
        other_computer, // a file URL of another host: a file on another computer
        unreadable,     // a folder whose contents could not be read
    };
    QString path; // as the user knows it; bytes that are not UTF-8 shown as \xHH
    Reason reason;
    // What more the user is told: the other computer's name (other_computer), the system's
    // reason (unreadable).
    QString detail = {};
};

// Who hears of an add's disk work while it goes on, on the thread that plans it: the access to
// a folder it scans, the count, and each item before it is looked at.
class VTAddListener {
public:
    virtual ~VTAddListener() = default;
    virtual void willAddPermanentNewFile(const QUrl&) {}
    virtual void willAccess(const QUrl&, bool /*authorized*/) {}
    virtual void willStopAccessing(const QUrl&, bool /*authorized*/) {}
    virtual void willScanFilesToAdd() {}
    virtual void willAddFiles(unsigned long /*count*/) {}
    virtual void willAddFile() {}
};

// What an add needs of the list, taken on the main thread as it starts: the records loaded then
// (the add leaves out items already loaded; the plan reads their paths, off the main thread),
// the list's generation and the count of record moves (an undo or a batch can move a loaded
// record onto a path the add then finds, and the application of the plan then looks again).
struct VTAddSnapshot {
    std::vector<VTFileWrapperPtr> loaded_records;
    quint64 generation = 0;
    quint64 moves = 0;
};

// What the disk part of an add found, made from values only (any thread) and applied to the
// list on the main thread: the records to append, in order, and what was left out.
struct VTAddPlan {
    std::vector<VTFileWrapperPtr> records;
    // Beside each record (when any item was loaded already), the loaded record the item had
    // when the plan was made, else null: such an item is left out only while that record is
    // still listed; one taken out meanwhile is added after all.
    std::vector<VTFileWrapperPtr> loaded_as;
    std::vector<VTSkippedItem> skipped;
    qsizetype offered = 0;  // the items the add looked at
    quint64 generation = 0; // of the list the loaded items were left out of
    quint64 moves = 0;      // of the records, when those were looked at
    bool given_empty = false;
    bool expanded = false;
    bool skipped_disk = false;
};

// The paths of the given items, and those left out for their names (another computer's, not
// valid UTF-8); any thread.
struct VTAddRequest {
    QStringList paths;
    std::vector<VTSkippedItem> skipped;
};
VTAddRequest addRequestForURLs(const QList<QUrl>& urls);

// Plans the add of `paths` (one folder expanded as `single_folder_mode` says) against the list
// of `snapshot`. An item is left out when it does not exist, when its file system does not
// answer within a bound (each file system of the add is asked once, all at once), when it is a
// disk (known from the mount table, which asks no file system), or when the snapshot holds it
// already (kept beside its loaded record, see VTAddPlan::loaded_as). `listener` may be null.
VTAddPlan planAdd(const QStringList& paths, int single_folder_mode,
                  std::vector<VTSkippedItem> skipped, const VTAddSnapshot& snapshot,
                  VTAddListener* listener);

// Where file systems are mounted, from the mount table (or the list tests set).
QStringList mountedVolumePaths();
// Replaces the list of mounted volume roots (tests); none restores the system's list.
void setMountedVolumePathsForTesting(std::optional<QStringList> paths);

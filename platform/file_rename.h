#pragma once
// Renaming items on disk without ever losing one.
//
// A name is shown as it is on disk; only a "/" in a new name (typed, or from a token or a stored
// format) cannot be written, and is written, and shown beforehand, as ":". Every rename here
// stays inside the item's own folder; a name that could leave it (empty, ".", "..", a "/") or
// that the file system cannot hold (NUL, more than 255 bytes) is refused before anything is
// touched.
//
// Functions that touch the disk answer 0 on success or an errno value.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace platform {

// A new name as it is written: every "/" becomes ":".
QString filesystem_name_from_display(const QString& display_name);

enum class NameProblem { None, Empty, Dot, DotDot, TooLong, ContainsNul, ContainsSlash };
// Whether `filesystem_name` can be the last component of a path in its folder.
NameProblem check_filesystem_name(const QString& filesystem_name);
inline bool is_acceptable_filesystem_name(const QString& filesystem_name) {
    return check_filesystem_name(filesystem_name) == NameProblem::None;
}
QString describe_name_problem(NameProblem problem);

// The identity of a file-system object, read without following a final symbolic link. File
// systems hand a freed inode number to the next new file at once, so the birth time (where the
// file system keeps one) tells a file from the one that took its place.
struct ItemId {
    dev_t device = 0;
    ino_t inode = 0;
    // Nanoseconds since the epoch; -1 when the file system keeps no birth time.
    qint64 birth = -1;
    friend bool operator==(const ItemId& a, const ItemId& b) {
        return a.device == b.device && a.inode == b.inode &&
               (a.birth < 0 || b.birth < 0 || a.birth == b.birth);
    }
};
std::optional<ItemId> item_id(const QString& path);
// Whether anything (a dangling symbolic link included) is at `path`.
bool item_exists(const QString& path);
// A real folder, not a link to one.
bool is_directory(const QString& path);
// A symbolic link, whatever it points to (or whether it points anywhere).
bool is_symbolic_link(const QString& path);
bool is_same_item(const QString& a, const QString& b);

// How the item at `to` relates to the item at `from` when both paths reach one file-system
// object: another spelling of the same entry (a case-only change on a volume that ignores
// case), or another name (hard link) of the same file, which is an item of its own.
enum class SameItem { No, OtherSpelling, OtherLink };
SameItem same_item(const QString& from, const QString& to);
// Whether `folder` lists an entry spelled exactly `name` (file-system form, byte for byte).
bool has_exact_entry(const QString& folder, const QString& name);

// Told, on the thread that renames, before an item is moved to a temporary name in its folder
// and once it has left it, so that a batch can note where the item is should it be stopped
// in between. `intended` is the name the item is on its way to (its original for an item moved
// aside while another replaces it).
class ParkListener {
public:
    virtual ~ParkListener() = default;
    virtual void will_park(const QString& temporary, const QString& original,
                           const QString& intended) = 0;
    virtual void did_unpark(const QString& temporary) = 0;
};
// The listener of the calling thread (none by default); answers the previous one.
ParkListener* set_park_listener(ParkListener* listener);

// rename(2) that never replaces: fails with EEXIST when anything is at `to`. Where the file
// system refuses the no-replace flag, the check is made with lstat right before the rename.
// Renaming an item onto another spelling of itself (a case-only change on a volume that ignores
// case) is allowed, and done through a temporary name where the file system would otherwise
// leave the name as it was; it succeeds only once the folder lists the new spelling. Another
// name of the same file (a hard link) is an existing item like any other: EEXIST.
int rename_no_replace(const QString& from, const QString& to);
// The same; on success `moved` receives the identity of the item now at `to`, read right after
// the rename (the identity an undo checks before it moves the item back).
int rename_no_replace(const QString& from, const QString& to, std::optional<ItemId>* moved);
// Plain rename(2): an existing item at `to` is replaced atomically, so it is gone only once the
// rename has succeeded. A folder also replaces an item that is no folder (a symbolic link is
// replaced itself, never followed). Only for replacements the user agreed to. When `to` is
// another name of the same file (a hard link), only the name `from` is removed: the file stays
// under `to`.
int rename_replacing(const QString& from, const QString& to);
int rename_replacing(const QString& from, const QString& to, std::optional<ItemId>* moved);

// The desktop's rename (GIO): gives the item at `path` the new last component `new_name`
// (file-system form). GIO refuses an existing destination itself. On failure `error_text`
// receives GIO's message.
int set_display_name(const QString& path, const QString& new_name, QString* error_text = nullptr);

// Replacing through the desktop's rename: the existing item at the destination is first moved
// aside inside its folder, then the item is renamed, then the aside item is removed; when the
// rename fails, the aside item is moved back.
int set_display_name_replacing(const QString& path, const QString& new_name,
                               QString* error_text = nullptr);

// A name in `folder` that nothing uses yet, starting with "." so that file managers hide it
// while it briefly exists.
QString unused_hidden_path(const QString& folder, const QString& base_name, const QString& tag);

// Removes the item at `path`; a folder with everything in it, never following links.
int remove_item_recursively(const QString& path);

// The file comment kept in the "user.xdg.comment" extended attribute; none when absent or
// unreadable.
std::optional<QString> file_comment(const QString& path);
int set_file_comment(const QString& path, const QString& comment);

// Test hook: behave as on a file system that refuses the no-replace flag.
void set_no_replace_flag_refused_for_testing(bool refused);
// Test hook, called around every rename of the functions above: before it (`after` false), a
// non-zero answer makes the rename fail with that errno without touching the disk (an
// immutable file, say); after a rename that succeeded (`after` true) the answer is ignored.
using RenameHook = std::function<int(const QString& from, const QString& to, bool after)>;
void set_rename_hook_for_testing(RenameHook hook);

} // namespace platform

#pragma once
// The mounted file systems as the program needs to know them while adding files: where each is
// mounted, read from the kernel's mount table without asking any file system, and whether the
// file systems that hold given paths answer at all. A stuck network or FUSE mount blocks every
// call that reaches it for as long as it is stuck; the program asks only about the file systems
// of the items it is given, and never waits on one for longer than a bound.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The mount points of this process's mount table (/proc/self/mountinfo), in its order.
QStringList mount_points();
// The mount points of a table in the form of /proc/self/mountinfo (octal escapes decoded).
QStringList parse_mount_points(const QByteArray& mountinfo);
// The mount point that `path` lies in: the longest of `mount_points` that is `path` or one of its
// folders, by their text. Empty when none is.
QString mount_point_of(const QString& path, const QStringList& mount_points);

// How long the program waits for a file system to answer before it takes it for stuck.
inline constexpr std::chrono::milliseconds kFileSystemWait{2000};

// Whether the file systems that hold some paths answer: each is asked once, with one look-up of
// the first of the paths it holds, all of them at once, and waited for at most a bound. A look-up
// that does not come back in time is left to finish on a thread of its own; until it does, a new
// question about that file system is answered "no" at once, so a stuck mount never holds up the
// asking thread twice nor gathers waiting threads. A question asked while another's look-up of
// the same file system is still within its bound waits for that look-up, as the other does.
class FileSystemAnswers {
public:
    explicit FileSystemAnswers(QStringList mount_points = platform::mount_points());

    // Asks the file systems of the paths that were not asked yet.
    void ask(const QStringList& paths, std::chrono::milliseconds wait = kFileSystemWait);
    // Whether the file system that holds `path` answered; asks it first when it was not asked.
    bool answers(const QString& path);

    const QStringList& mount_points() const { return mount_points_; }

private:
    QStringList mount_points_;
    QHash<QString, bool> answered_; // by mount point
};

// What following the symbolic links of a path found.
struct FollowedPath {
    enum class State {
        found,     // `path` is where it leads (the path itself when it holds no link)
        missing,   // nothing is there, or a link leads nowhere
        no_answer, // a file system on the way did not answer in time
    };
    State state = State::missing;
    QString path;
    // The path given is itself a symbolic link.
    bool was_link = false;
};

// Follows the symbolic links of each of `paths`, off the calling thread: several at once, so that
// one that leads into a file system that does not answer holds up none of the others. Waits until
// all are followed, or until none came back for `wait`; the paths still being followed then are
// answered no_answer, and their look-ups are left to finish on threads of their own.
std::vector<FollowedPath> follow_links(const QStringList& paths,
                                       std::chrono::milliseconds wait = kFileSystemWait);

// Tests: the look-up a question makes (instead of lstat(2)), which may block to stand for a stuck
// mount; none restores lstat(2).
void set_file_system_look_up_for_testing(std::function<void(const QString& path)> look_up);
// Tests: the mount table's text (instead of the kernel's); none restores the kernel's.
void set_mount_table_for_testing(std::optional<QByteArray> mountinfo);

} // namespace platform

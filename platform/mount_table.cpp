#include "platform/mount_table.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// A look-up under way. Shared by the thread that makes it and whoever waits for it.
struct LookUp {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Kept for the life of the process: a look-up stuck in the kernel may come back while the
// process ends, and must find these still there.
struct State {
    std::mutex mutex;
    // The look-ups still under way, by mount point.
    std::unordered_map<QString, std::shared_ptr<LookUp>> pending;
    std::function<void(const QString&)> look_up_for_testing;
    std::optional<QByteArray> mount_table_for_testing;
};

State& state() {
    static State* s = new State();
    return *s;
}

void look_up(const QString& path) {
    std::function<void(const QString&)> for_testing;
    {
        std::lock_guard lock(state().mutex);
        for_testing = state().look_up_for_testing;
    }
    if (for_testing) {
        for_testing(path);
        return;
    }
    // Whatever it answers (the item may be gone), the file system answered. Asked by a child
    // process: a call that a file system holds in the kernel cannot always be interrupted, and a
    // thread of this process held so would keep the process from ending; a child held so is left
    // behind, and only this thread waits for it, as any wait can be ended.
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        struct stat st;
        (void)::lstat(native.constData(), &st);
        ::_exit(0);
    }
    if (child < 0) {
        struct stat st;
        (void)::lstat(native.constData(), &st);
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts the look-up of `path` for the file system mounted at `key`; an earlier one of that file
// system that has not come back yet is given instead, with `earlier` set.
std::shared_ptr<LookUp> start_look_up(const QString& key, const QString& path, bool* earlier) {
    auto lookup = std::make_shared<LookUp>();
    {
        std::lock_guard lock(state().mutex);
        const auto it = state().pending.find(key);
        *earlier = it != state().pending.end();
        if (*earlier)
            return it->second;
        state().pending.emplace(key, lookup);
    }
    std::thread([key, path, lookup] {
        look_up(path);
        {
            std::lock_guard lock(state().mutex);
            const auto it = state().pending.find(key);
            if (it != state().pending.end() && it->second == lookup)
                state().pending.erase(it);
        }
        std::lock_guard lock(lookup->mutex);
        lookup->done = true;
        lookup->done_cv.notify_all();
    }).detach();
    return lookup;
}

QByteArray unescape_octal(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const auto octal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
        if (c == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.append(
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

QStringList parse_mount_points(const QByteArray& mountinfo) {
    QStringList points;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options … - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5 || fields[4].isEmpty())
            continue;
        points.append(QFile::decodeName(unescape_octal(fields[4])));
    }
    return points;
}

QStringList mount_points() {
    {
        std::lock_guard lock(state().mutex);
        if (state().mount_table_for_testing)
            return parse_mount_points(*state().mount_table_for_testing);
    }
    // The kernel writes the table from its own records: reading it asks no file system.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {QStringLiteral("/")};
    return parse_mount_points(table.readAll());
}

QString mount_point_of(const QString& path, const QStringList& mount_points) {
    QString best;
    for (const QString& point : mount_points) {
        const bool inside = point == QLatin1String("/")
                                ? path.startsWith(QLatin1Char('/'))
                                : path.startsWith(point) && (path.size() == point.size() ||
                                                             path.at(point.size()) == u'/');
        if (inside && point.size() > best.size())
            best = point;
    }
    return best;
}

FileSystemAnswers::FileSystemAnswers(QStringList mount_points)
    : mount_points_(std::move(mount_points)) {}

void FileSystemAnswers::ask(const QStringList& paths, std::chrono::milliseconds wait) {
    struct Asked {
        QString key;
        std::shared_ptr<LookUp> lookup;
        std::chrono::steady_clock::time_point deadline;
    };
    const auto now = std::chrono::steady_clock::now();
    std::vector<Asked> asked;
    for (const QString& path : paths) {
        const QString key = mount_point_of(path, mount_points_);
        if (answered_.contains(key))
            continue;
        bool earlier = false;
        std::shared_ptr<LookUp> lookup = start_look_up(key, path, &earlier);
        answered_.insert(key, false);
        // A look-up that another question began is waited for only within that question's
        // bound: one still under way past it is stuck, and the answer is no at once; one that
        // has just begun (two threads asking at the same moment) gives both its answer.
        const auto deadline = earlier ? std::min(now + wait, lookup->started + wait) : now + wait;
        if (!earlier || deadline > now)
            asked.push_back({key, std::move(lookup), deadline});
    }
    for (const Asked& a : asked) {
        std::unique_lock lock(a.lookup->mutex);
        const bool done =
            a.lookup->done_cv.wait_until(lock, a.deadline, [&] { return a.lookup->done; });
        answered_.insert(a.key, done);
    }
}

bool FileSystemAnswers::answers(const QString& path) {
    const QString key = mount_point_of(path, mount_points_);
    if (!answered_.contains(key))
        ask({path});
    return answered_.value(key);
}

namespace {

// One child process that follows paths from `from` on, in order, and writes what it found for
// each to its pipe.
struct Follower {
    pid_t pid = -1;
    int fd = -1;
    std::size_t at = 0; // the path it is on, as far as its answers tell
    QByteArray pending; // bytes of an answer not whole yet
};

// An answer: index (4 bytes), state (1), was_link (1), path length (4), the path.
constexpr std::size_t kAnswerHead = 10;

[[noreturn]] void follow_in_child(const std::vector<QByteArray>& natives, std::size_t from,
                                  int fd) {
    for (std::size_t i = from; i < natives.size(); ++i) {
        char answer[kAnswerHead + PATH_MAX];
        const quint32 index = quint32(i);
        quint8 state = quint8(FollowedPath::State::missing);
        quint8 was_link = 0;
        quint32 length = 0;
        struct stat st;
        if (::lstat(natives[i].constData(), &st) == 0) {
            was_link = S_ISLNK(st.st_mode) ? 1 : 0;
            if (::realpath(natives[i].constData(), answer + kAnswerHead)) {
                state = quint8(FollowedPath::State::found);
                length = quint32(std::strlen(answer + kAnswerHead));
            }
        }
        std::memcpy(answer, &index, 4);
        answer[4] = char(state);
        answer[5] = char(was_link);
        std::memcpy(answer + 6, &length, 4);
        std::size_t size = kAnswerHead + length;
        const char* out = answer;
        while (size > 0) {
            const ssize_t n = ::write(fd, out, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            out += n;
            size -= std::size_t(n);
        }
    }
    ::_exit(0);
}

std::optional<Follower> start_follower(const std::vector<QByteArray>& natives, std::size_t from) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        follow_in_child(natives, from, fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    return Follower{pid, fds[0], from, {}};
}

// Children left behind (held by a file system) are waited for by a thread of their own, so that
// none stays a zombie once it is let go.
void leave_behind(pid_t pid) {
    ::kill(pid, SIGKILL);
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

std::vector<FollowedPath> follow_links(const QStringList& paths, std::chrono::milliseconds wait) {
    const std::size_t n = std::size_t(paths.size());
    std::vector<FollowedPath> out(n);
    std::vector<bool> done(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].state = FollowedPath::State::no_answer;
        out[i].path = paths[qsizetype(i)];
    }
    if (n == 0)
        return out;
    {
        std::function<void(const QString&)> for_testing;
        {
            std::lock_guard lock(state().mutex);
            for_testing = state().look_up_for_testing;
        }
        if (for_testing) {
            // Tests that stand in for a stuck file system: the same look-ups, on threads.
            FileSystemAnswers answers;
            answers.ask(paths, wait);
            for (std::size_t i = 0; i < n; ++i) {
                if (!answers.answers(paths[qsizetype(i)]))
                    continue;
                QFileInfo info(paths[qsizetype(i)]);
                const QString canonical = info.canonicalFilePath();
                out[i].was_link = info.isSymLink();
                out[i].state =
                    canonical.isEmpty() ? FollowedPath::State::missing : FollowedPath::State::found;
                out[i].path = canonical.isEmpty() ? paths[qsizetype(i)] : canonical;
            }
            return out;
        }
    }
    // Followed by child processes, for the reason look_up gives. One follows them all in order;
    // when it makes no progress for a moment, another takes up the paths after the one it is
    // held on, and so on, so that a path that leads into a file system that does not answer
    // holds up only itself.
    std::vector<QByteArray> natives;
    natives.reserve(n);
    for (const QString& path : paths)
        natives.push_back(QFile::encodeName(path));
    constexpr auto kStartAnother = std::chrono::milliseconds(150);
    constexpr std::size_t kMostFollowers = 32;
    std::vector<Follower> followers;
    std::size_t started = 0;
    if (std::optional<Follower> f = start_follower(natives, 0)) {
        followers.push_back(std::move(*f));
        ++started;
    }
    std::size_t answered = 0;
    auto last_progress = std::chrono::steady_clock::now();
    auto last_start = last_progress;
    while (answered < n && !followers.empty()) {
        std::vector<pollfd> fds;
        for (const Follower& f : followers)
            fds.push_back({f.fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), int(kStartAnother.count()));
        if (ready < 0 && errno != EINTR)
            break;
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < followers.size();) {
            Follower& f = followers[k];
            bool ended = false;
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                const ssize_t got = ::read(f.fd, buffer, sizeof buffer);
                if (got > 0) {
                    f.pending.append(buffer, qsizetype(got));
                } else if (got == 0 || errno != EINTR) {
                    ended = true;
                }
                // Whole answers are taken from the front, and what they held is dropped once.
                std::size_t taken = 0;
                while (std::size_t(f.pending.size()) - taken >= kAnswerHead) {
                    const char* answer = f.pending.constData() + taken;
                    quint32 index = 0, length = 0;
                    std::memcpy(&index, answer, 4);
                    std::memcpy(&length, answer + 6, 4);
                    if (std::size_t(f.pending.size()) - taken < kAnswerHead + length)
                        break;
                    if (index < n && !done[index]) {
                        done[index] = true;
                        ++answered;
                        last_progress = now;
                        FollowedPath& found = out[index];
                        found.state = FollowedPath::State(quint8(answer[4]));
                        found.was_link = answer[5] != 0;
                        if (found.state == FollowedPath::State::found)
                            found.path = QFile::decodeName(
                                QByteArray(answer + kAnswerHead, qsizetype(length)));
                    }
                    f.at = std::size_t(index) + 1;
                    taken += kAnswerHead + length;
                }
                f.pending.remove(0, qsizetype(taken));
            }
            if (ended) {
                ::close(f.fd);
                int status = 0;
                while (::waitpid(f.pid, &status, 0) < 0 && errno == EINTR) {
                }
                followers.erase(followers.begin() + qsizetype(k));
                fds.erase(fds.begin() + qsizetype(k));
                continue;
            }
            ++k;
        }
        if (answered >= n)
            break;
        if (now - last_progress >= wait)
            break;
        // Held on a path: another follower takes up those after the furthest one any is on.
        if (now - last_progress >= kStartAnother && now - last_start >= kStartAnother &&
            started < kMostFollowers) {
            std::size_t furthest = 0;
            for (const Follower& f : followers)
                furthest = std::max(furthest, f.at);
            std::size_t from = furthest + 1;
            while (from < n && done[from])
                ++from;
            if (from < n) {
                if (std::optional<Follower> f = start_follower(natives, from)) {
                    followers.push_back(std::move(*f));
                    ++started;
                }
                last_start = now;
            }
        }
    }
    for (Follower& f : followers) {
        ::close(f.fd);
        leave_behind(f.pid);
    }
    return out;
}

void set_file_system_look_up_for_testing(std::function<void(const QString& path)> look_up) {
    std::lock_guard lock(state().mutex);
    state().look_up_for_testing = std::move(look_up);
}

void set_mount_table_for_testing(std::optional<QByteArray> mountinfo) {
    std::lock_guard lock(state().mutex);
    state().mount_table_for_testing = std::move(mountinfo);
}

} // namespace platform

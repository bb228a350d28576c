#include "platform/mount_table.h"

#include <QFile>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace platform {

namespace {

// A look-up under way. Shared by the thread that makes it and whoever waits for it.
struct LookUp {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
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
    // Whatever it answers (the item may be gone), the file system answered.
    struct stat st;
    (void)::lstat(QFile::encodeName(path).constData(), &st);
}

// Starts the look-up of `path` for the file system mounted at `key`; none when an earlier one
// of that file system has not come back yet.
std::shared_ptr<LookUp> start_look_up(const QString& key, const QString& path) {
    auto lookup = std::make_shared<LookUp>();
    {
        std::lock_guard lock(state().mutex);
        const auto it = state().pending.find(key);
        if (it != state().pending.end())
            return nullptr;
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
    };
    std::vector<Asked> asked;
    for (const QString& path : paths) {
        const QString key = mount_point_of(path, mount_points_);
        if (answered_.contains(key))
            continue;
        std::shared_ptr<LookUp> lookup = start_look_up(key, path);
        // Still stuck since an earlier question: no.
        answered_.insert(key, false);
        if (lookup)
            asked.push_back({key, std::move(lookup)});
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (const Asked& a : asked) {
        std::unique_lock lock(a.lookup->mutex);
        const bool done =
            a.lookup->done_cv.wait_until(lock, deadline, [&] { return a.lookup->done; });
        answered_.insert(a.key, done);
    }
}

bool FileSystemAnswers::answers(const QString& path) {
    const QString key = mount_point_of(path, mount_points_);
    if (!answered_.contains(key))
        ask({path});
    return answered_.value(key);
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

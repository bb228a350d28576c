#include "app/core/vt_rename_journal.h"

#include "app/core/vt_logger.h"
#include "app/lib/logging.h"
#include "platform/mount_table.h"
#include "platform/path_names.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file: a header page, two pages for the paths of the rename under way, the log's room,
// then the records, each a tag byte followed by NUL-ended fields.
constexpr char kMagic[16] = {'V', 'A', 'N', 'T', 'L', 'E', 'R', '-',
                             'J', 'O', 'U', 'R', 'N', 'A', 'L', '1'};
constexpr quint64 kPage = 4096;
constexpr quint64 kInFlightOffset = kPage;
constexpr quint64 kInFlightRoom = 2 * kPage;
constexpr quint64 kSpoolOffset = kInFlightOffset + kInFlightRoom;
// In-flight rename given by its paths rather than a planned index.
constexpr quint64 kInFlightByPaths = ~quint64(0);

struct Header {
    char magic[16];
    quint64 spool_offset;
    quint64 spool_capacity;
    quint64 records_offset;
    std::atomic<quint64> spool_end;
    std::atomic<quint64> spool_written;
    std::atomic<quint64> writing_to;
    std::atomic<quint64> log_size_before;
    quint64 in_flight_index;
    quint32 in_flight_from;
    quint32 in_flight_to;
};
static_assert(sizeof(Header) <= kPage);
static_assert(std::atomic<quint64>::is_always_lock_free);

constexpr char kLogPath = 'L';
constexpr char kFolder = 'D';
constexpr char kPlanned = 'P';
constexpr char kParked = 'K';
constexpr char kUnparked = 'U';

void add_field(QByteArray& record, const QByteArray& bytes) {
    record.append(bytes).append('\0');
}

bool write_all_at(int fd, const char* data, quint64 size, quint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= quint64(n);
        offset += quint64(n);
    }
    return true;
}

QByteArray read_file_bytes(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, std::size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

bool append_to_log(const QByteArray& log_path, const QByteArray& bytes) {
    if (log_path.isEmpty() || bytes.isEmpty())
        return true;
    const int fd = ::open(log_path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size();
}

QByteArray rename_line(const QString& from, const QString& to) {
    QByteArray line;
    VTLogger::append_rename_line(line, from, to);
    line.append('\n');
    return line;
}

// A free place for an item whose new and original names are both taken: its original name
// numbered as the program numbers free names ("photo 2.jpg").
QString free_visible_path(const QString& original) {
    const QString folder = platform::folder_of(original);
    const QString name = platform::last_path_component(original);
    for (int n = 2; n < 100000; ++n) {
        const QString candidate =
            platform::path_in_folder(folder, platform::numbered_name(name, n));
        if (!platform::item_exists(candidate))
            return candidate;
    }
    return QString();
}

// Puts the item at `temporary` back: its intended name if free, else its original, else a free
// name made from its original. Answers where it is now (empty when it could not be moved).
QString put_back(const QString& temporary, const QString& original, const QString& intended) {
    for (const QString& target : {intended, original}) {
        if (target.isEmpty())
            continue;
        const int error = platform::rename_no_replace(temporary, target);
        if (error == 0)
            return target;
        if (error != EEXIST)
            return QString();
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString target = free_visible_path(original);
        if (target.isEmpty())
            return QString();
        const int error = platform::rename_no_replace(temporary, target);
        if (error == 0)
            return target;
        if (error != EEXIST)
            return QString();
    }
    return QString();
}

struct Records {
    QByteArray log_path;
    std::vector<std::pair<QByteArray, QByteArray>> planned;
    // Temporary path → original and intended paths, in the order parked.
    std::vector<std::pair<QByteArray, std::pair<QByteArray, QByteArray>>> parked;
};

Records parse_records(const QByteArray& bytes, quint64 from) {
    Records records;
    QByteArray folder;
    qsizetype at = qsizetype(from);
    auto field = [&](QByteArray& out) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            return false;
        out = bytes.mid(at, end - at);
        at = end + 1;
        return true;
    };
    while (at < bytes.size()) {
        const char tag = bytes.at(at++);
        QByteArray a, b, c;
        if (tag == kLogPath) {
            if (!field(records.log_path))
                break;
        } else if (tag == kFolder) {
            if (!field(folder))
                break;
        } else if (tag == kPlanned) {
            if (!field(a) || !field(b))
                break;
            records.planned.emplace_back(folder + '/' + a, folder + '/' + b);
        } else if (tag == kParked) {
            if (!field(a) || !field(b) || !field(c))
                break;
            records.parked.emplace_back(a, std::make_pair(b, c));
        } else if (tag == kUnparked) {
            if (!field(a))
                break;
            // The latest park of that name has ended.
            for (auto it = records.parked.rbegin(); it != records.parked.rend(); ++it)
                if (it->first == a) {
                    records.parked.erase(std::next(it).base());
                    break;
                }
        } else {
            // A record cut short by the kill, or zeros past the last one.
            break;
        }
    }
    return records;
}

// Brings the log up to date from a stopped batch's journal: the lines its writer had not
// written, and the line of a rename that happened just before the stop.
void recover_log(const QByteArray& bytes, const Header& header, const Records& records) {
    if (records.log_path.isEmpty())
        return;
    QByteArray missing;
    QByteArray tail;
    QByteArrayView spooled;
    if (header.spool_capacity > 0 &&
        quint64(bytes.size()) >= header.spool_offset + header.spool_capacity) {
        const quint64 end = header.spool_end.load();
        quint64 written = std::min(header.spool_written.load(), end);
        const quint64 writing_to = std::min(header.writing_to.load(), end);
        if (writing_to > written) {
            // A write was under way: what of it reached the log shows in the log's size.
            struct stat st {};
            if (::stat(records.log_path.constData(), &st) == 0 &&
                quint64(st.st_size) > header.log_size_before.load())
                written = std::min(writing_to,
                                   written + (quint64(st.st_size) - header.log_size_before.load()));
        }
        const char* ring = bytes.constData() + header.spool_offset;
        const quint64 capacity = header.spool_capacity;
        auto ring_bytes = [&](quint64 from, quint64 to) {
            QByteArray out;
            for (quint64 at = from; at < to;) {
                const quint64 piece = std::min(to - at, capacity - at % capacity);
                out.append(ring + at % capacity, qsizetype(piece));
                at += piece;
            }
            return out;
        };
        // The ring holds at most its capacity; older bytes were written over, and written out.
        written = std::max(written, end > capacity ? end - capacity : 0);
        missing = ring_bytes(written, end);
        // The last line it holds, for the rename under way.
        const quint64 tail_from = end > kInFlightRoom + 64 ? end - (kInFlightRoom + 64) : 0;
        tail = ring_bytes(std::max(tail_from, end > capacity ? end - capacity : 0), end);
        spooled = tail;
    }
    // The rename under way when the batch stopped: logged when the disk shows it done and its
    // line is not in the log's room yet.
    QString from, to;
    if (header.in_flight_index == kInFlightByPaths) {
        const char* paths = bytes.constData() + kInFlightOffset;
        if (quint64(header.in_flight_from) + header.in_flight_to <= kInFlightRoom) {
            from = QFile::decodeName(QByteArray(paths, header.in_flight_from));
            to = QFile::decodeName(QByteArray(paths + header.in_flight_from, header.in_flight_to));
        }
    } else if (header.in_flight_index > 0 && header.in_flight_index <= records.planned.size()) {
        const auto& pair = records.planned[std::size_t(header.in_flight_index - 1)];
        from = QFile::decodeName(pair.first);
        to = QFile::decodeName(pair.second);
    }
    if (!from.isEmpty() && !platform::item_exists(from) && platform::item_exists(to)) {
        const QByteArray line = rename_line(from, to);
        if (!spooled.endsWith(line))
            missing.append(line);
    }
    if (!append_to_log(records.log_path, missing))
        qCWarning(lcRename).noquote() << "ERROR appending the lines of an interrupted batch to"
                                      << QFile::decodeName(records.log_path);
}

} // namespace

QString VTRenameJournal::folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Vantler");
}

std::unique_ptr<VTRenameJournal> VTRenameJournal::begin(const std::vector<Pair>& planned,
                                                        const QString& log_path) {
    const QString dir = folder();
    QDir().mkpath(dir);
    std::unique_ptr<VTRenameJournal> journal(new VTRenameJournal());
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        journal->path_ =
            dir + QStringLiteral("/batch-%1-%2.journal")
                      .arg(::getpid())
                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        fd = ::open(QFile::encodeName(journal->path_).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        qCWarning(lcRename).noquote()
            << "ERROR creating the batch journal in" << dir << ":" << std::strerror(errno);
        return nullptr;
    }
    journal->fd_ = fd;
    // Held while the batch runs: a start meanwhile leaves the journal alone.
    ::flock(fd, LOCK_EX);
    auto fail = [&](const char* what) {
        qCWarning(lcRename).noquote() << "ERROR" << what << "the batch journal" << journal->path_
                                      << ":" << std::strerror(errno);
        ::unlink(QFile::encodeName(journal->path_).constData());
        return nullptr;
    };

    quint64 capacity = 0;
    if (!log_path.isEmpty()) {
        // Reserved on disk, so that writing into the mapping never meets a full disk.
        capacity = kSpoolCapacity;
        if (::posix_fallocate(fd, 0, off_t(kSpoolOffset + capacity)) != 0)
            capacity = 0;
    }
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.spool_offset = kSpoolOffset;
    header.spool_capacity = capacity;
    header.records_offset = kSpoolOffset + capacity;
    QByteArray head(qsizetype(kSpoolOffset), '\0');
    std::memcpy(head.data(), &header, sizeof header);
    if (!write_all_at(fd, head.constData(), quint64(head.size()), 0))
        return fail("writing");

    // The plan, folder by folder (a batch's items mostly share theirs).
    QByteArray records;
    if (!log_path.isEmpty()) {
        records.append(kLogPath);
        add_field(records, QFile::encodeName(log_path));
    }
    // File names are UTF-8 here, as the program encodes every path.
    QStringView current_folder;
    bool first = true;
    for (const Pair& pair : planned) {
        const qsizetype slash = pair.from.lastIndexOf(QLatin1Char('/'));
        const QStringView from_folder = QStringView(pair.from).left(std::max<qsizetype>(slash, 0));
        if (first || from_folder != current_folder) {
            current_folder = from_folder;
            first = false;
            records.append(kFolder);
            add_field(records, from_folder.toUtf8());
        }
        records.append(kPlanned);
        records.append(QStringView(pair.from).mid(slash + 1).toUtf8()).append('\0');
        records.append(platform::last_path_component_view(pair.to).toUtf8()).append('\0');
    }
    journal->records_end_ = header.records_offset;
    if (!write_all_at(fd, records.constData(), quint64(records.size()), journal->records_end_))
        return fail("writing");
    journal->records_end_ += quint64(records.size());
    // The one sync of the batch: the plan is on disk before anything is renamed.
    if (::fdatasync(fd) != 0)
        return fail("syncing");

    journal->map_size_ = kSpoolOffset + capacity;
    void* map = ::mmap(nullptr, journal->map_size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return fail("mapping");
    journal->map_ = static_cast<char*>(map);
    auto* mapped = reinterpret_cast<Header*>(journal->map_);
    journal->in_flight_index_ = &mapped->in_flight_index;
    if (capacity > 0) {
        journal->spool_.data = journal->map_ + kSpoolOffset;
        journal->spool_.capacity = capacity;
        journal->spool_.end = &mapped->spool_end;
        journal->spool_.written = &mapped->spool_written;
        journal->spool_.writing_to = &mapped->writing_to;
        journal->spool_.log_size_before = &mapped->log_size_before;
    }
    return journal;
}

VTRenameJournal::~VTRenameJournal() {
    if (map_)
        ::munmap(map_, map_size_);
    if (fd_ >= 0)
        ::close(fd_);
}

void VTRenameJournal::append_record(const QByteArray& record) {
    if (fd_ < 0)
        return;
    if (write_all_at(fd_, record.constData(), quint64(record.size()), records_end_))
        records_end_ += quint64(record.size());
    else
        qCWarning(lcRename).noquote()
            << "ERROR writing to the batch journal" << path_ << ":" << std::strerror(errno);
}

void VTRenameJournal::will_park(const QString& temporary, const QString& original,
                                const QString& intended) {
    QByteArray record(1, kParked);
    add_field(record, QFile::encodeName(temporary));
    add_field(record, QFile::encodeName(original));
    add_field(record, QFile::encodeName(intended));
    append_record(record);
}

void VTRenameJournal::did_unpark(const QString& temporary) {
    QByteArray record(1, kUnparked);
    add_field(record, QFile::encodeName(temporary));
    append_record(record);
}

void VTRenameJournal::will_rename(const QString& from, const QString& to) {
    if (!map_)
        return;
    auto* header = reinterpret_cast<Header*>(map_);
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (quint64(f.size() + t.size()) > kInFlightRoom) {
        header->in_flight_index = 0;
        return;
    }
    std::memcpy(map_ + kInFlightOffset, f.constData(), std::size_t(f.size()));
    std::memcpy(map_ + kInFlightOffset + f.size(), t.constData(), std::size_t(t.size()));
    header->in_flight_from = quint32(f.size());
    header->in_flight_to = quint32(t.size());
    header->in_flight_index = kInFlightByPaths;
}

void VTRenameJournal::finish() {
    if (fd_ < 0)
        return;
    ::unlink(QFile::encodeName(path_).constData());
    if (map_)
        ::munmap(map_, map_size_);
    map_ = nullptr;
    in_flight_index_ = nullptr;
    spool_ = VTLogSpool{};
    ::close(fd_);
    fd_ = -1;
}

std::vector<VTRenameJournal::Restored> VTRenameJournal::recover() {
    std::vector<Restored> restored;
    const QString dir = folder();
    const QStringList names = QDir(dir).entryList({QStringLiteral("batch-*.journal")},
                                                  QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A batch still running (in another instance) holds its journal.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const QByteArray bytes = read_file_bytes(fd);
        Header header{};
        if (bytes.size() >= qsizetype(kSpoolOffset))
            std::memcpy(static_cast<void*>(&header), bytes.constData(), sizeof header);
        if (bytes.size() < qsizetype(kSpoolOffset) ||
            std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 ||
            header.records_offset > quint64(bytes.size())) {
            // Never got as far as its plan: nothing was renamed under it.
            ::unlink(native.constData());
            ::close(fd);
            continue;
        }
        const Records records = parse_records(bytes, header.records_offset);
        // Every item recovery touches is on a file system that is asked first, once, within a
        // bound: one that does not answer holds up neither the start nor the other items, and
        // its items stay as they are, with the journal, for the next start.
        QStringList touched;
        for (const auto& parked : records.parked)
            touched.append(QFile::decodeName(parked.first));
        for (const auto& planned : records.planned)
            touched.append(QFile::decodeName(planned.first));
        platform::FileSystemAnswers answers;
        answers.ask(touched);
        bool left_unsettled = false;
        if (std::all_of(records.planned.begin(), records.planned.end(), [&](const auto& planned) {
                return answers.answers(QFile::decodeName(planned.first));
            }))
            recover_log(bytes, header, records);
        else
            left_unsettled = true;
        QByteArray lines;
        for (const auto& [temporary_bytes, names] : records.parked) {
            const QString temporary = QFile::decodeName(temporary_bytes);
            if (!answers.answers(temporary)) {
                qCWarning(lcRename).noquote()
                    << "The file system of" << temporary << "does not answer; it stays there "
                    << "until the next start";
                left_unsettled = true;
                continue;
            }
            if (!platform::item_exists(temporary))
                continue;
            const QString original = QFile::decodeName(names.first);
            const QString intended = QFile::decodeName(names.second);
            const QString now_at = put_back(temporary, original, intended);
            if (now_at.isEmpty()) {
                qCWarning(lcRename).noquote() << "ERROR putting back" << temporary;
                continue;
            }
            lines.append(rename_line(temporary, now_at));
            restored.push_back(Restored{original, intended, now_at});
        }
        if (!append_to_log(records.log_path, lines))
            qCWarning(lcRename).noquote()
                << "ERROR logging what was put back in" << QFile::decodeName(records.log_path);
        if (!left_unsettled)
            ::unlink(native.constData());
        ::close(fd);
    }
    return restored;
}

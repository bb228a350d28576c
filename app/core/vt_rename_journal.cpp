#include "app/core/vt_rename_journal.h"

#include "app/core/parked_item.h"
#include "app/core/vt_logger.h"
#include "app/lib/logging.h"
#include "platform/mount_table.h"
#include "platform/path_names.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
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
    // Added later: a journal of an older version reads zeros here (a batch, counts unknown).
    quint32 kind;
    // The batch ran to its end and kept the journal for items it could not settle.
    quint32 ended;
    std::atomic<quint64> renamed;
    quint64 total;
};
static_assert(sizeof(Header) <= kPage);
static_assert(std::atomic<quint64>::is_always_lock_free);

constexpr char kLogPath = 'L';
constexpr char kFolder = 'D';
constexpr char kPlanned = 'P';
constexpr char kParked = 'K';
constexpr char kUnparked = 'U';
// Recovery's own steps, so that a recovery stopped in turn is taken up where it was: the
// interrupted batch's missing log lines (with the log's size before they were appended), an
// item about to be put back at a name (with its identity), a put-back's log line, and a
// recovery that kept the journal for items it could not put back.
constexpr char kLogRecovered = 'R';
constexpr char kTrying = 'T';
constexpr char kAppending = 'A';
constexpr char kKept = 'X';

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

struct Records {
    QByteArray log_path;
    std::vector<std::pair<QByteArray, QByteArray>> planned;
    // Temporary path → original and intended paths, in the order parked: those still there.
    std::vector<std::pair<QByteArray, std::pair<QByteArray, QByteArray>>> parked;
    // Every park noted, by temporary path.
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> names;
    // What earlier recoveries did.
    bool log_recovered = false;
    quint64 renamed_before_recovery = 0;
    struct Append {
        QByteArray temporary; // empty: the batch's own missing lines
        quint64 log_size_before = 0;
        QByteArray bytes;
    };
    // The last log write a recovery began: every earlier one was done before it.
    std::optional<Append> last_append;
    struct Try {
        QByteArray target;
        platform::ItemId id;
        bool has_id = false;
    };
    std::map<QByteArray, Try> tries;
    // Items put back since the journal was last kept (or ever), by temporary path.
    std::vector<QByteArray> put_back;
    int kept = 0;
    // The end of the last whole record.
    qsizetype end = 0;
};

Records parse_records(const QByteArray& bytes, quint64 from) {
    Records records;
    QByteArray folder;
    qsizetype at = qsizetype(from);
    records.end = at;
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
        QByteArray a, b, c, d, e;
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
            records.names[a] = std::make_pair(b, c);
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
        } else if (tag == kLogRecovered) {
            if (!field(a) || !field(b) || !field(c))
                break;
            records.log_recovered = true;
            records.renamed_before_recovery = b.toULongLong();
            records.last_append = Records::Append{QByteArray(), a.toULongLong(), c};
        } else if (tag == kTrying) {
            if (!field(a) || !field(b) || !field(c) || !field(d) || !field(e))
                break;
            Records::Try t;
            t.target = b;
            t.has_id = !c.isEmpty();
            t.id.device = dev_t(c.toULongLong());
            t.id.inode = ino_t(d.toULongLong());
            t.id.birth = e.toLongLong();
            records.tries[a] = t;
        } else if (tag == kAppending) {
            if (!field(a) || !field(b) || !field(c))
                break;
            records.last_append = Records::Append{a, b.toULongLong(), c};
            records.put_back.push_back(a);
        } else if (tag == kKept) {
            if (!field(a))
                break;
            ++records.kept;
            // What was put back before was told then.
            records.put_back.clear();
        } else {
            // A record cut short by the kill, or zeros past the last one.
            break;
        }
        records.end = at;
    }
    return records;
}

// What a stopped batch's journal holds that its log lacks: the lines its writer had not
// written, and the line of a rename that happened just before the stop. `in_flight_done`: that
// rename was one of the plan's, and the disk shows it done.
QByteArray missing_log_lines(const QByteArray& bytes, const Header& header, const Records& records,
                             bool* in_flight_done) {
    *in_flight_done = false;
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
        // A batch's renames by paths park an item, or give a parked one its new name; an
        // undo's are its renames.
        const bool to_temporary =
            platform::last_path_component(to).startsWith(QLatin1String(".vantler-swap-"));
        const auto parked = records.names.find(QFile::encodeName(from));
        *in_flight_done =
            header.in_flight_index != kInFlightByPaths ||
            (header.kind != quint32(VTRenameJournal::Kind::Batch) && !to_temporary) ||
            (parked != records.names.end() && parked->second.second == QFile::encodeName(to));
        const QByteArray line = rename_line(from, to);
        if (!records.log_path.isEmpty() && !spooled.endsWith(line))
            missing.append(line);
    }
    if (records.log_path.isEmpty())
        missing.clear();
    return missing;
}

qint64 file_size(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// How much of `bytes` the log holds from `offset` on: a write stopped part way through left a
// beginning of them, one that never happened (or whose place other lines took) none.
qsizetype already_in_log(const QByteArray& log_path, quint64 offset, const QByteArray& bytes) {
    const int fd = ::open(log_path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return 0;
    QByteArray there(bytes.size(), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < there.size()) {
        const ssize_t n =
            ::pread(fd, there.data() + got, std::size_t(there.size() - got), off_t(offset) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    qsizetype same = 0;
    while (same < got && there.at(same) == bytes.at(same))
        ++same;
    return same;
}

} // namespace

QString VTRenameJournal::folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Vantler");
}

std::unique_ptr<VTRenameJournal> VTRenameJournal::begin(const std::vector<Pair>& planned,
                                                        const QString& log_path, Kind kind,
                                                        quint64 total, QString* why) {
    const QString dir = folder();
    errno = 0;
    if (!QDir().mkpath(dir) && errno == 0)
        errno = ENOTDIR;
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
        const int error = errno != 0 ? errno : EIO;
        qCWarning(lcRename).noquote()
            << "ERROR creating the batch journal in" << dir << ":" << std::strerror(error);
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
        return nullptr;
    }
    journal->fd_ = fd;
    // Held while the batch runs: a start meanwhile leaves the journal alone.
    ::flock(fd, LOCK_EX);
    auto fail = [&](const char* what) {
        const int error = errno != 0 ? errno : EIO;
        qCWarning(lcRename).noquote() << "ERROR" << what << "the batch journal" << journal->path_
                                      << ":" << std::strerror(error);
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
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
    header.kind = quint32(kind);
    header.total = total > 0 ? total : quint64(planned.size());
    QByteArray head(qsizetype(kSpoolOffset), '\0');
    std::memcpy(head.data(), &header, sizeof header);
    errno = 0;
    if (!write_all_at(fd, head.constData(), quint64(head.size()), 0)) {
        if (errno == 0)
            errno = ENOSPC;
        return fail("writing");
    }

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
    errno = 0;
    if (!write_all_at(fd, records.constData(), quint64(records.size()), journal->records_end_)) {
        if (errno == 0)
            errno = ENOSPC;
        return fail("writing");
    }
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
    journal->renamed_ = &mapped->renamed;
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
    parked_.push_back(temporary);
}

void VTRenameJournal::did_unpark(const QString& temporary) {
    QByteArray record(1, kUnparked);
    add_field(record, QFile::encodeName(temporary));
    append_record(record);
    const auto it = std::find(parked_.rbegin(), parked_.rend(), temporary);
    if (it != parked_.rend())
        parked_.erase(std::next(it).base());
}

void VTRenameJournal::count_renamed(qint64 delta) {
    if (renamed_)
        renamed_->fetch_add(quint64(delta), std::memory_order_relaxed);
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

bool VTRenameJournal::finish() {
    if (fd_ < 0)
        return true;
    const bool settled = parked_.empty();
    if (settled) {
        ::unlink(QFile::encodeName(path_).constData());
    } else {
        // An item is still under a temporary name: the journal stays, for the next start.
        if (map_)
            reinterpret_cast<Header*>(map_)->ended = 1;
        for (const QString& temporary : parked_)
            qCWarning(lcRename).noquote()
                << "ERROR: left under a temporary name:" << temporary << "; kept" << path_;
        if (map_)
            ::msync(map_, kPage, MS_SYNC);
        ::fdatasync(fd_);
    }
    if (map_)
        ::munmap(map_, map_size_);
    map_ = nullptr;
    in_flight_index_ = nullptr;
    renamed_ = nullptr;
    spool_ = VTLogSpool{};
    ::close(fd_);
    fd_ = -1;
    return settled;
}

namespace {

// One stopped journal, open and locked: its records, and the appends of recovery's own.
class RecoveredJournal {
public:
    RecoveredJournal(int fd, const QByteArray& path, QByteArray bytes, const Header& header)
        : fd_(fd), path_(path), bytes_(std::move(bytes)), header_(header),
          records_(parse_records(bytes_, header.records_offset)) {
        // What a stopped write left past the last whole record goes, so that what follows is
        // read back.
        end_ = quint64(records_.end);
        if (quint64(bytes_.size()) > end_ && ::ftruncate(fd_, off_t(end_)) != 0)
            qCWarning(lcRename).noquote()
                << "ERROR trimming the batch journal" << QFile::decodeName(path_) << ":"
                << std::strerror(errno);
    }

    void run(VTRenameJournal::Recovery& recovery) {
        VTRenameJournal::Found found;
        found.kind = header_.kind <= quint32(VTRenameJournal::Kind::Redo)
                         ? VTRenameJournal::Kind(header_.kind)
                         : VTRenameJournal::Kind::Batch;
        found.ended = header_.ended != 0;
        found.seen_before = records_.kept > 0 || records_.log_recovered;
        found.total = header_.total > 0 ? header_.total : quint64(records_.planned.size());
        found.log_path = QFile::decodeName(records_.log_path);
        quint64 renamed = header_.renamed.load();

        // Every item recovery touches is on a file system that is asked first, once, within a
        // bound: one that does not answer holds up neither the start nor the other items, and
        // its items stay as they are, with the journal, for the next start.
        QStringList touched;
        for (const auto& parked : records_.parked)
            touched.append(QFile::decodeName(parked.first));
        for (const auto& planned : records_.planned)
            touched.append(QFile::decodeName(planned.first));
        platform::FileSystemAnswers answers;
        answers.ask(touched);
        const bool every_planned_answers =
            std::all_of(records_.planned.begin(), records_.planned.end(),
                        [&](const auto& p) { return answers.answers(QFile::decodeName(p.first)); });

        // The log first, once: the lines the batch had not written. Which of them are missing
        // is read off the disk, so it waits for a start at which every disk answers.
        if (!every_planned_answers) {
            qCWarning(lcRename).noquote()
                << "A disk of the stopped batch" << QFile::decodeName(path_)
                << "does not answer; its log is completed at a later start";
            ++left_;
            renamed_before_ = renamed;
        } else if (!records_.log_recovered) {
            bool in_flight_done = false;
            QByteArray missing = missing_log_lines(bytes_, header_, records_, &in_flight_done);
            if (in_flight_done)
                ++renamed;
            begin_append(kLogRecovered, QByteArray(), renamed, missing);
            renamed_before_ = renamed;
        } else {
            renamed_before_ = records_.renamed_before_recovery;
            // A write of an earlier recovery that may not have reached its end.
            finish_append(*records_.last_append);
            if (!records_.last_append->temporary.isEmpty())
                note(kUnparked, {records_.last_append->temporary});
        }
        quint64 renamed_now = renamed_before_;

        // Items put back by a recovery stopped before it told anyone.
        for (const QByteArray& temporary : records_.put_back) {
            const auto t = records_.tries.find(temporary);
            const auto names = records_.names.find(temporary);
            if (t == records_.tries.end() || names == records_.names.end())
                continue;
            add_restored(recovery, names->second, QFile::decodeName(t->second.target),
                         &renamed_now);
        }

        for (const auto& [temporary_bytes, names] : records_.parked) {
            if (std::find(records_.put_back.begin(), records_.put_back.end(), temporary_bytes) !=
                    records_.put_back.end() &&
                records_.last_append && records_.last_append->temporary == temporary_bytes)
                continue; // settled just above
            const QString temporary = QFile::decodeName(temporary_bytes);
            const QString original = QFile::decodeName(names.first);
            const QString intended = QFile::decodeName(names.second);
            if (!answers.answers(temporary)) {
                qCWarning(lcRename).noquote()
                    << "The file system of" << temporary
                    << "does not answer; it stays there until the next start";
                recovery.left.push_back(VTRenameJournal::Left{
                    original, intended, temporary,
                    QCoreApplication::translate("VTRenameJournal",
                                                "The disk it is on does not respond.")});
                ++left_;
                continue;
            }
            if (!platform::item_exists(temporary)) {
                // Moved by an earlier recovery stopped before it logged it, or by its batch
                // before the stop.
                const auto t = records_.tries.find(temporary_bytes);
                if (t == records_.tries.end() || !t->second.has_id)
                    continue;
                const QString target = QFile::decodeName(t->second.target);
                if (platform::item_id(target) != std::optional(t->second.id))
                    continue;
                settle(recovery, temporary, target, names, &renamed_now);
                continue;
            }
            const std::optional<platform::ItemId> id = platform::item_id(temporary);
            int error = 0;
            const QString now_at = put_back_parked_item(
                original, intended,
                [&](const QString& target) {
                    QByteArray device, inode, birth;
                    if (id) {
                        device = QByteArray::number(quint64(id->device));
                        inode = QByteArray::number(quint64(id->inode));
                        birth = QByteArray::number(id->birth);
                    }
                    // Noted before the move, so a recovery stopped now finds where it went.
                    note(kTrying,
                         {temporary_bytes, QFile::encodeName(target), device, inode, birth});
                    return platform::rename_no_replace(temporary, target);
                },
                &error);
            if (now_at.isEmpty()) {
                const QString reason =
                    QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
                qCWarning(lcRename).noquote()
                    << "ERROR putting back" << temporary << "as" << original << ":" << reason;
                recovery.left.push_back(
                    VTRenameJournal::Left{original, intended, temporary, reason});
                ++left_;
                continue;
            }
            settle(recovery, temporary, now_at, names, &renamed_now);
        }
        found.renamed = renamed_now;
        recovery.batches.push_back(found);

        if (left_ == 0) {
            ::unlink(path_.constData());
        } else {
            // Kept, for the next start to try again.
            note(kKept, {QByteArray()});
            ::fdatasync(fd_);
        }
    }

private:
    void add_restored(VTRenameJournal::Recovery& recovery,
                      const std::pair<QByteArray, QByteArray>& names, const QString& now_at,
                      quint64* renamed) {
        const QString intended = QFile::decodeName(names.second);
        // An undo parks an item with no name of its own to go to.
        if (now_at == intended && names.first != names.second)
            ++*renamed;
        recovery.restored.push_back(
            VTRenameJournal::Restored{QFile::decodeName(names.first), intended, now_at});
    }

    void settle(VTRenameJournal::Recovery& recovery, const QString& temporary,
                const QString& now_at, const std::pair<QByteArray, QByteArray>& names,
                quint64* renamed) {
        const QByteArray temporary_bytes = QFile::encodeName(temporary);
        begin_append(kAppending, temporary_bytes, 0, rename_line(temporary, now_at));
        note(kUnparked, {temporary_bytes});
        add_restored(recovery, names, now_at, renamed);
    }

    // Notes the write of `bytes` to the log, then writes them: a start after a stop finds it
    // noted, and writes what the log lacks of it.
    void begin_append(char tag, const QByteArray& temporary, quint64 renamed,
                      const QByteArray& bytes) {
        const qint64 size = records_.log_path.isEmpty() ? -1 : file_size(records_.log_path);
        const QByteArray before = QByteArray::number(std::max<qint64>(size, 0));
        if (tag == kLogRecovered)
            note(tag, {before, QByteArray::number(renamed), bytes});
        else
            note(tag, {temporary, before, bytes});
        // On disk before the log is written, so that no line is written twice.
        ::fdatasync(fd_);
        if (size >= 0 && !append_to_log(records_.log_path, bytes))
            qCWarning(lcRename).noquote() << "ERROR appending the lines of an interrupted batch to"
                                          << QFile::decodeName(records_.log_path);
    }

    void finish_append(const Records::Append& append) {
        if (records_.log_path.isEmpty() || append.bytes.isEmpty())
            return;
        const qsizetype done =
            already_in_log(records_.log_path, append.log_size_before, append.bytes);
        if (!append_to_log(records_.log_path, append.bytes.mid(done)))
            qCWarning(lcRename).noquote() << "ERROR appending the lines of an interrupted batch to"
                                          << QFile::decodeName(records_.log_path);
    }

    void note(char tag, std::initializer_list<QByteArray> fields) {
        QByteArray record(1, tag);
        for (const QByteArray& f : fields)
            add_field(record, f);
        if (write_all_at(fd_, record.constData(), quint64(record.size()), end_))
            end_ += quint64(record.size());
        else
            qCWarning(lcRename).noquote()
                << "ERROR writing to the batch journal" << QFile::decodeName(path_) << ":"
                << std::strerror(errno);
    }

    int fd_;
    QByteArray path_;
    QByteArray bytes_;
    const Header& header_;
    Records records_;
    quint64 end_ = 0;
    quint64 renamed_before_ = 0;
    int left_ = 0;
};

} // namespace

VTRenameJournal::Recovery VTRenameJournal::recover() {
    Recovery recovery;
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
        QByteArray bytes = read_file_bytes(fd);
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
        RecoveredJournal(fd, native, std::move(bytes), header).run(recovery);
        ::close(fd);
    }
    return recovery;
}

#include "app/core/vt_logger.h"

#include "app/core/vt_log_spool.h"

#include "app/lib/logging.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/main_thread.h"
#include "platform/security_scoped_bookmark.h"
#include "platform/user_defaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Write failures are counted by the writer and by the main thread.
std::mutex& failure_mutex() {
    static std::mutex mutex;
    return mutex;
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

QString path_in_bookmark(const QByteArray& data) {
    return platform::path_from_bookmark_data(data);
}

// Resolving fails when nothing is at the stored path any more; staleness is not looked at.
QString resolve_bookmark(const QByteArray& data) {
    const auto resolved = platform::url_by_resolving_bookmark_data(data);
    return resolved ? resolved->url.toLocalFile() : QString();
}

void register_enabled_default() {
    static std::once_flag once;
    std::call_once(once, [] {
        defaults().register_defaults({{VTLogger::VTEnableLoggingKey, false}});
    });
}

} // namespace

VTLogger& VTLogger::sharedLogger() {
    static VTLogger* logger = [] {
        auto* made = new VTLogger();
        return made;
    }();
    return *logger;
}

std::unique_ptr<VTLogger> VTLogger::make_for_testing() {
    return std::unique_ptr<VTLogger>(new VTLogger());
}

VTLogger::VTLogger() {
    register_enabled_default();
    registerDefaultURL();
}

VTLogger::~VTLogger() {
    {
        std::unique_lock lock(mutex_);
        drain_locked(lock);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable())
        writer_.join();
    std::lock_guard lock(mutex_);
    if (logFileHandle_ >= 0)
        ::close(logFileHandle_);
}

QUrl VTLogger::defaultURL() {
    // The user's state folder stands for the Library; the program's folder in it for Logs.
    QString library = qEnvironmentVariable("XDG_STATE_HOME");
    if (library.isEmpty())
        library = QDir::homePath() + QStringLiteral("/.local/state");
    QDir().mkpath(library);
    qCInfo(lcRename).noquote() << "Creating log file in" << library;
    const QString logs = library + QStringLiteral("/Vantler");
    // The folder always exists where the user's Logs folder is standard; here it is made once.
    QDir().mkpath(logs);
    return QUrl::fromLocalFile(logs + QStringLiteral("/Vantler.log"));
}

bool VTLogger::createEmptyFileAtURLIfNotExists(const QUrl& url) {
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        // Never creates missing folders; never truncates.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return QFileInfo::exists(path);
}

QByteArray VTLogger::createBookmarkAtURL(const QUrl& url) {
    if (!createEmptyFileAtURLIfNotExists(url)) {
        qCWarning(lcRename).noquote() << "ERROR creating log file" << url.toString();
        return QByteArray();
    }
    QString error;
    const auto bookmark = platform::bookmark_data_for_url(url, &error);
    if (!bookmark) {
        qCWarning(lcRename).noquote() << "ERROR creating security-scoped bookmark for log file path"
                                      << url.toString() << ":" << error;
        return QByteArray();
    }
    return *bookmark;
}

void VTLogger::registerDefaultURL() {
    // No empty file is left behind while logging is off: the default file is made when logging
    // first needs it, and its bookmark registered then. Until then the location is the default.
    const QUrl url = defaultURL();
    if (!QFileInfo::exists(url.toLocalFile()))
        return;
    const QByteArray bookmark = createBookmarkAtURL(url);
    if (!bookmark.isEmpty())
        defaults().register_defaults({{VTLogFileBookmarkKey, bookmark}});
}

void VTLogger::startup() {
    openLogFile();
}

QUrl VTLogger::URL() {
    const QByteArray data = defaults().data_for_key(VTLogFileBookmarkKey);
    // Neither chosen nor made yet: the default location, where the file will be made.
    if (data.isEmpty())
        return defaultURL();
    const QString path = resolve_bookmark(data);
    if (path.isEmpty()) {
        NotifierAndListener::post_notification(VTLoggerURLDidFailNotification,
                                               static_cast<QObject*>(this));
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

bool VTLogger::setURL(const QUrl& url) {
    const QByteArray bookmark = createBookmarkAtURL(url);
    if (bookmark.isEmpty())
        return false;
    closeLogFile();
    defaults().set_object(VTLogFileBookmarkKey, bookmark);
    openLogFile();
    return true;
}

void VTLogger::revertToDefaultURL() {
    // The stored choice gives way to the default location; its file is made only when logging
    // needs it (so switching logging off here leaves no new empty file).
    closeLogFile();
    defaults().remove_object(VTLogFileBookmarkKey);
    registerDefaultURL();
    openLogFile();
}

QString VTLogger::basename() const {
    const QByteArray data = defaults().data_for_key(VTLogFileBookmarkKey);
    if (data.isEmpty())
        return defaultURL().fileName();
    const QString path = path_in_bookmark(data);
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

bool VTLogger::isEnabled() const {
    const quint64 generation = defaults().generation();
    const quint64 cached = enabled_cache_.load(std::memory_order_relaxed);
    if (cached >> 1 == generation)
        return cached & 1;
    // Read after the generation: a change in between only makes the next call read again.
    const bool enabled = defaults().bool_for_key(VTEnableLoggingKey);
    enabled_cache_.store(generation << 1 | quint64(enabled), std::memory_order_relaxed);
    return enabled;
}

void VTLogger::setEnabled(bool enabled) {
    defaults().set_bool(VTEnableLoggingKey, enabled);
    if (enabled)
        openLogFile();
    Q_EMIT enabledChanged(enabled);
}

void VTLogger::openLogFile() {
    {
        std::lock_guard lock(mutex_);
        if (logFileHandle_ >= 0)
            return;
    }
    // While logging is off nothing is opened, so no file is made; switching it on opens it.
    if (!isEnabled())
        return;
    const bool was_default = defaults().data_for_key(VTLogFileBookmarkKey).isEmpty();
    const QUrl url = URL();
    if (!url.isEmpty())
        platform::start_accessing_security_scoped_resource(url);
    if (!createEmptyFileAtURLIfNotExists(url))
        qCWarning(lcRename).noquote() << "ERROR: creating log file" << url.toString();
    const QString path = url.toLocalFile();
    // Opened without blocking (a named pipe without a reader would stall every rename) and
    // kept only when it is a regular file.
    int fd = path.isEmpty() ? -1
                            : ::open(QFile::encodeName(path).constData(),
                                     O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    int error = path.isEmpty() ? ENOENT : errno;
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            fd = -1;
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (fd < 0) {
        qCWarning(lcRename).noquote()
            << "ERROR opening log file URL" << url.toString() << ":" << std::strerror(error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (logFileHandle_ >= 0) {
            ::close(fd);
        } else {
            logFileHandle_ = fd;
            open_path_ = path;
        }
    }
    if (was_default)
        registerDefaultURL();
}

void VTLogger::closeLogFile() {
    {
        std::unique_lock lock(mutex_);
        if (logFileHandle_ < 0)
            return;
        // What was handed over goes to the file it was logged for.
        drain_locked(lock);
        ::close(logFileHandle_);
        logFileHandle_ = -1;
        open_path_.clear();
    }
    const QUrl url = URL();
    if (!url.isEmpty())
        platform::stop_accessing_security_scoped_resource(url);
}

void VTLogger::log(const QString& line) {
    if (!isEnabled())
        return;
    log_utf8(line.toUtf8());
}

void VTLogger::log_utf8(QByteArrayView line) {
    if (!isEnabled())
        return;
    std::unique_lock lock(mutex_);
    if (logFileHandle_ < 0) {
        // Logging may have been switched on through the settings alone.
        lock.unlock();
        openLogFile();
        lock.lock();
        if (logFileHandle_ < 0)
            return;
    }
    if (platform::is_main_thread()) {
        // After whatever a batch handed over, in order.
        drain_locked(lock);
        QByteArray bytes;
        bytes.reserve(line.size() + 1);
        bytes.append(line).append('\n');
        write_locked(bytes);
        return;
    }
    const bool first = pending_.isEmpty() && !has_spooled_locked();
    if (spool_ && !spool_full_) {
        // A ring: what the writer has written makes room again.
        const quint64 end = spool_->end->load(std::memory_order_relaxed);
        const quint64 size = quint64(line.size()) + 1;
        if (end + size - spool_->written->load(std::memory_order_acquire) <= spool_->capacity) {
            const quint64 at = end % spool_->capacity;
            const quint64 first_part =
                std::min<quint64>(quint64(line.size()), spool_->capacity - at);
            std::memcpy(spool_->data + at, line.data(), std::size_t(first_part));
            std::memcpy(spool_->data, line.data() + first_part,
                        std::size_t(quint64(line.size()) - first_part));
            spool_->data[(end + quint64(line.size())) % spool_->capacity] = '\n';
            spool_->end->store(end + size, std::memory_order_release);
        } else {
            // The writer is far behind: the rest of the batch's lines wait in memory, after
            // those in the ring.
            spool_full_ = true;
        }
    }
    // Straight into what the writer takes next: a batch makes no copy of its lines of its own.
    if (!spool_ || spool_full_)
        pending_.append(line).append('\n');
    if (!writer_.joinable())
        writer_ = std::thread([this] { run_writer(); });
    // The writer is woken only when it sleeps with nothing to do, or when much has gathered:
    // waking it for every line would cost the batch a system call per rename.
    const bool wake = (first && writer_idle_) || pending_.size() >= 64 * 1024 ||
                      (spool_ && spool_->end->load(std::memory_order_relaxed) -
                                         spool_->written->load(std::memory_order_relaxed) >=
                                     64 * 1024);
    lock.unlock();
    if (wake)
        wake_.notify_one();
}

void VTLogger::flush() {
    std::unique_lock lock(mutex_);
    drain_locked(lock);
}

bool VTLogger::has_spooled_locked() const {
    return spool_ && spool_->end->load(std::memory_order_acquire) !=
                         spool_->written->load(std::memory_order_relaxed);
}

void VTLogger::drain_locked(std::unique_lock<std::mutex>& lock) {
    if (pending_.isEmpty() && !has_spooled_locked() && !writing_)
        return;
    write_now_ = true;
    wake_.notify_one();
    drained_.wait(lock, [this] {
        return (pending_.isEmpty() && !has_spooled_locked() && !writing_) || !writer_.joinable();
    });
    write_now_ = false;
}

void VTLogger::write_locked(const QByteArray& bytes) {
    write_all(logFileHandle_, bytes);
}

int VTLogger::write_all(int fd, QByteArrayView bytes) {
    // Whole lines on an append descriptor: lines stay whole and in order.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            // The lines not written (a line cut short counts as lost too).
            const QByteArrayView rest = bytes.sliced(done);
            const quint64 lines = quint64(std::count(rest.begin(), rest.end(), '\n'));
            std::lock_guard<std::mutex> guard(failure_mutex());
            if (lost_lines_ == 0) {
                failure_error_ = error;
                qCWarning(lcRename).noquote()
                    << "ERROR writing to the rename log:" << std::strerror(error);
            }
            lost_lines_ += std::max<quint64>(lines, 1);
            return error;
        }
        done += written;
    }
    return 0;
}

void VTLogger::set_spool(VTLogSpool* spool) {
    std::unique_lock lock(mutex_);
    drain_locked(lock);
    spool_ = spool;
    spool_full_ = false;
}

QString VTLogger::open_path() const {
    std::lock_guard lock(mutex_);
    return logFileHandle_ >= 0 ? open_path_ : QString();
}

std::optional<VTLogger::WriteFailure> VTLogger::take_write_failure() {
    std::lock_guard<std::mutex> guard(failure_mutex());
    if (lost_lines_ == 0)
        return std::nullopt;
    const WriteFailure failure{failure_error_, lost_lines_};
    lost_lines_ = 0;
    failure_error_ = 0;
    return failure;
}

void VTLogger::run_writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        writer_idle_ = true;
        wake_.wait(lock,
                   [this] { return !pending_.isEmpty() || has_spooled_locked() || stopping_; });
        writer_idle_ = false;
        if (stopping_ && pending_.isEmpty() && !has_spooled_locked())
            return;
        // A moment for the lines that follow, so that they go in one write.
        wake_.wait_for(lock, kWriteInterval, [this] {
            return write_now_ || stopping_ || pending_.size() >= 64 * 1024 ||
                   (spool_ && spool_->end->load(std::memory_order_relaxed) -
                                      spool_->written->load(std::memory_order_relaxed) >=
                                  64 * 1024);
        });
        VTLogSpool* const spool = spool_;
        const quint64 from = spool ? spool->written->load(std::memory_order_relaxed) : 0;
        const quint64 to = spool ? spool->end->load(std::memory_order_acquire) : 0;
        const QByteArray bytes = std::exchange(pending_, QByteArray());
        const int fd = logFileHandle_;
        // Written without the lock, so that a batch handing over its next line never waits for
        // the disk; the descriptor stays open meanwhile (closing waits until this is written).
        writing_ = true;
        lock.unlock();
        if (fd >= 0 && to > from) {
            // Noted before the write, so that after a kill the next start tells what of it
            // reached the log.
            struct stat st {};
            spool->log_size_before->store(::fstat(fd, &st) == 0 ? quint64(st.st_size) : 0);
            spool->writing_to->store(to);
            const quint64 at = from % spool->capacity;
            const quint64 first_part = std::min(to - from, spool->capacity - at);
            if (write_all(fd, QByteArrayView(spool->data + at, qsizetype(first_part))) == 0 &&
                first_part < to - from)
                write_all(fd, QByteArrayView(spool->data, qsizetype(to - from - first_part)));
        }
        if (spool) {
            spool->written->store(to);
            spool->writing_to->store(0);
        }
        if (fd >= 0 && !bytes.isEmpty())
            write_all(fd, bytes);
        lock.lock();
        writing_ = false;
        drained_.notify_all();
    }
}

namespace {

// Characters written as an escape: those that would end or split a record (a line feed, a
// carriage return and the other line breaks), the escape character itself, other control
// characters, and the format characters that make a name read differently from what it is
// (direction overrides and isolates, invisible marks).
bool needs_escape(char32_t u) {
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
        return true;
    switch (u) {
    case U'"':
    case U'\\':
    case 0x061C: // Arabic letter mark
    case 0x200B: // zero width space
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0xFEFF: // zero width no-break space
        return true;
    default:
        break;
    }
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

void append_escape(QByteArray& line, char32_t u) {
    switch (u) {
    case U'"':
        line.append("\\\"");
        return;
    case U'\\':
        line.append("\\\\");
        return;
    case U'\n':
        line.append("\\n");
        return;
    case U'\r':
        line.append("\\r");
        return;
    case U'\t':
        line.append("\\t");
        return;
    default:
        break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(u));
    line.append(hex);
}

void append_utf8(QByteArray& line, char32_t u) {
    if (u < 0x80) {
        line.append(char(u));
    } else if (u < 0x800) {
        line.append(char(0xC0 | (u >> 6)));
        line.append(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        line.append(char(0xE0 | (u >> 12)));
        line.append(char(0x80 | ((u >> 6) & 0x3F)));
        line.append(char(0x80 | (u & 0x3F)));
    } else {
        line.append(char(0xF0 | (u >> 18)));
        line.append(char(0x80 | ((u >> 12) & 0x3F)));
        line.append(char(0x80 | ((u >> 6) & 0x3F)));
        line.append(char(0x80 | (u & 0x3F)));
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void VTLogger::append_quoted(QByteArray& line, const QString& text) {
    // In UTF-8 every character escaped here but the format characters is one byte, never part
    // of another character. A path of printable ASCII alone, the common one, is narrowed at once.
    line.append('"');
    const qsizetype at = line.size();
    // Room for the most an ASCII path can take: every character a two-character escape.
    line.resize(at + 2 * text.size());
    char* out = line.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u < 0x20 || u == 0x7F) {
            line.resize(at);
            for (const char32_t wide : text.toUcs4()) {
                if (needs_escape(wide))
                    append_escape(line, wide);
                else
                    append_utf8(line, wide);
            }
            line.append('"');
            return;
        }
        if (u == u'"' || u == u'\\')
            *out++ = '\\';
        *out++ = char(u);
    }
    line.resize(out - line.constData());
    line.append('"');
}

std::optional<QString> VTLogger::read_quoted(QByteArrayView line, qsizetype& at) {
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    QByteArray utf8;
    for (qsizetype i = at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            at = i + 1;
            return QString::fromUtf8(utf8);
        }
        if (c == '\n' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            utf8.append(c);
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case '"':
        case '\\':
            utf8.append(line[i]);
            break;
        case 'n':
            utf8.append('\n');
            break;
        case 'r':
            utf8.append('\r');
            break;
        case 't':
            utf8.append('\t');
            break;
        case 'u': {
            if (i + 4 >= line.size())
                return std::nullopt;
            char32_t u = 0;
            for (int k = 1; k <= 4; ++k) {
                const int v = hex_value(line[i + k]);
                if (v < 0)
                    return std::nullopt;
                u = u * 16 + char32_t(v);
            }
            append_utf8(utf8, u);
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> VTLogger::read_rename_line(QByteArrayView line) {
    if (!line.startsWith("RENAME "))
        return std::nullopt;
    qsizetype at = 7;
    std::optional<QString> from = read_quoted(line, at);
    if (!from || !line.sliced(at).startsWith(" TO "))
        return std::nullopt;
    at += 4;
    std::optional<QString> to = read_quoted(line, at);
    if (!to || at != line.size())
        return std::nullopt;
    return std::pair{*from, *to};
}

void VTLogger::append_rename_line(QByteArray& line, const QString& from, const QString& to) {
    line.append("RENAME ");
    append_quoted(line, from);
    line.append(" TO ");
    append_quoted(line, to);
}

QByteArray VTLogger::folder_line(const char* verb, const QString& path) {
    QByteArray line(verb);
    line.append(' ');
    append_quoted(line, path);
    return line;
}

bool VTLogger::is_open_for_testing() const {
    std::lock_guard lock(mutex_);
    return logFileHandle_ >= 0;
}

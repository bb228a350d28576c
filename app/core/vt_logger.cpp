#include "app/core/vt_logger.h"

#include "app/lib/logging.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/main_thread.h"
#include "platform/security_scoped_bookmark.h"
#include "platform/user_defaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
        if (logFileHandle_ >= 0)
            ::close(fd);
        else
            logFileHandle_ = fd;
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
    const bool first = pending_.isEmpty();
    // Straight into what the writer takes next: a batch makes no copy of its lines of its own.
    pending_.append(line).append('\n');
    if (!writer_.joinable())
        writer_ = std::thread([this] { run_writer(); });
    // The writer is woken only when it sleeps with nothing to do, or when much has gathered:
    // waking it for every line would cost the batch a system call per rename.
    const bool wake = (first && writer_idle_) || pending_.size() >= 64 * 1024;
    lock.unlock();
    if (wake)
        wake_.notify_one();
}

void VTLogger::flush() {
    std::unique_lock lock(mutex_);
    drain_locked(lock);
}

void VTLogger::drain_locked(std::unique_lock<std::mutex>& lock) {
    if (pending_.isEmpty() && !writing_)
        return;
    write_now_ = true;
    wake_.notify_one();
    drained_.wait(lock,
                  [this] { return (pending_.isEmpty() && !writing_) || !writer_.joinable(); });
    write_now_ = false;
}

void VTLogger::write_locked(const QByteArray& bytes) {
    write_all(logFileHandle_, bytes);
}

void VTLogger::write_all(int fd, const QByteArray& bytes) {
    // Whole lines on an append descriptor: lines stay whole and in order.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            qCWarning(lcRename).noquote() << "ERROR writing to the rename log:"
                                          << std::strerror(written < 0 ? errno : ENOSPC);
            return;
        }
        done += written;
    }
}

void VTLogger::run_writer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        writer_idle_ = true;
        wake_.wait(lock, [this] { return !pending_.isEmpty() || stopping_; });
        writer_idle_ = false;
        if (stopping_ && pending_.isEmpty())
            return;
        // A moment for the lines that follow, so that they go in one write.
        wake_.wait_for(lock, kWriteInterval,
                       [this] { return write_now_ || stopping_ || pending_.size() >= 64 * 1024; });
        const QByteArray bytes = std::exchange(pending_, QByteArray());
        const int fd = logFileHandle_;
        // Written without the lock, so that a batch handing over its next line never waits for
        // the disk; the descriptor stays open meanwhile (closing waits until this is written).
        writing_ = true;
        lock.unlock();
        if (fd >= 0)
            write_all(fd, bytes);
        lock.lock();
        writing_ = false;
        drained_.notify_all();
    }
}

bool VTLogger::is_open_for_testing() const {
    std::lock_guard lock(mutex_);
    return logFileHandle_ >= 0;
}

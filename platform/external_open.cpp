/*
 * Passes files named on the command line from a newly started program to one already running for
 * the same user. Arguments become file URLs, which travel with the activation data as NUL-ended
 * records over a local socket; ExternalOpenServer collects the records, answers "ok" and emits the
 * URLs. hand_off does the sending side with blocking waits, while PendingHandOff does it from the
 * event loop and retries until it is answered. ProgramLock is a separate file lock that one
 * process at a time can hold, and bring_forward uses the activation data to raise a window.
 */
#include "platform/external_open.h"

#include "platform/logging.h"
#include "platform/path_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Every message ends with an empty record: two NUL bytes in a row (or one at the start).
const QByteArray kEnd = QByteArray("\0", 1);
const QByteArray kTokenRecord = QByteArrayLiteral("activation-token:");
const QByteArray kStartupIdRecord = QByteArrayLiteral("startup-id:");
constexpr qint64 kMaxMessageBytes = 64LL * 1024 * 1024;

// The kernel supplies the peer's user id, so it does not depend on anything the peer sends. A
// socket whose credentials cannot be read counts as another user's.
bool peer_is_same_user(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}
} // namespace

namespace {

// A file URL of the absolute path `bytes`, cleaned of "." and ".." and repeated slashes. The
// cleaning works on the bytes through Latin-1, which maps each byte to one character and back.
QUrl clean_file_url(const QByteArray& bytes) {
    // For example "/a/./b//c/../d" becomes "/a/b/d".
    const QByteArray clean = QDir::cleanPath(QString::fromLatin1(bytes)).toLatin1();
    if (const std::optional<QString> text = utf8_text(clean))
        return QUrl::fromLocalFile(*text);
    return file_url_from_bytes(clean);
}

} // namespace

QList<QUrl> urls_from_arguments(const QList<QByteArray>& arguments_after_program,
                                const QString& working_dir) {
    QList<QUrl> out;
    for (const QByteArray& argument : arguments_after_program) {
        if (argument.isEmpty())
            continue;
        QByteArray path = argument;
        if (argument.startsWith("file://")) {
            // Bytes beyond ASCII are taken as the bytes they are, not as UTF-8 text.
            QByteArray encoded;
            // A raw byte E9 becomes "%e9". Bytes from 80 up always give two hex digits, so no
            // padding is needed, and escapes already in the argument stay as they are.
            for (const char c : argument) {
                if (static_cast<unsigned char>(c) < 0x80)
                    encoded += c;
                else
                    encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16);
            }
            const QUrl url = QUrl::fromEncoded(encoded);
            if (!url.isLocalFile())
                continue;
            // A file of another computer goes on as its URL, for the add to refuse and tell of.
            if (!is_local_host(url.host())) {
                out.append(url);
                continue;
            }
            path = local_path_bytes(url);
        }
        if (path.isEmpty())
            continue;
        // Only arguments without a leading "/" depend on the working folder: "../b.csv" given in
        // /home/u/a becomes /home/u/b.csv once cleaned.
        if (!path.startsWith('/'))
            path = QFile::encodeName(working_dir) + '/' + path;
        out.append(clean_file_url(path));
    }
    return out;
}

// Puts the activation records first, then one record per file, then the empty record. Files /a and
// /b without activation data give "/a\0/b\0\0", and an empty list gives a lone "\0", which is
// still a complete message. A URL must not yield an empty record, as that would end the message
// early.
QByteArray make_hand_off_message(const QList<QUrl>& urls, const Activation& activation) {
    QByteArray m;
    // A NUL byte cannot be in an environment variable: the records stay whole.
    if (!activation.activation_token.isEmpty())
        m += kTokenRecord + activation.activation_token + '\0';
    if (!activation.startup_id.isEmpty())
        m += kStartupIdRecord + activation.startup_id + '\0';
    for (const QUrl& url : urls) {
        // Files of this machine travel as raw path bytes, so names that are not UTF-8 survive;
        // other URLs travel encoded.
        m += is_file_url_of_this_machine(url) ? local_path_bytes(url) : url.toEncoded();
        m += '\0';
    }
    m += '\0';
    return m;
}

// Can be run on a message that is still arriving: bytes after the last NUL are ignored and
// *complete stays false until the empty record is found. The URLs returned before then are only a
// part, so read_from discards them and parses the whole buffer again when more has come.
QList<QUrl> parse_hand_off_message(const QByteArray& message, bool* complete,
                                   Activation* activation) {
    if (activation)
        *activation = {};
    QList<QUrl> out;
    bool ended = false;
    qsizetype start = 0;
    while (start < message.size()) {
        const qsizetype nul = message.indexOf('\0', start);
        if (nul < 0)
            break;
        const QByteArray rec = message.mid(start, nul - start);
        start = nul + 1;
        if (rec.isEmpty()) {
            ended = true;
            break;
        }
        // Records beyond the limits are passed over rather than ending the loop, so the empty
        // record is still reached and the sender still gets its answer.
        if (rec.size() > ExternalOpenServer::kMaxPathBytes ||
            out.size() >= ExternalOpenServer::kMaxPaths)
            continue;
        if (activation && rec.startsWith(kTokenRecord))
            activation->activation_token = rec.mid(kTokenRecord.size());
        else if (activation && rec.startsWith(kStartupIdRecord))
            activation->startup_id = rec.mid(kStartupIdRecord.size());
        // A name that is not UTF-8 goes on as its bytes, for the add to leave alone and tell of.
        if (rec.startsWith('/'))
            out.append(clean_file_url(rec));
        else if (rec.startsWith("file://"))
            out.append(QUrl::fromEncoded(rec));
    }
    if (complete)
        *complete = ended;
    return out;
}

ExternalOpenServer::ExternalOpenServer(QObject* parent) : QObject(parent) {}

ExternalOpenServer::~ExternalOpenServer() {
    if (server_)
        server_->close();
}

// Both ends work out this path on their own, so they meet only if they see the same environment. A
// runtime folder is used only when it exists and belongs to this user. For user 1000 the name ends
// in "vantler-open-1000".
QString ExternalOpenServer::socket_path() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir() || info.ownerId() != ::getuid()) {
        // No runtime folder: a private one of our own in the cache folder.
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
              QStringLiteral("/vantler-run");
        QDir().mkpath(dir);
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    return dir + QStringLiteral("/vantler-open-") + QString::number(::getuid());
}

// Blocks the caller. The timeout applies to each of the three waits, so with 1000 ms a call can
// take about three seconds. True means that the running program answered, not merely that the
// bytes were sent.
bool ExternalOpenServer::hand_off(const QList<QUrl>& urls, int timeout_ms,
                                  const Activation& activation) {
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(make_hand_off_message(urls, activation));
    if (!socket.waitForBytesWritten(timeout_ms))
        return false;
    // The running program answers once it has taken the paths.
    if (!socket.waitForReadyRead(timeout_ms))
        return false;
    return socket.readAll().startsWith("ok");
}

bool ExternalOpenServer::listen() {
    if (server_ && server_->isListening())
        return true;
    const QString path = socket_path();
    // A socket file outlives a process that crashed, and listening on its path would then fail.
    // Whether a connection succeeds tells a live server from a leftover file, and only a leftover
    // is removed.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;                 // another program of this user is running
        QLocalServer::removeServer(path); // left over from a crash
    }
    server_ = new QLocalServer(this);
    // Must be set before listen, which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path))
        return false;
    connect(server_, &QLocalServer::newConnection, this, &ExternalOpenServer::accept_connection);
    return true;
}

bool ExternalOpenServer::is_listening() const {
    return server_ && server_->isListening();
}

void ExternalOpenServer::accept_connection() {
    // Several connections may be waiting when the signal is handled, so the queue is emptied each
    // time.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peer_is_same_user(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_from(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // read here.
        if (socket->bytesAvailable())
            read_from(socket);
    }
}

void ExternalOpenServer::read_from(QLocalSocket* socket) {
    // A message may arrive in pieces. What has come so far is kept on the socket itself, so
    // connections do not mix and the bytes go away with the socket.
    QByteArray buffer = socket->property("platform_buffer").toByteArray();
    buffer += socket->readAll();
    // Bounds the memory that a sender who never ends its message can take up; abort drops the
    // connection without an answer.
    if (buffer.size() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    bool complete = false;
    Activation activation;
    const QList<QUrl> urls = parse_hand_off_message(buffer, &complete, &activation);
    if (!complete) {
        socket->setProperty("platform_buffer", buffer);
        return;
    }
    socket->setProperty("platform_buffer", QByteArray());
    // The answer goes out before the signal, so the sender does not wait for whatever the
    // connected slots do. last_activation_ is also set first, so that those slots find the data
    // belonging to these files.
    socket->write("ok");
    socket->flush();
    last_activation_ = activation;
    Q_EMIT files_opened(urls);
}

// An unset variable gives an empty array, which make_hand_off_message leaves out.
Activation activation_from_environment() {
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

void bring_forward(QWindow* window, const Activation& activation) {
    if (!window)
        return;
    // Wayland's platform takes the token from the environment when the window asks to be
    // activated, and lets it go then; X11's window managers go by the startup id's time stamp.
    if (!activation.activation_token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.activation_token);
    if (!activation.startup_id.isEmpty())
        qputenv("DESKTOP_STARTUP_ID", activation.startup_id);
    qCInfo(lcPlatform).noquote() << "Coming forward"
                                 << (activation.activation_token.isEmpty()
                                         ? QString()
                                         : QStringLiteral("with activation token ") +
                                               QString::fromUtf8(activation.activation_token))
                                 << (activation.startup_id.isEmpty()
                                         ? QString()
                                         : QStringLiteral("with startup id ") +
                                               QString::fromUtf8(activation.startup_id));
    // Has to stand between setting and clearing the variables. They are cleared even when the
    // activation is empty, which also removes values this process was started with.
    window->requestActivate();
    // What is left over would otherwise be handed to a program this one starts.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}

namespace {

QString runtime_lock_path() {
    return QFileInfo(ExternalOpenServer::socket_path()).absolutePath() +
           QStringLiteral("/vantler-") + QString::number(::getuid()) + QStringLiteral(".lock");
}

} // namespace

ProgramLock::ProgramLock() = default;

// Closing the descriptor releases the lock, and the kernel does the same if the process dies. The
// file itself stays, as its existence alone means nothing.
ProgramLock::~ProgramLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString ProgramLock::lock_path() {
    // By the home the program's files are kept in: two sessions of one home are one user's.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/Vantler");
    if (!QDir().mkpath(folder))
        return runtime_lock_path();
    return folder + QStringLiteral("/Vantler.lock");
}

// True means that the caller may go ahead: the lock was taken, or locking is not possible here at
// all. False means that another process has it or the call was interrupted, and the caller may try
// again; the descriptor stays open, so a later call repeats only the flock.
bool ProgramLock::try_take() {
    if (held_)
        return true;
    if (fd_ < 0) {
        for (const QString& path : {lock_path(), runtime_lock_path()}) {
            // O_CLOEXEC keeps the descriptor out of programs started from here, which would
            // otherwise hold the lock after this one has ended.
            fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                break;
            qCWarning(lcPlatform).noquote()
                << "Cannot open the lock file" << path << ":" << qt_error_string(errno);
        }
        // Neither file could be opened, so the program runs without a lock rather than not at all.
        if (fd_ < 0) {
            held_ = true;
            return true;
        }
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
        // A file system without locks: nothing to wait for.
        qCWarning(lcPlatform).noquote()
            << "Cannot lock" << lock_path() << ":" << qt_error_string(errno);
        held_ = true;
    }
    return held_;
}

// The message is built once and sent again unchanged on each attempt. The timer fires once, 200 ms
// after a failed attempt, so attempts do not overlap.
PendingHandOff::PendingHandOff(QList<QUrl> urls, Activation activation, QObject* parent)
    : QObject(parent), message_(make_hand_off_message(urls, activation)) {
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(200);
    connect(retry_, &QTimer::timeout, this, &PendingHandOff::connect_now);
}

PendingHandOff::~PendingHandOff() = default;

void PendingHandOff::start() {
    connect_now();
}

// The signals are disconnected before abort, since abort can emit disconnected and lead back in
// here. An error and a disconnection from one failure thus cause a single retry. deleteLater is
// needed because this runs inside a signal of that same socket.
void PendingHandOff::connect_again_soon() {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    if (!done_)
        retry_->start();
}

// Expects no live socket: the handlers use the socket_ member, so a second one would be confused
// with the first. connect_again_soon clears it before starting the timer, and start is meant to be
// called once.
void PendingHandOff::connect_now() {
    if (done_)
        return;
    // Part of an answer from a broken attempt must not be joined to the next one.
    answer_.clear();
    socket_ = new QLocalSocket(this);
    connect(socket_, &QLocalSocket::connected, this, [this] { socket_->write(message_); });
    connect(socket_, &QLocalSocket::readyRead, this, [this] {
        answer_ += socket_->readAll();
        // "o" and "k" may arrive separately, hence the collected answer. done_ lets taken be
        // emitted only once and stops further attempts.
        if (answer_.startsWith("ok") && !done_) {
            done_ = true;
            Q_EMIT taken();
        }
    });
    connect(socket_, &QLocalSocket::errorOccurred, this, [this] { connect_again_soon(); });
    connect(socket_, &QLocalSocket::disconnected, this, [this] {
        if (!done_)
            connect_again_soon();
    });
    socket_->connectToServer(ExternalOpenServer::socket_path());
}

} // namespace platform

#include "platform/external_open.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Every message ends with an empty record: two NUL bytes in a row (or one at the start).
const QByteArray kEnd = QByteArray("\0", 1);
constexpr qint64 kMaxMessageBytes = 64LL * 1024 * 1024;

bool peer_is_same_user(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}
} // namespace

QStringList paths_from_arguments(const QStringList& arguments_after_program,
                                 const QString& working_dir) {
    QStringList out;
    const QDir dir(working_dir);
    for (const QString& a : arguments_after_program) {
        if (a.isEmpty())
            continue;
        QString path = a;
        if (path.startsWith(QLatin1String("file://")))
            path = QUrl(path).toLocalFile();
        if (path.isEmpty())
            continue;
        out.append(QDir::cleanPath(dir.absoluteFilePath(path)));
    }
    return out;
}

QByteArray make_hand_off_message(const QStringList& paths) {
    QByteArray m;
    for (const QString& p : paths) {
        m += p.toUtf8();
        m += '\0';
    }
    m += '\0';
    return m;
}

QStringList parse_hand_off_message(const QByteArray& message, bool* complete) {
    QStringList out;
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
        if (rec.size() > ExternalOpenServer::kMaxPathBytes ||
            out.size() >= ExternalOpenServer::kMaxPaths)
            continue;
        const QString path = QString::fromUtf8(rec);
        if (QDir::isAbsolutePath(path) && !path.contains(QChar(0xFFFD)))
            out.append(QDir::cleanPath(path));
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

bool ExternalOpenServer::hand_off(const QStringList& paths, int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(make_hand_off_message(paths));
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
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;                 // another program of this user is running
        QLocalServer::removeServer(path); // left over from a crash
    }
    server_ = new QLocalServer(this);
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
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peer_is_same_user(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_from(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable())
            read_from(socket);
    }
}

void ExternalOpenServer::read_from(QLocalSocket* socket) {
    QByteArray buffer = socket->property("platform_buffer").toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    bool complete = false;
    const QStringList paths = parse_hand_off_message(buffer, &complete);
    if (!complete) {
        socket->setProperty("platform_buffer", buffer);
        return;
    }
    socket->setProperty("platform_buffer", QByteArray());
    socket->write("ok");
    socket->flush();
    Q_EMIT files_opened(paths);
}

} // namespace platform

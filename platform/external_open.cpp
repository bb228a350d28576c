#include "platform/external_open.h"

#include "platform/path_bytes.h"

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

namespace {

// A file URL of the absolute path `bytes`, cleaned of "." and ".." and repeated slashes. The
// cleaning works on the bytes through Latin-1, which maps each byte to one character and back.
QUrl clean_file_url(const QByteArray& bytes) {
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
            for (const char c : argument) {
                if (static_cast<unsigned char>(c) < 0x80)
                    encoded += c;
                else
                    encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16);
            }
            const QUrl url = QUrl::fromEncoded(encoded);
            if (!url.isLocalFile())
                continue;
            path = local_path_bytes(url);
        }
        if (path.isEmpty())
            continue;
        if (!path.startsWith('/'))
            path = QFile::encodeName(working_dir) + '/' + path;
        out.append(clean_file_url(path));
    }
    return out;
}

QByteArray make_hand_off_message(const QList<QUrl>& urls) {
    QByteArray m;
    for (const QUrl& url : urls) {
        m += local_path_bytes(url);
        m += '\0';
    }
    m += '\0';
    return m;
}

QList<QUrl> parse_hand_off_message(const QByteArray& message, bool* complete) {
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
        if (rec.size() > ExternalOpenServer::kMaxPathBytes ||
            out.size() >= ExternalOpenServer::kMaxPaths)
            continue;
        // A name that is not UTF-8 goes on as its bytes, for the add to leave alone and tell of.
        if (rec.startsWith('/'))
            out.append(clean_file_url(rec));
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

bool ExternalOpenServer::hand_off(const QList<QUrl>& urls, int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(make_hand_off_message(urls));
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
    const QList<QUrl> urls = parse_hand_off_message(buffer, &complete);
    if (!complete) {
        socket->setProperty("platform_buffer", buffer);
        return;
    }
    socket->setProperty("platform_buffer", QByteArray());
    socket->write("ok");
    socket->flush();
    Q_EMIT files_opened(urls);
}

} // namespace platform

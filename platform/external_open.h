#pragma once
// Files opened from outside: the paths a desktop entry passes on the command line (%F), and those
// a second start of the program hands to the one already running. The hand-off goes through a
// local socket in the user's runtime folder that only the same user can open; the receiving side
// also checks the peer's user id. Arguments are always paths, never options. Paths travel as file
// URLs that hold their bytes exactly, so that a name that is not UTF-8 reaches the add as itself
// (which leaves it alone and says so) instead of as another name.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The arguments after the program name (their bytes as given), as file URLs of absolute paths
// against `working_dir`.
QList<QUrl> urls_from_arguments(const QList<QByteArray>& arguments_after_program,
                                const QString& working_dir);

class ExternalOpenServer : public QObject {
    Q_OBJECT
public:
    // Limits on what a peer may send.
    static constexpr int kMaxPaths = 100000;
    static constexpr int kMaxPathBytes = 4096;

    explicit ExternalOpenServer(QObject* parent = nullptr);
    ~ExternalOpenServer() override;

    // The socket's name for the current user: a path in $XDG_RUNTIME_DIR (or a private folder).
    static QString socket_path();

    // Hands `urls` to a running program; true when one took them (then this start should end).
    static bool hand_off(const QList<QUrl>& urls, int timeout_ms = 3000);

    // Starts listening; false when another program already listens.
    bool listen();
    bool is_listening() const;

Q_SIGNALS:
    // Files of a later start (possibly none: bring the window to the front).
    void files_opened(const QList<QUrl>& urls);

private:
    void accept_connection();
    void read_from(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};

// Splits a hand-off message (the bytes of paths, each ended by a NUL byte) keeping only absolute
// paths within the limits; `complete` tells whether the message ended with the end marker.
QList<QUrl> parse_hand_off_message(const QByteArray& message, bool* complete = nullptr);
QByteArray make_hand_off_message(const QList<QUrl>& urls);

} // namespace platform

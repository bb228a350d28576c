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
class QTimer;
class QWindow;

namespace platform {

// What a start tells the running program besides its files, so that the window it brings forward
// may take the focus the launcher gave the start: the activation token (Wayland) or the startup
// id (X11) the start was given in its environment.
struct Activation {
    QByteArray activation_token;
    QByteArray startup_id;
    bool operator==(const Activation&) const = default;
};

// This start's activation, from its environment; read before the application object is made
// (which takes the variables away).
Activation activation_from_environment();

// Brings `window` forward with the activation a later start handed over.
void bring_forward(QWindow* window, const Activation& activation);

// One program per user: a lock on a file of the user's state folder ($XDG_STATE_HOME/Vantler, or
// the runtime folder when that cannot be made), held for the program's life. The kernel lets go
// of it when the process ends in any way, so a crash never leaves it taken.
class ProgramLock {
public:
    ProgramLock();
    ~ProgramLock();
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // Takes the lock without waiting; true when this process holds it now (also when no lock
    // file can be made at all: then nothing can be made certain, and that is logged).
    bool try_take();
    bool held() const { return held_; }
    static QString lock_path();

private:
    int fd_ = -1;
    bool held_ = false;
};

// A start's hand-off to the program already running, without blocking: connects, sends the files
// and waits for the answer, connecting again while nobody listens (the running program may still
// be starting) or when the connection ends without an answer.
class PendingHandOff : public QObject {
    Q_OBJECT
public:
    PendingHandOff(QList<QUrl> urls, Activation activation, QObject* parent = nullptr);
    ~PendingHandOff() override;
    void start();

Q_SIGNALS:
    // The running program took the files.
    void taken();

private:
    void connect_again_soon();
    void connect_now();

    QByteArray message_;
    QLocalSocket* socket_ = nullptr;
    QTimer* retry_ = nullptr;
    QByteArray answer_;
    bool done_ = false;
};

// The arguments after the program name (their bytes as given), as file URLs of absolute paths
// against `working_dir`. A file URL of another computer's host is kept as it is (the add
// refuses it, saying so); one of this machine ("localhost", its host name) is its path.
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
    static bool hand_off(const QList<QUrl>& urls, int timeout_ms = 3000,
                         const Activation& activation = {});

    // Starts listening; false when another program already listens.
    bool listen();
    bool is_listening() const;

    // The activation the last message came with (empty when none).
    const Activation& last_activation() const { return last_activation_; }

Q_SIGNALS:
    // Files of a later start (possibly none: bring the window to the front, with
    // last_activation()).
    void files_opened(const QList<QUrl>& urls);

private:
    void accept_connection();
    void read_from(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    Activation last_activation_;
};

// Splits a hand-off message (the bytes of paths, each ended by a NUL byte; a file of another
// computer as its file URL) keeping only absolute paths and such URLs within the limits;
// `complete` tells whether the message ended with the end marker. The activation travels in
// records of their own ("activation-token:…", "startup-id:…"), which a reader that knows only
// paths passes over.
QList<QUrl> parse_hand_off_message(const QByteArray& message, bool* complete = nullptr,
                                   Activation* activation = nullptr);
QByteArray make_hand_off_message(const QList<QUrl>& urls, const Activation& activation = {});

} // namespace platform

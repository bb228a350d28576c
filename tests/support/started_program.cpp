/*
 * Runs a program as a child process and turns each stage of its life into a test assertion.
 * start() works out where the child's socket will be; the waits then watch that socket, the error
 * output and the process state until the deadline passes. Output is gathered in output_ and error_
 * along the way, so that a failure message can show what the program printed. start() has to come
 * first, since it sets the socket path the waits look for.
 */
#include "support/started_program.h"

#include "platform/external_open.h"

#include <QFileInfo>
#include <QLocalSocket>

#include <algorithm>

namespace started_program {

namespace {

// How often a wait looks again; the process's own end is noticed at once.
constexpr int kLookEveryMs = 20;

// Qt's blocking waits take -1 as no limit, so a deadline that never expires maps to that. One that
// has passed gives 0, which makes the wait return at once.
int remaining_ms(const QDeadlineTimer& deadline) {
    return deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// Starts from the environment of the calling process and overrides it. The folders are named here
// but not created; the runtime folder is `home` itself, which has to exist because start() refuses
// a runtime folder that is missing.
QProcessEnvironment private_home(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    return env;
}

StartedProgram::StartedProgram(QString program) : program_(std::move(program)) {}

StartedProgram::~StartedProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

::testing::AssertionResult StartedProgram::start(const QStringList& arguments,
                                                 const QProcessEnvironment& environment,
                                                 const QString& working_dir) {
    // The socket is in the runtime folder the program is given.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // Checked before the launch: with an empty value the socket path below would begin at the root
    // folder, and the waits would watch the wrong place.
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        return ::testing::AssertionFailure()
               << "no runtime folder for the program: \"" << runtime.toStdString() << "\"";
    // The file name comes from this process's own socket path, the folder from the child's
    // environment. With a runtime folder of /tmp/h and an own path of /run/a.sock, the child's
    // socket is expected at /tmp/h/a.sock.
    socket_ = runtime + QLatin1Char('/') +
              QFileInfo(platform::ExternalOpenServer::socket_path()).fileName();
    process_.setProcessEnvironment(environment);
    if (!working_dir.isEmpty())
        process_.setWorkingDirectory(working_dir);
    process_.start(program_, arguments);
    if (!process_.waitForStarted(30000))
        return ::testing::AssertionFailure()
               << "did not start: " << process_.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

// Reading empties QProcess's buffers, so the bytes are appended here and the getters can return
// everything since the start. Bytes read directly through process() are missing from both.
void StartedProgram::read_output() {
    output_ += process_.readAllStandardOutput();
    error_ += process_.readAllStandardError();
}

QByteArray StartedProgram::standard_output() {
    read_output();
    return output_;
}

QByteArray StartedProgram::standard_error() {
    read_output();
    return error_;
}

::testing::AssertionResult StartedProgram::wait_until_up(const QDeadlineTimer& deadline) {
    for (;;) {
        if (QFileInfo::exists(socket_))
            return ::testing::AssertionSuccess();
        // Looked at after the socket, so an early end is reported with its exit code instead of
        // using up the deadline.
        if (process_.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure()
                   << "ended before it was up, with " << process_.exitCode() << ": "
                   << standard_error().toStdString();
        if (deadline.hasExpired())
            return ::testing::AssertionFailure()
                   << "not up in time: " << standard_error().toStdString();
        // Serves as the pause between two looks and also lets QProcess notice the child's output
        // and end, as no event loop runs here.
        process_.waitForFinished(kLookEveryMs);
        read_output();
    }
}

::testing::AssertionResult StartedProgram::wait_until_launched(const QDeadlineTimer& deadline) {
    // The same deadline goes through every step, so time spent waiting for the socket is taken off
    // what connecting and answering may use.
    if (auto up = wait_until_up(deadline); !up)
        return up;
    QLocalSocket socket;
    socket.connectToServer(socket_);
    if (!socket.waitForConnected(remaining_ms(deadline)))
        return ::testing::AssertionFailure()
               << "no connection: " << socket.errorString().toStdString();
    socket.write(platform::make_hand_off_message({}));
    if (!socket.waitForBytesWritten(remaining_ms(deadline)))
        return ::testing::AssertionFailure() << "not taken: " << socket.errorString().toStdString();
    QByteArray answer;
    // The answer may come in pieces: after "o" the loop reads on until "ok" is complete. Any other
    // answer keeps it waiting until the connection closes or the deadline passes.
    while (!answer.startsWith("ok")) {
        if (!socket.waitForReadyRead(remaining_ms(deadline)))
            return ::testing::AssertionFailure()
                   << "no answer: " << socket.errorString().toStdString() << " "
                   << standard_error().toStdString();
        answer += socket.readAll();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartedProgram::wait_until_printed(const QByteArray& text,
                                                              const QDeadlineTimer& deadline) {
    for (;;) {
        // standard_error() reads before the process state is looked at, so text printed just
        // before the program ended is still found.
        if (standard_error().contains(text))
            return ::testing::AssertionSuccess();
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired())
            return ::testing::AssertionFailure()
                   << "\"" << text.toStdString() << "\" not printed: " << error_.toStdString();
        // QProcess waits on standard output unless its read channel is changed, so text on the
        // error output need not end this wait; the cap of 100 ms does. With 5000 ms left it waits
        // up to 100, with 40 left up to 40, and never less than 1.
        process_.waitForReadyRead(std::min(kLookEveryMs * 5, std::max(1, remaining_ms(deadline))));
    }
}

::testing::AssertionResult StartedProgram::ended_cleanly(const char* how) {
    // Collects the last output first, for the messages below. The order of the checks matters: an
    // exit status means something once the process has ended, and an exit code once it ended
    // normally.
    read_output();
    if (process_.state() != QProcess::NotRunning)
        return ::testing::AssertionFailure() << how << ": still running";
    if (process_.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure()
               << how << ": ended by a signal (" << process_.exitCode()
               << "): " << error_.toStdString();
    if (process_.exitCode() != 0)
        return ::testing::AssertionFailure()
               << how << ": ended with " << process_.exitCode() << ": " << error_.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartedProgram::quit(const QDeadlineTimer& deadline) {
    process_.terminate();
    // The result is not needed: after a timeout ended_cleanly() finds the process still running
    // and says so.
    process_.waitForFinished(remaining_ms(deadline));
    return ended_cleanly("asked to quit");
}

::testing::AssertionResult StartedProgram::wait_for_end(const QDeadlineTimer& deadline) {
    process_.waitForFinished(remaining_ms(deadline));
    return ended_cleanly("ending by itself");
}

} // namespace started_program

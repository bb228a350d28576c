#pragma once
// The real program started in a process of its own, as a desktop starts it. Its tests wait for
// what shows how far it came (the open-files socket, an answer of its main loop, its end), each
// within a deadline, never for a moment in time.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace started_program {

// The environment of a start in the private home `home`: settings, data, state, cache and the
// runtime folder (where the open-files socket goes) all below it, and nothing pointing at the
// build's libraries or asking for diagnostics.
QProcessEnvironment private_home(const QString& home);

class StartedProgram {
public:
    explicit StartedProgram(QString program);
    // A program still running is killed.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Starts it with `arguments` (the files and folders opened with it).
    ::testing::AssertionResult
    start(const QStringList& arguments = {},
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
          const QString& working_dir = QString());

    // Until it listens for files opened from outside: its open-files socket exists.
    ::testing::AssertionResult wait_until_up(const QDeadlineTimer& deadline);
    // Until launching has finished: its main loop answers a hand-off of no files. Launching is
    // queued before that loop starts and queues what it sets off, and the loop runs what is
    // queued before it reads a connection, so the answer comes after all of it.
    ::testing::AssertionResult wait_until_launched(const QDeadlineTimer& deadline);
    // Until what it printed on its error output contains `text`.
    ::testing::AssertionResult wait_until_printed(const QByteArray& text,
                                                  const QDeadlineTimer& deadline);
    // Asks it to quit as the session does at logout (SIGTERM) and waits for its end: it ended
    // by itself, with 0.
    ::testing::AssertionResult quit(const QDeadlineTimer& deadline);
    // Waits for it to end by itself, with 0 (a second start that handed its files over).
    ::testing::AssertionResult wait_for_end(const QDeadlineTimer& deadline);

    // Everything it printed so far.
    QByteArray standard_output();
    QByteArray standard_error();
    QString socket_path() const { return socket_; }
    QProcess& process() { return process_; }

private:
    void read_output();
    ::testing::AssertionResult ended_cleanly(const char* how);

    QString program_;
    QString socket_;
    QProcess process_;
    QByteArray output_;
    QByteArray error_;
};

} // namespace started_program

// SIGTERM, as the session sends it at logout, at any moment: the program quits as from its menu
// (exit status 0, the open-files socket taken down, presets waiting to be written saved, a running
// batch ended at a file boundary, a running undo between two steps). Each test starts the program
// in a process of its own on a private home, waits for the moment it names to show from outside,
// sends the signal and waits for the program to end.
#include "quit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Long enough for a loaded machine; every wait ends as soon as what it waits for is there.
constexpr int kDeadlineMs = 120000;

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Until `condition` holds or the process has ended; whether it holds.
bool wait_for(QProcess& p, const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kDeadlineMs);
    while (!condition()) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            return condition();
        p.waitForFinished(5); // wakes as soon as the process ends
    }
    return true;
}

// A home of its own for every start, with the folders the desktop gives a session.
class Home {
public:
    Home() {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    }
    QString path(const QString& below) const { return dir_.filePath(below); }
    QString runtime() const { return path(QStringLiteral("run")); }
    // The lock the program holds for its life; a test that plays a program already running
    // takes it (the kernel lets go of it with the file).
    std::unique_ptr<QFile> take_program_lock() const {
        QDir().mkpath(path(QStringLiteral(".local/state/Vantler")));
        auto lock =
            std::make_unique<QFile>(path(QStringLiteral(".local/state/Vantler/Vantler.lock")));
        if (!lock->open(QIODevice::ReadWrite) || ::flock(lock->handle(), LOCK_EX | LOCK_NB) != 0)
            return nullptr;
        return lock;
    }
    QString socket() const {
        return runtime() + QStringLiteral("/vantler-open-") + QString::number(::getuid());
    }
    QString settings_file() const { return path(QStringLiteral(".config/Vantler/Vantler.json")); }
    QString presets_file() const {
        return path(QStringLiteral(".local/share/Vantler/Vantlerlets.vantlerlets"));
    }
    QString log_file() const { return path(QStringLiteral(".local/state/Vantler/Vantler.log")); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral(".local/state")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Qt and the desktop's libraries keep caches until exit, which a leak check reports.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.contains(QLatin1String("detect_leaks")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
        return env;
    }

private:
    QTemporaryDir dir_;
};

// Sends SIGTERM and waits for the end; true when the program quit cleanly and took its socket
// down with it.
::testing::AssertionResult terminates_cleanly(QProcess& p, const Home& home) {
    if (p.state() == QProcess::NotRunning)
        return ::testing::AssertionFailure()
               << "ended before the signal: " << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(kDeadlineMs)) {
        p.kill();
        p.waitForFinished();
        return ::testing::AssertionFailure() << "did not end after SIGTERM";
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "ended by the signal";
    if (p.exitCode() != 0)
        return ::testing::AssertionFailure()
               << "exit code " << p.exitCode() << ": " << p.readAllStandardError().toStdString();
    if (QFileInfo::exists(home.socket()))
        return ::testing::AssertionFailure() << "the open-files socket was left behind";
    return ::testing::AssertionSuccess();
}

// Start-up, moment by moment: each moment is something the started program shows from outside.
struct Moment {
    const char* name;
    // Prepares the home before the start (settings, a program that seems to run already).
    std::function<void(Home&)> prepare;
    // Waits for the moment; false when it never came.
    std::function<bool(QProcess&, Home&)> reached;
};

TEST(QuitBySignal, AtEachMomentOfStartUpTheProgramQuitsCleanly) {
    QLocalServer other; // plays a program already running, which the new start hands off to
    std::unique_ptr<QFile> others_lock;
    QLocalSocket* peer = nullptr;
    auto takes_the_hand_off = [&](QProcess& p, Home&) {
        if (!wait_for(p, [&] { return other.waitForNewConnection(5); }))
            return false;
        peer = other.nextPendingConnection();
        // The whole message (an empty list of files): the new start now waits for the answer.
        return wait_for(p, [&] {
            peer->waitForReadyRead(5);
            return peer->peek(1) == QByteArray(1, '\0');
        });
    };
    const Moment moments[] = {
        {"handing its files to a program already running",
         [&](Home& home) {
             others_lock = home.take_program_lock();
             ASSERT_TRUE(others_lock);
             ASSERT_TRUE(other.listen(home.socket()));
         },
         takes_the_hand_off},
        {"listening for files opened from outside", nullptr,
         [](QProcess& p, Home& home) {
             return wait_for(p, [&] { return QFileInfo::exists(home.socket()); });
         }},
        {"having read or written its presets", nullptr,
         [](QProcess& p, Home& home) {
             return wait_for(p, [&] { return QFileInfo::exists(home.presets_file()); });
         }},
        {"having finished launching (the rename log is opened)",
         [](Home& home) { ASSERT_TRUE(write_file(home.settings_file(), R"({"WriteLog": true})")); },
         [](QProcess& p, Home& home) {
             return wait_for(p, [&] { return QFileInfo::exists(home.log_file()); });
         }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        Home home;
        if (moment.prepare)
            moment.prepare(home);
        QProcess p;
        p.setProcessEnvironment(home.environment());
        p.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList());
        ASSERT_TRUE(p.waitForStarted(kDeadlineMs));
        ASSERT_TRUE(moment.reached(p, home)) << p.readAllStandardError().toStdString();
        if (peer) {
            // The signal comes while the new start waits for the running program's answer; the
            // answer comes after it: the hand-off succeeds and the start ends there.
            ::kill(pid_t(p.processId()), SIGTERM);
            peer->write("ok");
            peer->flush();
            ASSERT_TRUE(p.waitForFinished(kDeadlineMs));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by the signal";
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            delete peer;
            peer = nullptr;
            other.close();
            others_lock.reset();
            continue;
        }
        EXPECT_TRUE(terminates_cleanly(p, home));
    }
}

// The same signal while a hand-off finds nobody to answer: the start, which waits for the
// running program and never comes up beside it, ends there.
TEST(QuitBySignal, DuringAHandOffThatIsNeverAnsweredTheStartEndsWithoutComingUp) {
    Home home;
    QLocalServer other;
    const std::unique_ptr<QFile> others_lock = home.take_program_lock();
    ASSERT_TRUE(others_lock);
    ASSERT_TRUE(other.listen(home.socket()));
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList());
    ASSERT_TRUE(p.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(wait_for(p, [&] { return other.waitForNewConnection(5); }));
    QLocalSocket* peer = other.nextPendingConnection();
    ASSERT_TRUE(wait_for(p, [&] {
        peer->waitForReadyRead(5);
        return peer->peek(1) == QByteArray(1, '\0');
    }));
    ::kill(pid_t(p.processId()), SIGTERM);
    // No answer: the running program is gone, and its socket with it.
    delete peer;
    other.close();
    ASSERT_TRUE(p.waitForFinished(kDeadlineMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by the signal";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.socket()));
    EXPECT_FALSE(QFileInfo::exists(home.presets_file())) << "it came up beside the other";
}

// A batch, stopped by the signal: every file is under exactly one of its two names with its own
// content, the rename log names exactly the files that moved, no file in the way was replaced,
// and the replacement typed just before applying is in the presets file.
class BatchQuit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(write_file(home_.settings_file(), R"({"WriteLog": true})"));
        files_ = home_.path(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(files_));
    }

    QString file(const QString& name) const { return files_ + QLatin1Char('/') + name; }
    static QString name(const char* stem, int i) {
        return QStringLiteral("%1-%2.txt").arg(QLatin1String(stem)).arg(i, 5, 10, QLatin1Char('0'));
    }

    // Makes `count` files, starts the child on them and waits for `moment` on its output.
    void start(int count, const char* moment, const char* part = "batch") {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(write_file(file(name("file", i)), QByteArray::number(i)));
        for (int i = 0; i < count; ++i)
            arguments_ << file(name("file", i));
        QProcessEnvironment env = home_.environment();
        env.insert(QString::fromLatin1(quit_test::ChildVariable), QString::fromLatin1(part));
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(), arguments_);
        ASSERT_TRUE(process_.waitForStarted(kDeadlineMs));
        QByteArray said;
        ASSERT_TRUE(wait_for(process_,
                             [&] {
                                 process_.waitForReadyRead(5);
                                 said += process_.readAllStandardOutput();
                                 return said.contains(moment);
                             }))
            << said.toStdString() << process_.readAllStandardError().toStdString();
    }

    // Every file under one of its names with its own content; the ones that moved.
    QStringList moved(int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            const bool old_name = QFileInfo::exists(file(name("file", i)));
            const bool new_name = QFileInfo::exists(file(name("doc", i)));
            EXPECT_NE(old_name, new_name) << i;
            EXPECT_EQ(read_file(file(name(new_name ? "doc" : "file", i))), QByteArray::number(i));
            if (new_name)
                out << name("file", i);
        }
        return out;
    }

    QStringList logged() const {
        QStringList out;
        for (const QByteArray& line : read_file(home_.log_file()).split('\n'))
            if (const qsizetype at = line.indexOf("RENAME \""); at >= 0)
                out << QFileInfo(QString::fromUtf8(line.mid(at + 8).split('"').value(0)))
                           .fileName();
        out.sort();
        return out;
    }

    QString stored_replacement() const {
        const QJsonDocument doc = QJsonDocument::fromJson(read_file(home_.presets_file()));
        for (const QJsonValue& entry :
             doc.object().value(QStringLiteral("vantlerlet_data")).toArray())
            if (entry.toObject().value(QStringLiteral("name")).toString() == u"Quit")
                return entry.toObject()
                    .value(QStringLiteral("actions"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(QStringLiteral("replace_string"))
                    .toString();
        return QString();
    }

    Home home_;
    QString files_;
    QStringList arguments_;
    QProcess process_;
};

TEST_F(BatchQuit, ABatchWaitingOnAPromptEndsThereAndReplacesNothing) {
    // The name that one file of the middle would take is taken by a file that is not loaded.
    ASSERT_TRUE(write_file(file(name("doc", 4)), "in the way"));
    start(9, quit_test::PromptShown);
    ASSERT_TRUE(terminates_cleanly(process_, home_));
    EXPECT_EQ(read_file(file(name("doc", 4))), QByteArray("in the way"));
    EXPECT_EQ(read_file(file(name("file", 4))), QByteArray("4"));
    QStringList moved_files;
    for (int i = 0; i < 9; ++i) {
        if (i == 4)
            continue;
        const bool new_name = QFileInfo::exists(file(name("doc", i)));
        EXPECT_NE(QFileInfo::exists(file(name("file", i))), new_name) << i;
        if (new_name)
            moved_files << name("file", i);
    }
    EXPECT_EQ(logged(), moved_files);
    EXPECT_EQ(stored_replacement(), QStringLiteral("doc-"));
}

TEST_F(BatchQuit, ARunningBatchEndsAtAFileBoundary) {
    constexpr int kFiles = 4000;
    start(kFiles, quit_test::BatchStarted);
    // Once the first file has moved the batch is under way.
    ASSERT_TRUE(wait_for(
        process_, [&] { return QDir(files_).entryList({QStringLiteral("doc-*")}).size() > 0; }));
    ASSERT_TRUE(terminates_cleanly(process_, home_));
    const QStringList moved_files = moved(kFiles);
    EXPECT_EQ(logged(), moved_files);
    EXPECT_EQ(stored_replacement(), QStringLiteral("doc-"));
}

// The batch's undo, stopped by the signal: it ends between two steps, every file is under
// exactly one of its names with its own content, and the log names exactly the files it moved
// back, each once.
TEST_F(BatchQuit, AnUndoUnderWayEndsBetweenTwoStepsAndItsLogIsWhole) {
    constexpr int kFiles = 4000;
    start(kFiles, quit_test::UndoStarted, "undo");
    ASSERT_TRUE(wait_for(
        process_, [&] { return QDir(files_).entryList({QStringLiteral("file-*")}).size() > 0; }));
    ASSERT_TRUE(terminates_cleanly(process_, home_));
    QStringList back;
    for (int i = 0; i < kFiles; ++i)
        if (QFileInfo::exists(file(name("file", i))))
            back << name("doc", i);
    const QStringList batch_moved = moved(kFiles); // also: one name each, own content
    EXPECT_EQ(batch_moved.size() + back.size(), kFiles);
    QStringList undone;
    for (const QString& from : logged())
        if (from.startsWith(QLatin1String("doc-")))
            undone << from;
    EXPECT_EQ(undone, back) << "the log names the files moved back, each once";
    EXPECT_FALSE(back.isEmpty());
}

} // namespace

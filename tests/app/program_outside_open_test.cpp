// The real program: a second start hands its files to the first one and ends, and never runs
// beside it even when the first does not answer; arguments that look like options are files too;
// the window's frame and divider are restored at the next start.
#include "app/core/vt_rename_journal.h"
#include "platform/stored_record.h"
#include "platform/user_defaults.h"
#include "support/started_program.h"
#include "support/stuck_mount.h"

#include <QDataStream>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

using started_program::StartedProgram;

// The whole test's time, far above what its starts take on a loaded machine: its steps share
// it, so one that runs out says which it was before the test's own limit (120 s) ends it.
constexpr int kTestMs = 100000;

QString program_path() {
    return QStringLiteral(VANTLER_PROGRAM_PATH);
}

TEST(Program, ASecondStartHandsItsFilesOverAndEnds) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir dir;
    const QString option_like = dir.filePath(QStringLiteral("-style"));
    const QString other = dir.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile(option_like).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(other).open(QIODevice::WriteOnly));
    // The list says, in its diagnostics, which of the files it is given it holds already.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantler.files.info=true"));
    StartedProgram first(program_path());
    ASSERT_TRUE(first.start({QStringLiteral("-style")}, env, dir.path()));
    ASSERT_TRUE(first.wait_until_launched(deadline));

    StartedProgram second(program_path());
    ASSERT_TRUE(second.start({option_like, other}));
    EXPECT_TRUE(second.wait_for_end(deadline));
    // The first start holds "-style" as a file since its launch, and the hand-off reached its
    // list.
    EXPECT_TRUE(first.wait_until_printed("File -style already loaded, skipping", deadline));
    // The other file arrived with it: handed once more, it is held already.
    StartedProgram third(program_path());
    ASSERT_TRUE(third.start({other}));
    EXPECT_TRUE(third.wait_for_end(deadline));
    EXPECT_TRUE(first.wait_until_printed("File b.txt already loaded, skipping", deadline));

    EXPECT_EQ(first.process().state(), QProcess::Running) << "the first start stays";
    EXPECT_TRUE(first.quit(deadline));
    EXPECT_FALSE(second.standard_error().contains("already loaded")) << "the list is the first's";
}

// The inode of the open-files socket: a start that listened in its place would have made another.
ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A first start that stops answering (stopped by a signal, as a program held by a stuck disk or
// a debugger is) on a private home, and later starts of the same home.
class TwoStarts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        env = started_program::private_home(home.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("vantler.shell.warning=true\nvantler.platform.info=true\n"
                                  "vantler.files.info=true\nvantler.rename.info=true"));
        ASSERT_TRUE(QFile(home.filePath(QStringLiteral("b.txt"))).open(QIODevice::WriteOnly));
        ASSERT_TRUE(first.start({}, env));
        ASSERT_TRUE(first.wait_until_launched(deadline));
        socket_inode = inode_of(first.socket_path());
        ASSERT_NE(socket_inode, ino_t(0));
    }
    void TearDown() override {
        if (first.process().state() != QProcess::NotRunning)
            ::kill(pid_t(first.process().processId()), SIGCONT);
    }
    void stop_first() { ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGSTOP), 0); }
    void continue_first() { ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGCONT), 0); }
    // Started while the first does not answer: it says so, and neither listens nor launches.
    void start_waiting(StartedProgram& later, const QProcessEnvironment& later_env) {
        ASSERT_TRUE(later.start({home.filePath(QStringLiteral("b.txt"))}, later_env));
        ASSERT_TRUE(later.wait_until_printed("does not answer: waiting for it", deadline));
        EXPECT_EQ(later.process().state(), QProcess::Running);
        EXPECT_EQ(inode_of(first.socket_path()), socket_inode) << "it listens in the first's place";
        EXPECT_FALSE(later.standard_error().contains("Creating log file"))
            << "it started as a program of its own";
    }

    const QDeadlineTimer deadline{kTestMs};
    QTemporaryDir home;
    QProcessEnvironment env;
    StartedProgram first{program_path()};
    ino_t socket_inode = 0;
};

TEST_F(TwoStarts, ASecondStartWaitsForTheFirstToAnswerAndHandsItsFileAndTokenOver) {
    stop_first();
    StartedProgram second(program_path());
    QProcessEnvironment launched = env;
    launched.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"),
                    QStringLiteral("token-of-the-launcher"));
    launched.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7_TIME42"));
    start_waiting(second, launched);
    continue_first();
    EXPECT_TRUE(second.wait_for_end(deadline)) << "handed over once the first answered";
    EXPECT_TRUE(first.wait_until_printed(
        "Coming forward with activation token token-of-the-launcher with startup id "
        "launcher-7_TIME42",
        deadline));
    // The file arrived: handed once more, the first holds it already.
    StartedProgram third(program_path());
    ASSERT_TRUE(third.start({home.filePath(QStringLiteral("b.txt"))}, env));
    EXPECT_TRUE(third.wait_for_end(deadline));
    EXPECT_TRUE(first.wait_until_printed("File b.txt already loaded, skipping", deadline));
    EXPECT_TRUE(first.quit(deadline));
}

TEST_F(TwoStarts, AWaitingStartQuitsWhenAskedAndOneStartsInTheFirstsPlaceWhenItEnds) {
    stop_first();
    {
        StartedProgram second(program_path());
        start_waiting(second, env);
        // Asked to quit while it waits, as a logout asks it: it ends at once, with 0.
        EXPECT_TRUE(second.quit(QDeadlineTimer(10000)));
    }
    StartedProgram third(program_path());
    start_waiting(third, env);
    continue_first();
    EXPECT_TRUE(first.quit(deadline));
    // The first is gone, with its lock: the waiting start comes up as the program, with its file.
    ASSERT_TRUE(third.wait_until_launched(deadline));
    EXPECT_TRUE(third.standard_error().contains("Creating log file") ||
                third.wait_until_printed("Creating log file", deadline));
    EXPECT_TRUE(third.quit(deadline));
}

// A disk that stops answering, with an item a killed batch left on it under a temporary name and a
// folder that a symbolic link, opened first, leads into: the program comes up and answers, adds
// the local file opened with the link, tells of what it left, and quits when asked.
TEST(Program, ADiskThatStopsAnsweringHoldsUpNeitherTheStartNorTheQuit) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir home; // removed once the mount has gone: removing it follows the link
    StuckMount stuck;
    if (!stuck.mounted())
        GTEST_SKIP() << stuck.why_not().toStdString();
    ASSERT_TRUE(QDir().mkpath(stuck.path() + QStringLiteral("/photos")));
    ASSERT_TRUE(QFile(stuck.path() + QStringLiteral("/photos/a.jpg")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(stuck.path() + QStringLiteral("/y")).open(QIODevice::WriteOnly));
    const QString link = home.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(stuck.path() + QStringLiteral("/photos"), link));
    const QString local = home.filePath(QStringLiteral("b.txt"));
    ASSERT_TRUE(QFile(local).open(QIODevice::WriteOnly));
    {
        // The program's state folder is this test's: a batch killed after parking "y".
        auto journal = VTRenameJournal::begin(
            {{stuck.path() + QStringLiteral("/y"), stuck.path() + QStringLiteral("/y2")}},
            QString());
        ASSERT_TRUE(journal);
        journal->will_park(stuck.path() + QStringLiteral("/.vantler-swap-1"),
                           stuck.path() + QStringLiteral("/y"),
                           stuck.path() + QStringLiteral("/y2"));
        ASSERT_TRUE(QFile::rename(stuck.path() + QStringLiteral("/y"),
                                  stuck.path() + QStringLiteral("/.vantler-swap-1")));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("vantler.files.info=true\nvantler.files.warning=true\n"
                              "vantler.rename.warning=true"));
    stuck.stop();
    StartedProgram program(program_path());
    ASSERT_TRUE(program.start({link, local}, env));
    ASSERT_TRUE(program.wait_until_launched(deadline)) << "its window answers";
    EXPECT_TRUE(program.wait_until_printed("does not answer; it stays there", deadline))
        << "recovery left the item on the stuck disk";
    EXPECT_TRUE(program.wait_until_printed("does not answer, skipping", deadline))
        << "the link into it was told of";
    // The local file opened after the link is in the list: handed again, it is held already.
    StartedProgram again(program_path());
    ASSERT_TRUE(again.start({local}, env));
    EXPECT_TRUE(again.wait_for_end(deadline));
    EXPECT_TRUE(program.wait_until_printed("File b.txt already loaded, skipping", deadline));
    // Asked to quit, as a logout asks, it ends within moments, whatever is still held.
    EXPECT_TRUE(program.quit(QDeadlineTimer(10000)));
}

// The frame and the window's own rectangle inside it (its normal geometry) as a window frame
// record keeps them, in QWidget::saveGeometry's form.
struct KeptFrame {
    QRect frame;
    QRect normal;
};

std::optional<KeptFrame> read_frame(const QVariant& stored) {
    QByteArray bytes = stored.toByteArray();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    KeptFrame kept;
    in >> magic >> major >> minor >> kept.frame >> kept.normal;
    if (magic != 0x1D9D0CB || in.status() != QDataStream::Ok)
        return std::nullopt;
    return kept;
}

std::optional<double> read_divider(const QVariant& stored) {
    const auto record = platform::unarchive_stored_record(stored.toByteArray());
    if (!record || !record->contains(QStringLiteral("DividerPosition")))
        return std::nullopt;
    return record->value(QStringLiteral("DividerPosition")).toDouble();
}

TEST(Program, KeepsTheWindowFrameAndTheDividerAcrossStarts) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir home;
    const QProcessEnvironment env = started_program::private_home(home.path());
    const QString settings = home.filePath(QStringLiteral(".config/Vantler/Vantler.json"));
    const QString frame_key = QStringLiteral("NSWindow Frame VantlerWindow");
    const QString divider_key = QStringLiteral("VerticalSplitView VantlerletVsChainAndFiles");
    const auto start_and_quit = [&] {
        StartedProgram program(program_path());
        ASSERT_TRUE(program.start({}, env));
        ASSERT_TRUE(program.wait_until_launched(deadline));
        EXPECT_TRUE(program.quit(deadline));
    };

    // A first start keeps its frame and divider, and no registered default.
    start_and_quit();
    std::optional<double> first_divider;
    {
        const platform::UserDefaults kept(settings);
        EXPECT_TRUE(read_frame(kept.object_for_key(frame_key)));
        first_divider = read_divider(kept.object_for_key(divider_key));
        ASSERT_TRUE(first_divider);
        EXPECT_FALSE(kept.object_for_key(QStringLiteral("TrackStatistics")).isValid())
            << "registered defaults are not written";
    }

    // Moved, resized and the divider dragged since, as the settings file now says: the next
    // start shows them so, and keeps them again.
    const QRect moved(140, 90, 1180, 690);
    const double dragged = *first_divider + 0.15;
    {
        QWidget stand_in;
        stand_in.setGeometry(moved);
        platform::UserDefaults kept(settings);
        kept.set_object(frame_key, stand_in.saveGeometry());
        kept.set_object(divider_key,
                        platform::archive_stored_record({{"DividerPosition", dragged}}));
        ASSERT_TRUE(kept.synchronize());
    }
    start_and_quit();
    const platform::UserDefaults kept(settings);
    const std::optional<KeptFrame> frame = read_frame(kept.object_for_key(frame_key));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->normal, moved);
    const std::optional<double> divider = read_divider(kept.object_for_key(divider_key));
    ASSERT_TRUE(divider);
    EXPECT_NEAR(*divider, dragged, 0.01) << "first start's " << *first_divider;
}

} // namespace

// The mount table as adding files reads it, and the bounded question whether a file system
// answers.
#include "platform/mount_table.h"
#include "support/file_fixtures.h"
#include "support/qt_printers.h"
#include "support/stuck_mount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

TEST(MountTable, MountPointsAreReadWithTheirEscapes) {
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "30 22 0:26 / /media/me/CARD\\040ONE rw,nosuid - vfat /dev/sdb1 rw\n"
                             "31 22 0:27 / /mnt/back\\134slash\\011tab rw - tmpfs tmpfs rw\n"
                             "garbage\n\n";
    EXPECT_EQ(platform::parse_mount_points(table),
              (QStringList{QStringLiteral("/"), QStringLiteral("/media/me/CARD ONE"),
                           QStringLiteral("/mnt/back\\slash\ttab")}));
    // The kernel's own table has the root.
    EXPECT_TRUE(platform::mount_points().contains(QStringLiteral("/")));
}

TEST(MountTable, APathLiesInTheLongestMountPointThatHoldsIt) {
    const QStringList points{QStringLiteral("/"), QStringLiteral("/mnt"),
                             QStringLiteral("/mnt/card")};
    const struct {
        const char* path;
        const char* mount;
    } cases[] = {
        {"/home/me/a.txt", "/"},
        {"/mnt", "/mnt"},
        {"/mnt/x", "/mnt"},
        {"/mnt/card", "/mnt/card"},
        {"/mnt/card/DCIM", "/mnt/card"},
        {"/mnt/cardigan", "/mnt"},
        {"/mnt2/x", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::mount_point_of(QString::fromUtf8(c.path), points),
                  QString::fromUtf8(c.mount))
            << c.path;
    EXPECT_EQ(platform::mount_point_of(QStringLiteral("/a"), {QStringLiteral("/b")}), QString());
}

// Look-ups below "/stuck" block until released.
class FileSystemAnswersTest : public ::testing::Test {
protected:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool released = false;
        int stuck_look_ups = 0;
    };
    void SetUp() override {
        platform::set_file_system_look_up_for_testing([state = state_](const QString& path) {
            if (!path.startsWith(QLatin1String("/stuck")))
                return;
            std::unique_lock lock(state->mutex);
            ++state->stuck_look_ups;
            state->cv.wait(lock, [&] { return state->released; });
        });
    }
    void TearDown() override {
        release();
        platform::set_file_system_look_up_for_testing(nullptr);
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->cv.notify_all();
    }
    int stuck_look_ups() {
        std::lock_guard lock(state_->mutex);
        return state_->stuck_look_ups;
    }
    const QStringList points{QStringLiteral("/"), QStringLiteral("/stuck")};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(FileSystemAnswersTest, AStuckFileSystemIsWaitedForOnlyWithinTheBoundAndOnlyOnce) {
    platform::FileSystemAnswers answers(points);
    QElapsedTimer timer;
    timer.start();
    answers.ask(
        {QStringLiteral("/stuck/a"), QStringLiteral("/home/b"), QStringLiteral("/stuck/c")});
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, platform::kFileSystemWait.count() - 50);
    EXPECT_LT(waited, platform::kFileSystemWait.count() * 10) << "bounded, however loaded";
    EXPECT_FALSE(answers.answers(QStringLiteral("/stuck/a")));
    EXPECT_FALSE(answers.answers(QStringLiteral("/stuck/other")));
    EXPECT_TRUE(answers.answers(QStringLiteral("/home/b")));
    EXPECT_TRUE(answers.answers(QStringLiteral("/usr/x"))) << "the same file system as /home/b";
    EXPECT_EQ(stuck_look_ups(), 1);

    // Asked again while the look-up is still stuck: no at once, with no look-up of its own.
    timer.restart();
    platform::FileSystemAnswers later(points);
    EXPECT_FALSE(later.answers(QStringLiteral("/stuck/d")));
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count());
    EXPECT_EQ(stuck_look_ups(), 1);

    // Once it came back, the file system is asked afresh.
    release();
    bool answered = false;
    QElapsedTimer deadline;
    deadline.start();
    while (!answered && deadline.elapsed() < 20000) {
        answered = platform::FileSystemAnswers(points).answers(QStringLiteral("/stuck/e"));
        if (!answered)
            QThread::msleep(10);
    }
    EXPECT_TRUE(answered);
}

// Two threads that ask about one file system at the same moment share its look-up, and both hear
// that it answered: the second is not told "no" for a look-up that is merely under way.
TEST_F(FileSystemAnswersTest, TwoQuestionsAtOnceShareTheLookUpAndBothHearTheAnswer) {
    std::atomic<bool> first_answer{false};
    std::thread first([&] {
        first_answer = platform::FileSystemAnswers(points).answers(QStringLiteral("/stuck/a"));
    });
    QElapsedTimer started;
    started.start();
    while (stuck_look_ups() == 0 && started.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_EQ(stuck_look_ups(), 1);
    std::thread release_soon([&] {
        QThread::msleep(100);
        release();
    });
    EXPECT_TRUE(platform::FileSystemAnswers(points).answers(QStringLiteral("/stuck/b")));
    first.join();
    release_soon.join();
    EXPECT_TRUE(first_answer.load());
    EXPECT_EQ(stuck_look_ups(), 1);
}

// Many paths at once, in order, each with its own answer (the answers come in many reads).
TEST(FollowLinks, ManyPathsAreAnsweredEachInItsPlace) {
    QTemporaryDir local;
    const QString here = QFileInfo(local.path()).canonicalFilePath();
    file_fixtures::write_file(here + QStringLiteral("/a"), "a");
    ASSERT_TRUE(QFile::link(here + QStringLiteral("/a"), here + QStringLiteral("/to a")));
    QStringList paths;
    for (int i = 0; i < 30000; ++i)
        paths << (i % 3 == 0   ? here + QStringLiteral("/a")
                  : i % 3 == 1 ? here + QStringLiteral("/to a")
                               : here + QStringLiteral("/missing %1").arg(i));
    const std::vector<platform::FollowedPath> followed = platform::follow_links(paths);
    ASSERT_EQ(followed.size(), std::size_t(paths.size()));
    for (std::size_t i = 0; i < followed.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 3 == 2) {
            ASSERT_EQ(followed[i].state, platform::FollowedPath::State::missing);
            continue;
        }
        ASSERT_EQ(followed[i].state, platform::FollowedPath::State::found);
        ASSERT_EQ(followed[i].path, here + QStringLiteral("/a"));
        ASSERT_EQ(followed[i].was_link, i % 3 == 1);
    }
}

// A real file system that stops answering: a symbolic link into it, given first, holds up
// neither the paths after it nor the asking thread beyond the bound, and the local file system
// still answers; followed links and missing items are told apart.
TEST(FollowLinks, APathIntoAFileSystemThatStopsAnsweringHoldsUpOnlyItself) {
    // Made first, so that it is removed once the mount has gone: removing it follows the link.
    QTemporaryDir local;
    StuckMount stuck;
    if (!stuck.mounted())
        GTEST_SKIP() << stuck.why_not().toStdString();
    ASSERT_TRUE(QDir().mkpath(stuck.path() + QStringLiteral("/photos")));
    file_fixtures::write_file(stuck.path() + QStringLiteral("/photos/a.jpg"), "a");
    const QString here = QFileInfo(local.path()).canonicalFilePath();
    file_fixtures::write_file(here + QStringLiteral("/b.txt"), "b");
    const QString link = here + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(stuck.path() + QStringLiteral("/photos"), link));
    const QString local_link = here + QStringLiteral("/to b");
    ASSERT_TRUE(QFile::link(here + QStringLiteral("/b.txt"), local_link));
    const QString stuck_root = QFileInfo(stuck.path()).canonicalFilePath();
    // Answering, it is followed like any other.
    auto followed = platform::follow_links({link});
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].state, platform::FollowedPath::State::found);
    EXPECT_EQ(followed[0].path, stuck_root + QStringLiteral("/photos"));
    EXPECT_TRUE(followed[0].was_link);

    stuck.stop();
    QElapsedTimer timer;
    timer.start();
    followed = platform::follow_links(
        {link, link + QStringLiteral("/a.jpg"), here + QStringLiteral("/b.txt"), local_link,
         here + QStringLiteral("/missing"), stuck.path() + QStringLiteral("/photos/a.jpg")});
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count() * 4) << "the wait is bounded";
    ASSERT_EQ(followed.size(), 6u);
    using State = platform::FollowedPath::State;
    EXPECT_EQ(followed[0].state, State::no_answer);
    EXPECT_EQ(followed[0].path, link);
    EXPECT_EQ(followed[1].state, State::no_answer);
    EXPECT_EQ(followed[2].state, State::found);
    EXPECT_EQ(followed[2].path, here + QStringLiteral("/b.txt"));
    EXPECT_FALSE(followed[2].was_link);
    EXPECT_EQ(followed[3].state, State::found);
    EXPECT_EQ(followed[3].path, here + QStringLiteral("/b.txt"));
    EXPECT_TRUE(followed[3].was_link);
    EXPECT_EQ(followed[4].state, State::missing);
    EXPECT_EQ(followed[5].state, State::no_answer);

    // Asked through the link's own path, the root answers; the stuck mount does not.
    platform::FileSystemAnswers answers;
    EXPECT_TRUE(answers.answers(link));
    timer.restart();
    EXPECT_FALSE(answers.answers(stuck.path() + QStringLiteral("/photos/a.jpg")));
    EXPECT_LT(timer.elapsed(), platform::kFileSystemWait.count() * 4) << "the wait is bounded";
}

} // namespace

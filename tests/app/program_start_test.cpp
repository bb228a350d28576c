// Starts the real program offscreen and checks it comes up and quits cleanly when asked to.
#include "support/started_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using started_program::StartedProgram;

// The whole test's time, far above what a start takes on a loaded machine: its steps share it,
// so one that runs out says which it was before the test's own limit (120 s) ends it.
constexpr int kTestMs = 100000;

// Started as the desktop starts it, with `arguments` opened: it launches, stays up without
// failing on its own, and quits as the session asks at logout.
void start_launch_and_quit(const QStringList& arguments) {
    const QDeadlineTimer deadline(kTestMs);
    StartedProgram program(QStringLiteral(VANTLER_PROGRAM_PATH));
    ASSERT_TRUE(program.start(arguments));
    ASSERT_TRUE(program.wait_until_launched(deadline));
    EXPECT_TRUE(program.quit(deadline));
}

TEST(Program, StartsAndQuitsCleanly) {
    start_launch_and_quit({});
}

// A link given at launch brings up the notice about followed links while the desktop offer
// waits behind it; quitting must not be held back by either.
TEST(Program, QuitsCleanlyWhileTheLaunchNoticeIsShown) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QString link = dir.filePath(QStringLiteral("link to a.txt"));
    ASSERT_TRUE(QFile::link(file, link));
    start_launch_and_quit({link});
}

} // namespace

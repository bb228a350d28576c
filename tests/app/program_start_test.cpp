// Starts the real program offscreen and checks it comes up and quits cleanly when asked to.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(Program, StartsAndQuitsCleanly) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList());
    ASSERT_TRUE(p.waitForStarted(10000));
    // Still running after start-up: it did not fail on its own.
    EXPECT_FALSE(p.waitForFinished(1500));
    ASSERT_EQ(p.state(), QProcess::Running);
    p.terminate(); // as the session does at logout
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Files given at launch bring up the notice about followed links while the desktop offer waits
// behind it; quitting must not be held back by either.
TEST(Program, QuitsCleanlyWhileTheLaunchNoticeIsShown) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList{file});
    ASSERT_TRUE(p.waitForStarted(10000));
    EXPECT_FALSE(p.waitForFinished(2000));
    ASSERT_EQ(p.state(), QProcess::Running);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The real program: a second start hands its files to the first one and ends; arguments that look
// like options are files too.
#include "platform/external_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool wait_for_socket(int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFileInfo::exists(platform::ExternalOpenServer::socket_path()))
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(Program, ASecondStartHandsItsFilesOverAndEnds) {
    QTemporaryDir dir;
    const QString option_like = dir.filePath(QStringLiteral("-style"));
    QFile(option_like).open(QIODevice::WriteOnly);
    QProcess first;
    first.setProcessEnvironment(offscreen());
    first.setWorkingDirectory(dir.path());
    first.start(QStringLiteral(VANTLER_PROGRAM_PATH), {QStringLiteral("-style")});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(wait_for_socket(10000)) << first.readAllStandardError().toStdString();
    EXPECT_FALSE(first.waitForFinished(500)) << "a file named like an option is no option";

    QProcess second;
    second.setProcessEnvironment(offscreen());
    second.start(QStringLiteral(VANTLER_PROGRAM_PATH), {option_like});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

} // namespace

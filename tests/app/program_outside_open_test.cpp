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

TEST(Program, KeepsTheWindowFrameAndTheDividerAcrossStarts) {
    QTemporaryDir home;
    QProcessEnvironment env = offscreen();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    const QString settings = home.filePath(QStringLiteral("config/Vantler/Vantler.json"));
    for (int start = 0; start < 2; ++start) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList());
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString socket = home.filePath(QStringLiteral("vantler-open-")) +
                               QFileInfo(platform::ExternalOpenServer::socket_path())
                                   .fileName()
                                   .section(QLatin1Char('-'), -1);
        for (int waited = 0; waited < 10000 && !QFileInfo::exists(socket); waited += 50)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(socket));
        if (start == 1)
            QThread::msleep(1000); // restored from the first start's settings, then kept again
        QByteArray text;
        for (int waited = 0; waited < 10000; waited += 100) {
            QFile f(settings);
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll();
            if (text.contains("NSWindow Frame VantlerWindow") &&
                text.contains("VerticalSplitView VantlerletVsChainAndFiles"))
                break;
            QThread::msleep(100);
        }
        EXPECT_TRUE(text.contains("NSWindow Frame VantlerWindow")) << start;
        EXPECT_TRUE(text.contains("VerticalSplitView VantlerletVsChainAndFiles")) << start;
        EXPECT_FALSE(text.contains("TrackStatistics")) << "registered defaults are not written";
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

} // namespace

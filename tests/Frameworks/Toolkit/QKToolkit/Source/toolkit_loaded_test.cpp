// The program loads the toolkit, its core and its widgets, as shared libraries of their own at
// start.
#include "qk_toolkit.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(ToolkitLibrary, ProgramLoadsItAtStart) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTLER_PROGRAM_PATH), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    program.waitForFinished(1500); // let it finish starting
    ASSERT_EQ(program.state(), QProcess::Running);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    program.terminate();
    program.waitForFinished(20000);
    EXPECT_TRUE(mapped.contains("/libQKToolkit.so"));
    EXPECT_TRUE(mapped.contains("/libQKToolkitWidgets.so"));
}

TEST(ToolkitLibrary, ReportsItselfLoaded) {
    EXPECT_TRUE(QKToolkit::is_loaded());
    EXPECT_FALSE(QKToolkit::version().isEmpty());
}

} // namespace

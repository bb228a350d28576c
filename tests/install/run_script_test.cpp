// scripts/run, as a newcomer meets it: one line for each step (installing, building, starting)
// instead of the tools' own output, which goes to a log that is named when a step fails.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write_script(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A copy of scripts/run whose steps are stand-ins that print like the real tools; the build
// fails when `build_fails`.
struct ScriptRun {
    // The whole run happens in the constructor: it lays out a small source tree, starts the script
    // and waits up to 60 seconds, so a test only has to look at the fields afterwards. `finished`
    // stays false if the script hangs or never starts.
    explicit ScriptRun(bool build_fails) {
        const QString scripts = root.filePath(QStringLiteral("scripts"));
        QDir().mkpath(scripts);
        QDir().mkpath(root.filePath(QStringLiteral("build/release/app")));
        QFile::copy(QStringLiteral(VANTLER_SOURCE_DIR "/scripts/run"),
                    scripts + QStringLiteral("/run"));
        // ROOT is worked out from where common.sh itself lies, one folder up, so it names the
        // temporary tree and not the real sources. The failing variant prints its error to stderr
        // and returns 1, which lets a test see both the status and where stderr went.
        write_script(
            scripts + QStringLiteral("/common.sh"),
            QByteArray("ROOT=\"$(cd \"$(dirname \"${BASH_SOURCE[0]}\")/..\" && pwd)\"\n"
                       "configure_and_build() {\n"
                       "  echo \"-- Configuring done\"\n"
                       "  echo \"[1/2] Building CXX object main.cpp.o\"\n") +
                (build_fails ? "  echo \"main.cpp:1: error: boom\" >&2\n  return 1\n" : "") +
                "}\n");
        write_script(scripts + QStringLiteral("/bootstrap"),
                     "#!/bin/sh\necho \"Reading package lists... Done\"\n");
        // Echoing the arguments shows that the script hands its own on to the program.
        write_script(root.filePath(QStringLiteral("build/release/app/Vantler")),
                     "#!/bin/sh\necho \"started with $*\"\n");
        process.start(QStringLiteral("bash"),
                      {scripts + QStringLiteral("/run"), QStringLiteral("photo.jpg")});
        finished = process.waitForFinished(60000);
        out = QString::fromUtf8(process.readAllStandardOutput());
        // Dropping empty parts removes the one after the last line break, so the size of `said` is
        // the number of lines.
        said = QString::fromUtf8(process.readAllStandardError())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString log() const { return root.filePath(QStringLiteral("build/release/run.log")); }

    // Declared before `process`, so it is destroyed after it: the folder goes away only once the
    // process is gone.
    QTemporaryDir root;
    QProcess process;
    bool finished = false;
    QString out;
    QStringList said;
};

TEST(RunScript, SaysOneLineForEachStepAndLogsWhatTheToolsPrint) {
    ScriptRun run(false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(run.said, (QStringList{"Installing what Vantler needs (if anything is missing)",
                                     "Building Vantler", "Starting Vantler"}));
    // The comparison is exact, so a single line of tool output leaking to stdout would fail it.
    EXPECT_EQ(run.out, QStringLiteral("started with photo.jpg\n"));
    QFile log(run.log());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("Reading package lists")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("Building CXX object"));
}

TEST(RunScript, AFailedBuildNamesTheLogThatHoldsItsOutputAndStartsNothing) {
    ScriptRun run(true);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.process.exitCode(), 0);
    // The size is asserted because the checks below index the second and third line.
    ASSERT_EQ(run.said.size(), 3) << run.said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.said[1], QStringLiteral("Building Vantler"));
    EXPECT_TRUE(run.said[2].endsWith(run.log())) << run.said[2].toStdString();
    EXPECT_EQ(run.out, QString()) << "the program is not started";
    QFile log(run.log());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("main.cpp:1: error: boom"));
}

} // namespace

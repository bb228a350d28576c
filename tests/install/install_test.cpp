// Installing and starting the program as a desktop user does: `cmake --install` under a prefix
// gives a program that starts from there with its own libraries, its desktop entry and its icon;
// a normal start prints nothing and leaves no empty rename log; the desktop entry the program
// offers to add carries the same fields as the installed one.
#include "app/desktop_identity.h"
#include "qk_desktop_entry_offer.h"
#include "support/started_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The entry's keys and values (the main group only).
QMap<QString, QString> entry_fields(const QString& text) {
    QMap<QString, QString> fields;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            fields.insert(line.left(eq), line.mid(eq + 1));
    }
    return fields;
}

QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using started_program::StartedProgram;

// The whole test's time: its steps share it, so one that runs out says which it was before the
// test's own limit (120 s) ends it without a word.
constexpr int kTestMs = 100000;

TEST(Install, InstallsAProgramThatStartsFromThePrefix) {
    // The build folder is the one above the program that holds the build's cache.
    QDir build_dir = QFileInfo(QStringLiteral(VANTLER_PROGRAM_PATH)).absoluteDir();
    while (!build_dir.exists(QStringLiteral("CMakeCache.txt")) && build_dir.cdUp()) {
    }
    const QString build = build_dir.absolutePath();
    ASSERT_TRUE(build_dir.exists(QStringLiteral("CMakeCache.txt")));
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStandardPaths::findExecutable(QStringLiteral("cmake")),
                  {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(int(deadline.remainingTime())))
        << "the install did not end in time";
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString program = prefix.filePath(QStringLiteral("bin/Vantler"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    QStringList libraries;
    QDirIterator it(prefix.path(), {QStringLiteral("*.so")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        libraries << QFileInfo(it.next()).fileName();
    EXPECT_TRUE(libraries.contains(QStringLiteral("libVantlerPlatform.so")))
        << libraries.join(' ').toStdString();
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQKToolkit.so")));
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQKToolkitWidgets.so")));
    const QMap<QString, QString> entry = entry_fields(
        read_text(prefix.filePath(QStringLiteral("share/applications/vantler.desktop"))));
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Vantler"));
    EXPECT_FALSE(entry.value(QStringLiteral("GenericName")).isEmpty());
    EXPECT_FALSE(entry.value(QStringLiteral("Comment")).isEmpty());
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("Vantler %F"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("vantler"));
    EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Utility;FileTools;"));
    EXPECT_FALSE(entry.contains(QStringLiteral("MimeType"))) << "it never takes over folders";
    EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    EXPECT_TRUE(
        read_text(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/vantler.svg")))
            .contains(QStringLiteral("<svg")));
    EXPECT_TRUE(read_text(prefix.filePath(QStringLiteral(
                              "share/metainfo/io.github.vantler.Vantler.metainfo.xml")))
                    .contains(QStringLiteral("<launchable type=\"desktop-id\">vantler.desktop<")));
    const QFileInfo service_menu(
        prefix.filePath(QStringLiteral("share/kio/servicemenus/vantler-rename.desktop")));
    EXPECT_TRUE(service_menu.isExecutable()) << "the file manager runs only executable ones";
    EXPECT_TRUE(
        read_text(service_menu.filePath()).contains(QStringLiteral("Name=Rename with Vantler")));

    // The help: the README and the pictures of its tour.
    const QString help = prefix.filePath(QStringLiteral("share/doc/vantler"));
    EXPECT_TRUE(read_text(help + QStringLiteral("/README.md")).contains(QStringLiteral("tour")));
    for (const char* picture : {"tour-preview.png", "tour-collision.png", "tour-renamed.png"})
        EXPECT_TRUE(QFileInfo(help + QStringLiteral("/docs/") + QLatin1String(picture)).isFile())
            << picture;

    // Started from the prefix, with nothing pointing at the build folder, it loads the installed
    // libraries.
    QTemporaryDir home;
    StartedProgram p(program);
    ASSERT_TRUE(p.start({}, started_program::private_home(home.path())));
    ASSERT_TRUE(p.wait_until_launched(deadline));
    const QString maps = read_text(QStringLiteral("/proc/%1/maps").arg(p.process().processId()));
    const QString installed = QFileInfo(prefix.path()).canonicalFilePath();
    EXPECT_TRUE(maps.contains(installed + QStringLiteral("/lib")) &&
                maps.contains(QStringLiteral("libVantlerPlatform.so")) &&
                maps.contains(QStringLiteral("libQKToolkit.so")) &&
                maps.contains(QStringLiteral("libQKToolkitWidgets.so")));
    EXPECT_FALSE(maps.contains(build + QStringLiteral("/platform/"))) << "the build's library";
    EXPECT_TRUE(p.quit(deadline));
}

TEST(Install, ANormalStartPrintsNothingAndMakesNoRenameLog) {
    const QDeadlineTimer deadline(kTestMs);
    QTemporaryDir home;
    QProcessEnvironment env = started_program::private_home(home.path());
    StartedProgram p(QStringLiteral(VANTLER_PROGRAM_PATH));
    ASSERT_TRUE(p.start({}, env));
    // Launching has finished: the rename log, the crash reports and the toolkit have started.
    ASSERT_TRUE(p.wait_until_launched(deadline));
    EXPECT_TRUE(p.quit(deadline));
    EXPECT_EQ(p.standard_output().toStdString(), "");
    // The offscreen platform of the tests says what it cannot do (a desktop's platform does not).
    QByteArray printed = p.standard_error();
    for (const char* own : {"This plugin does not support propagateSizeHints()\n",
                            "This plugin does not support raise()\n"})
        printed.replace(own, "");
    EXPECT_EQ(printed.toStdString(), "");
    EXPECT_FALSE(
        QFileInfo::exists(home.filePath(QStringLiteral(".local/state/Vantler/Vantler.log"))));

    // The same diagnostics are there when asked for.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantler.*=true"));
    StartedProgram told(QStringLiteral(VANTLER_PROGRAM_PATH));
    ASSERT_TRUE(told.start({}, env));
    EXPECT_TRUE(told.wait_until_printed("Update URL", deadline));
    EXPECT_TRUE(told.quit(deadline));
}

TEST(Install, TheOfferedEntryHasTheInstalledFieldsWithTheRunningProgramAndIcon) {
    DesktopIdentity::install();
    const QString installed = read_text(QStringLiteral(VANTLER_SOURCE_DIR) +
                                        QStringLiteral("/resources/desktop/vantler.desktop"));
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("vantler.svg"));
    const QMap<QString, QString> offered =
        entry_fields(QKDesktopEntryOffer::desktopEntryText(program, icon));
    QMap<QString, QString> expected = entry_fields(installed);
    expected[QStringLiteral("Exec")] = QLatin1Char('"') + program + QStringLiteral("\" %F");
    expected[QStringLiteral("Icon")] = icon;
    EXPECT_EQ(offered, expected);

    // The icon is found with the program, installed or in its build folder.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("share/icons/hicolor/scalable/apps"))));
    const QString prefixed =
        dir.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/vantler.svg"));
    QFile::copy(QStringLiteral(":/vantler.svg"), prefixed);
    EXPECT_EQ(
        QKDesktopEntryOffer::iconPathForExecutable(dir.filePath(QStringLiteral("bin/Vantler"))),
        QFileInfo(prefixed).canonicalFilePath());
    EXPECT_EQ(QKDesktopEntryOffer::iconPathForExecutable(QStringLiteral(VANTLER_PROGRAM_PATH)),
              QFileInfo(QFileInfo(QStringLiteral(VANTLER_PROGRAM_PATH)).absolutePath() +
                        QStringLiteral("/vantler.svg"))
                  .canonicalFilePath());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("vantler"));
}

// scripts/run hands what it is given to the program (files and folders opened with it).
TEST(Install, RunScriptPassesItsArgumentsToTheProgram) {
    QTemporaryDir root;
    const QString scripts = root.filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("build/release/app"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTLER_SOURCE_DIR "/scripts/run"),
                            scripts + QStringLiteral("/run")));
    auto write_script = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Stand-ins for the real steps: nothing to install, nothing to build.
    write_script(scripts + QStringLiteral("/common.sh"),
                 "ROOT=\"$(cd \"$(dirname \"${BASH_SOURCE[0]}\")/..\" && pwd)\"\n"
                 "configure_and_build() { :; }\n");
    write_script(scripts + QStringLiteral("/bootstrap"), "#!/bin/sh\n");
    write_script(root.filePath(QStringLiteral("build/release/app/Vantler")),
                 "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    QProcess run;
    run.start(QStringLiteral("bash"),
              {scripts + QStringLiteral("/run"), QStringLiteral("/home/me/Pictures"),
               QStringLiteral("two words.txt")});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.readAllStandardOutput(), QByteArray("[/home/me/Pictures]\n[two words.txt]\n"));
}

} // namespace

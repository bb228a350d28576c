#pragma once
// The body of the test programs' entry: the application object of kind `App` (QApplication for
// the interface's tests, QGuiApplication for the engine's, which build without widgets) in a
// private home, with pinned locale and time zone, so tests never touch the user's files or depend
// on the machine's settings.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "app/core/file_list_loaded_files.h"
#include "support/test_env.h"

namespace test_env {

template <class App> int run_all_tests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vantler-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString h = home.path();
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_STATE_HOME", (h + QStringLiteral("/.local/state")).toUtf8());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (h + QStringLiteral("/run")).toUtf8());
    QDir().mkpath(h + QStringLiteral("/run"));
    QFile::setPermissions(h + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::setlocale(LC_ALL, "C.UTF-8");
    tzset();

    // The offscreen platform's own screen (800 x 600) is smaller than the program's window;
    // tests see a desktop-sized screen instead, so that the window keeps its default frame.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = h + QStringLiteral("/offscreen-screens.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1600,
                          "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    App app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantler"));
    set_home(h);
    // The actions and tokens read the loaded files from the shared file list, unless a test
    // installs an answer of its own (or the program's files side).
    LoadedFiles::set_default(&file_list_loaded_files());
    return RUN_ALL_TESTS();
}

} // namespace test_env

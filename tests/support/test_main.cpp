// Test entry: an offscreen application with a private home, pinned locale and time zone,
// so tests never touch the user's files or depend on the machine's settings.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/test_env.h"

int main(int argc, char** argv) {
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

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantler"));
    test_env::set_home(h);
    return RUN_ALL_TESTS();
}

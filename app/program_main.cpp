#include "app/program_main.h"

#include "app/app_delegate.h"
#include "app/desktop_identity.h"
#include "app/lib/build_env.h"
#include "app/lib/unix_signal_quit.h"
#include "app/program_services.h"
#include "platform/application.h"
#include "platform/external_open.h"
#include "qk_toolkit.h"

#include <QDir>
#include <QMainWindow>
#include <QTimer>

int run_program(int argc, char** argv, const std::function<void(AppDelegate&)>& launched) {
    // First of all: a quit asked for by a signal at any later moment is an orderly one.
    catch_quit_signals();
    // Every argument is a file or folder opened from outside (a desktop entry's %F); none is an
    // option, so Qt is given none to interpret. They are kept as the bytes they are: a name that
    // is not UTF-8 would otherwise turn into another name.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const QList<QUrl> paths = platform::urls_from_arguments(arguments, QDir::currentPath());
    int qt_argc = 1;
    platform::Application app(qt_argc, argv);
    quit_on_caught_signals();
    QCoreApplication::setApplicationName(QStringLiteral("Vantler"));
    QCoreApplication::setApplicationVersion(
        BUILD_ENV().value(QStringLiteral("version")).toString());
    DesktopIdentity::install();
    QApplication::setQuitOnLastWindowClosed(
        AppDelegate::application_should_terminate_after_last_window_closed());
    if (!QKToolkit::is_loaded())
        return 1;

    // A second start hands its files to the program already running and ends.
    if (platform::ExternalOpenServer::hand_off(paths))
        return 0;
    platform::ExternalOpenServer server;
    server.listen();

    ProgramServices services;
    AppDelegate delegate(services);
    delegate.application_will_finish_launching();
    QObject::connect(&server, &platform::ExternalOpenServer::files_opened, &delegate,
                     [&delegate](const QList<QUrl>& opened) {
                         QMainWindow* window = delegate.main_window();
                         window->showNormal();
                         window->raise();
                         window->activateWindow();
                         delegate.application_open_files(opened);
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.application_will_terminate(); });
    // Files given at launch arrive before launching is reported finished.
    QTimer::singleShot(0, &delegate, [&delegate, paths, launched] {
        delegate.application_open_files(paths);
        delegate.application_did_finish_launching();
        if (launched)
            launched(delegate);
    });
    return app.exec();
}

#include "app/program_main.h"

#include "app/app_delegate.h"
#include "app/desktop_identity.h"
#include "app/lib/build_env.h"
#include "app/lib/logging.h"
#include "app/lib/unix_signal_quit.h"
#include "app/program_services.h"
#include "platform/application.h"
#include "platform/external_open.h"
#include "platform/localized_string.h"
#include "qk_toolkit.h"

#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

enum class Waited { HandedOver, ProgramEnded, Quit };

// How long a second start waits for the running program's answer before it says why it does not
// come up.
constexpr int kAnswerWaitMs = 3000;

// Another program of this user holds the lock: this start hands its files to it, however long
// that takes, or becomes the program once the other has ended; it never runs beside it. When the
// other does not answer at once, the user is told why nothing comes up, and may stop waiting.
Waited wait_for_running_program(platform::ProgramLock& lock, const QList<QUrl>& paths,
                                const platform::Activation& activation) {
    QEventLoop loop;
    Waited result = Waited::Quit;
    platform::PendingHandOff hand_off(paths, activation);
    QObject::connect(&hand_off, &platform::PendingHandOff::taken, &loop, [&] {
        result = Waited::HandedOver;
        loop.quit();
    });
    QTimer lock_poll;
    lock_poll.setInterval(250);
    QObject::connect(&lock_poll, &QTimer::timeout, &loop, [&] {
        if (lock.try_take()) {
            result = Waited::ProgramEnded;
            loop.quit();
        }
    });
    std::unique_ptr<QMessageBox> notice;
    QTimer::singleShot(kAnswerWaitMs, &loop, [&] {
        qCWarning(lcShell) << "Another Vantler of this user is running but does not answer: "
                              "waiting for it";
        notice = std::make_unique<QMessageBox>();
        notice->setObjectName(QStringLiteral("already_running_notice"));
        notice->setIcon(QMessageBox::Information);
        notice->setWindowTitle(QStringLiteral("Vantler"));
        notice->setText(platform::localized("Vantler is already running, but it does not answer."));
        notice->setInformativeText(platform::localized(
            "Only one Vantler runs at a time, so that neither overwrites the presets and settings "
            "the other saves. The files you opened are handed to it as soon as it answers, and "
            "if it ends first, this one starts in its place."));
        notice->addButton(platform::localized("Stop Waiting"), QMessageBox::RejectRole);
        QObject::connect(notice.get(), &QMessageBox::finished, &loop, [&] {
            result = Waited::Quit;
            loop.quit();
        });
        notice->show();
    });
    hand_off.start();
    lock_poll.start();
    quit_loop_on_caught_signals(&loop);
    loop.exec();
    quit_loop_on_caught_signals(nullptr);
    return result;
}

} // namespace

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
    // Read before the application object takes them away.
    const platform::Activation activation = platform::activation_from_environment();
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

    // One program per user, for its whole life: a second start hands its files to the program
    // already running and ends.
    platform::ProgramLock lock;
    if (!lock.try_take()) {
        switch (wait_for_running_program(lock, paths, activation)) {
        case Waited::HandedOver:
        case Waited::Quit:
            return 0;
        case Waited::ProgramEnded:
            break;
        }
    }
    platform::ExternalOpenServer server;
    server.listen();

    ProgramServices services;
    // Started with files, the window waits (briefly) until the table lists them.
    constexpr int kWindowWaitsForFilesMs = 1000;
    AppDelegate delegate(services, nullptr, paths.isEmpty());
    delegate.application_will_finish_launching();
    QObject::connect(&server, &platform::ExternalOpenServer::files_opened, &delegate,
                     [&delegate, &server](const QList<QUrl>& opened) {
                         QMainWindow* window = delegate.main_window();
                         window->showNormal();
                         window->raise();
                         platform::bring_forward(window->windowHandle(), server.last_activation());
                         delegate.application_open_files(opened);
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.application_will_terminate(); });
    // Files given at launch arrive before launching is reported finished.
    QTimer::singleShot(0, &delegate, [&delegate, paths, launched] {
        if (!paths.isEmpty())
            delegate.show_main_window_once_files_are_listed(kWindowWaitsForFilesMs);
        delegate.application_open_files(paths);
        delegate.application_did_finish_launching();
        if (launched)
            delegate.when_main_window_shown([&delegate, launched] { launched(delegate); });
    });
    return app.exec();
}

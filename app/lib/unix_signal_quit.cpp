/*
 * Carries a termination signal out of its handler and into the Qt event loop through a socket
 * pair. The handler writes one byte to the first socket, and the byte waits in the second until a
 * notifier reads it; the registered loop, if still alive, and the application are then told to
 * quit.
 */
#include "app/lib/unix_signal_quit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signal_fds[2] = {-1, -1};
QSocketNotifier* g_notifier = nullptr;
QPointer<QEventLoop> g_loop;

void on_signal(int) {
    const char c = 1;
    // Only async-signal-safe work here: wake the event loop through the socket.
    [[maybe_unused]] ssize_t n = ::write(g_signal_fds[0], &c, 1);
}
} // namespace

void catch_quit_signals() {
    // A repeated call keeps the open pair, and with it any byte still waiting.
    if (g_signal_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_fds) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void quit_on_caught_signals() {
    catch_quit_signals();
    QCoreApplication* app = QCoreApplication::instance();
    if (g_signal_fds[1] < 0 || !app || g_notifier)
        return;
    g_notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, app);
    QObject::connect(g_notifier, &QObject::destroyed, [] { g_notifier = nullptr; });
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
        // Empties the socket, so that several signals make one quit.
        char c;
        while (::read(g_signal_fds[1], &c, 1) > 0) {
        }
        if (g_loop)
            g_loop->quit();
        QCoreApplication::quit();
    });
}

void quit_loop_on_caught_signals(QEventLoop* loop) {
    g_loop = loop;
}

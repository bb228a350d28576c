#include "app/lib/unix_signal_quit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signal_fds[2] = {-1, -1};

void on_signal(int) {
    const char c = 1;
    // Only async-signal-safe work here: wake the event loop through the socket.
    [[maybe_unused]] ssize_t n = ::write(g_signal_fds[0], &c, 1);
}
} // namespace

void install_unix_signal_quit() {
    if (g_signal_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(g_signal_fds[1], &c, 1);
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

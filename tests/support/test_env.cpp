/*
 * Keeps the path of the tests' home folder and runs the main thread's events, either once or until
 * a condition holds.
 */
#include "support/test_env.h"

#include <QThread>

namespace test_env {

namespace {
QString g_home;
}

QString home() {
    return g_home;
}
void set_home(const QString& path) {
    g_home = path;
}

bool spin_until(const std::function<bool()>& condition, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        // The condition gets one last look, as it may have come true since the loop's test.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void spin_events() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace test_env
